/*
 * Turns the values compiled into the program into one configuration and decides whether it may
 * start. Creation and checking are separate steps: fromSettings() refuses only an unreadable
 * APP_ENV, and the remaining rules apply when validate() is called on the result.
 */
#include "core/config/app_config.h"

#include "core/config/build_settings.h"

namespace orsel {

AppConfig::AppConfig(QString supabaseUrl, QString supabasePublishableKey, AppEnvironment environment,
                     QString serviceWebUrl)
    : m_supabaseUrl(std::move(supabaseUrl)), m_supabasePublishableKey(std::move(supabasePublishableKey)),
      m_environment(environment), m_serviceWebUrl(std::move(serviceWebUrl))
{
}

BuildSettingValues AppConfig::compiledSettings()
{
    return BuildSettingValues{
        QString::fromUtf8(build::kAppEnv),
        QString::fromUtf8(build::kSupabaseUrl),
        QString::fromUtf8(build::kSupabasePublishableKey),
        QString::fromUtf8(build::kProductionSupabaseUrl),
        QString::fromUtf8(build::kProductionSupabasePublishableKey),
        QString::fromUtf8(build::kServiceWebUrl),
    };
}

AppConfig AppConfig::fromEnvironment()
{
    return fromSettings(compiledSettings());
}

AppConfig AppConfig::fromSettings(const BuildSettingValues& settings)
{
    const std::optional<AppEnvironment> environment = parseAppEnvironment(settings.appEnv);
    if (!environment)
        throw ConfigFormatError(QStringLiteral("APP_ENV를 development 또는 production으로 명시해야 합니다."));
    const bool production = *environment == AppEnvironment::production;
    // A given value wins in both environments. An empty one falls back to the production default
    // only in production; in development it stays empty, so a development build does not reach the
    // production backend by default.
    const auto pick = [production](const QString& given, const QString& productionDefault) {
        if (!given.isEmpty())
            return given;
        return production ? productionDefault : QString();
    };
    return AppConfig(pick(settings.supabaseUrl, settings.productionSupabaseUrl),
                     pick(settings.supabasePublishableKey, settings.productionSupabasePublishableKey), *environment,
                     settings.serviceWebUrl.trimmed());
}

void AppConfig::validate(bool deliveryBuild) const
{
    // The two must be both set or both empty. Both empty passes, and hasSupabase() then answers
    // false; one without the other is refused.
    if (m_supabaseUrl.isEmpty() != m_supabasePublishableKey.isEmpty())
        throw ConfigFormatError(QStringLiteral("SUPABASE_URL과 SUPABASE_PUBLISHABLE_KEY를 함께 설정해야 합니다."));
    if (deliveryBuild && m_environment != AppEnvironment::production)
        throw ConfigFormatError(QStringLiteral("Release 빌드는 APP_ENV=production으로만 실행할 수 있습니다."));
}

// The answer is fixed when the program is compiled, through ORSEL_DELIVERY_BUILD, and is the
// default argument of validate().
bool AppConfig::isDeliveryBuild()
{
#ifdef ORSEL_DELIVERY_BUILD
    return true;
#else
    return false;
#endif
}

}  // namespace orsel
