#include "features/memos/presentation/shared/memo_screen_services.h"

#include "core/log/debug_log.h"
#include "core/platform/url_launcher.h"
#include "core/presentation/message_bar_model.h"
#include "core/util/app_failure.h"
#include "features/memos/presentation/inbox/memo_message_bars.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <stdexcept>

namespace orsel {

namespace {
constexpr auto kProperty = "orselMemoScreenServices";
}  // namespace

void MemoScreenServices::install(QWidget* root, const MemoScreenServices* services)
{
    root->setProperty(kProperty, QVariant::fromValue(const_cast<void*>(static_cast<const void*>(services))));
}

const MemoScreenServices* MemoScreenServices::of(const QWidget* widget)
{
    for (const QWidget* each = widget; each; each = each->parentWidget()) {
        const QVariant value = each->property(kProperty);
        if (value.isValid())
            return static_cast<const MemoScreenServices*>(value.value<void*>());
    }
    return nullptr;
}

Clock MemoScreenServices::clockOf(const QWidget* widget)
{
    const MemoScreenServices* services = of(widget);
    if (!services || !services->clock)
        throw std::logic_error("a memo screen was shown without the clock of its page");
    return services->clock;
}

QCoro::Task<> openMemoLink(QWidget* context, QUrl url)
{
    QPointer<QWidget> guard(context);
    const MemoScreenServices* services = MemoScreenServices::of(context);
    bool opened = false;
    if (services && services->urlLauncher) {
        try {
            opened = co_await services->urlLauncher->launch(url);
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("Failed to open memo URL: ") + describeError(error));
        }
    }
    if (opened || !guard)
        co_return;
    services = MemoScreenServices::of(guard);
    if (MessageBarModel* bars = services && services->messageBars ? services->messageBars() : nullptr)
        memo_bars::linkNotOpened().showOn(*bars);
}

}  // namespace orsel
