/*
 * Builds a page address from the configured web address and passes it to the launcher. open relies
 * on addressOf for the https check, so an opener without a usable address logs a line and answers
 * false.
 */
#include "core/platform/service_page_opener.h"

#include "core/log/debug_log.h"
#include "core/platform/url_launcher.h"

namespace orsel {

ServicePageOpener::ServicePageOpener(UrlLauncher* launcher, QUrl serviceWebUrl)
    : m_launcher(launcher), m_serviceWebUrl(std::move(serviceWebUrl))
{
}

std::optional<QUrl> ServicePageOpener::addressOf(const QString& path) const
{
    if (!m_serviceWebUrl.isValid() || m_serviceWebUrl.scheme() != QLatin1String("https") ||
        m_serviceWebUrl.host().isEmpty())
        return std::nullopt;
    QUrl address = m_serviceWebUrl;
    QString base = address.path();
    // A base path "/app//" with "/terms" gives "/app/terms", and "/" gives "/terms". path has to
    // begin with a slash: "terms" would become "/appterms".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    address.setPath(base + path);
    // A query or fragment in the configured address belongs to that address and must not carry
    // over to the page.
    address.setQuery(QString());
    address.setFragment(QString());
    return address;
}

QCoro::Task<bool> ServicePageOpener::open(QString path) const
{
    // Copied before the first wait: the opener may be a member of a screen that goes meanwhile.
    UrlLauncher* launcher = m_launcher;
    const std::optional<QUrl> address = addressOf(path);
    if (!launcher || !address) {
        debugLine(QStringLiteral("Service page is not configured: ") + path);
        co_return false;
    }
    co_return co_await launcher->launch(*address);
}

}  // namespace orsel
