#pragma once

#include "core/config/app_environment.h"
#include "core/util/app_failure.h"

#include <QString>

namespace orsel {

// A configuration that must not start; its message is shown as it stands.
class ConfigFormatError final : public AppFailure {
public:
    using AppFailure::AppFailure;
};

// The compile-time settings as they came out of the build.
struct BuildSettingValues {
    QString appEnv;
    QString supabaseUrl;
    QString supabasePublishableKey;
    QString productionSupabaseUrl;
    QString productionSupabasePublishableKey;
    // Where "/terms", "/privacy" and "/support" are served; the build accepts only https.
    QString serviceWebUrl;
};

// The configuration of one start, built once from the compile-time settings. Nothing is read
// from the environment, the command line or files at run time.
class AppConfig final {
public:
    AppConfig(QString supabaseUrl, QString supabasePublishableKey, AppEnvironment environment,
              QString serviceWebUrl = QString());

    // Throws ConfigFormatError when APP_ENV cannot be parsed.
    [[nodiscard]] static AppConfig fromEnvironment();
    [[nodiscard]] static AppConfig fromSettings(const BuildSettingValues& settings);
    [[nodiscard]] static BuildSettingValues compiledSettings();

    // Throws ConfigFormatError when this configuration must not start. deliveryBuild: the build
    // handed to users, which starts only in production.
    void validate(bool deliveryBuild = isDeliveryBuild()) const;

    [[nodiscard]] static bool isDeliveryBuild();

    [[nodiscard]] const QString& supabaseUrl() const { return m_supabaseUrl; }
    [[nodiscard]] const QString& supabasePublishableKey() const { return m_supabasePublishableKey; }
    [[nodiscard]] AppEnvironment environment() const { return m_environment; }
    [[nodiscard]] const QString& serviceWebUrl() const { return m_serviceWebUrl; }
    [[nodiscard]] bool hasSupabase() const { return !m_supabaseUrl.isEmpty() && !m_supabasePublishableKey.isEmpty(); }
    [[nodiscard]] bool isDevelopment() const { return m_environment == AppEnvironment::development; }

private:
    QString m_supabaseUrl;
    QString m_supabasePublishableKey;
    AppEnvironment m_environment;
    QString m_serviceWebUrl;
};

}  // namespace orsel
