/*
 * Reads the time from the page's clock and opens memo links through its launcher. A missing
 * launcher, a refusal and an exception all leave the link unopened and lead to the same message
 * bar.
 */
#include "features/memos/presentation/shared/memo_screen_services.h"

#include "core/log/debug_log.h"
#include "core/platform/url_launcher.h"
#include "core/presentation/message_bar_model.h"
#include "core/util/app_failure.h"
#include "features/memos/presentation/shared/memo_message_bars.h"

#include <QPointer>
#include <QWidget>

#include <stdexcept>

namespace orsel {

DateTime MemoScreenServices::now() const
{
    if (!ports.clock)
        throw std::logic_error("a memo screen was shown without the clock of its page");
    return ports.clock();
}

QCoro::Task<> openMemoLink(QWidget* context, MemoScreenServicesPtr services, QUrl url)
{
    // The widget may be destroyed while the launch is awaited, so it is watched here and checked
    // again afterwards; services is held by value and stays alive across the wait.
    QPointer<QWidget> guard(context);
    bool opened = false;
    if (UrlLauncher* launcher = services ? services->ports.urlLauncher : nullptr) {
        try {
            opened = co_await launcher->launch(url);
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("Failed to open memo URL: ") + describeError(error));
        }
    }
    if (opened || !guard)
        co_return;
    if (MessageBarModel* bars = services && services->messageBars ? services->messageBars() : nullptr)
        memo_bars::linkNotOpened().showOn(*bars);
}

}  // namespace orsel
