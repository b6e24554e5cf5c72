#pragma once

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace orsel {

class UrlLauncher;

// Opens the service's own web pages ("/terms", "/privacy", "/support") under the configured web
// address in the external browser. Only a secure (https) address is ever opened.
class ServicePageOpener final {
public:
    ServicePageOpener() = default;
    // launcher must outlive every copy of the opener.
    ServicePageOpener(UrlLauncher* launcher, QUrl serviceWebUrl);

    // The page's address, or none when no secure service address is configured.
    [[nodiscard]] std::optional<QUrl> addressOf(const QString& path) const;
    // False when the page could not be opened (nothing configured, or the browser refused).
    [[nodiscard]] QCoro::Task<bool> open(QString path) const;

private:
    UrlLauncher* m_launcher = nullptr;
    QUrl m_serviceWebUrl;
};

}  // namespace orsel
