#include "features/memos/presentation/share/shared_text_flow.h"

#include "core/async/start_without_waiting.h"
#include "core/presentation/navigator.h"
#include "features/memos/application/memo_store.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/memos/presentation/share/share_memo_page.h"
#include "features/memos/presentation/share/shared_memo_result.h"
#include "features/memos/presentation/sheets/date_picker_sheet.h"

#include <QPointer>

namespace orsel {

SharedTextFlow::SharedTextFlow(MemoInboxPage& page, std::function<void()> dismissInputFocus)
    : QObject(&page), m_page(page), m_dismissInputFocus(std::move(dismissInputFocus))
{
}

void SharedTextFlow::handleSharedText(const QString& text)
{
    startWithoutWaiting(showShareConfirmation(text), QStringLiteral("Shared text could not be saved: "));
}

QList<MemoSpaceDestination> SharedTextFlow::destinationsFor(const MemoInboxPageConfig& config)
{
    if (!config.spaceDestinations.isEmpty())
        return config.spaceDestinations;
    return {MemoSpaceDestination{config.spaceId.value_or(QStringLiteral("current")),
                                 config.spaceName.value_or(QStringLiteral("현재 공간")), 0, false}};
}

QCoro::Task<> SharedTextFlow::showShareConfirmation(QString text)
{
    Navigator* navigator = Navigator::of(&m_page);
    if (!navigator)
        co_return;
    if (m_dismissInputFocus)
        m_dismissInputFocus();
    const MemoInboxPageConfig& config = m_page.config();
    const QList<MemoSpaceDestination> destinations = destinationsFor(config);
    QPointer<Navigator> routes(navigator);
    const Clock clock = config.clock;
    ShareMemoPage::Setup setup;
    setup.sharedText = std::move(text);
    setup.destinations = destinations;
    setup.initialSpaceId = config.spaceId.value_or(destinations.first().spaceId);
    QPointer<MemoInboxPage> page(&m_page);
    setup.chooseDate = [page, clock](OptionalDateTime dueOn, OptionalDateTime remindAt) {
        return showDatePickerSheet(page, dueOn, remindAt, clock);
    };
    setup.onCancel = [routes] {
        if (routes)
            routes->pop();
    };
    setup.onSave = [routes](SharedMemoResult result) {
        if (routes)
            routes->pop(QVariant::fromValue(std::move(result)));
    };

    QPointer<SharedTextFlow> guard(this);
    const std::optional<QVariant> answer = co_await navigator->push(new ShareMemoPage(std::move(setup)));
    if (!guard || !answer || !answer->canConvert<SharedMemoResult>())
        co_return;
    co_await save(answer->value<SharedMemoResult>());
}

QCoro::Task<> SharedTextFlow::save(SharedMemoResult result)
{
    QPointer<MemoInboxPage> page(&m_page);
    // Taken before the wait: the gate may hand the page new callbacks meanwhile.
    const auto onSaveSharedMemo = m_page.config().onSaveSharedMemo;
    MemoStore* store = m_page.controller();
    try {
        if (onSaveSharedMemo) {
            SharedMemo memo{result.spaceId, result.content, result.dueOn, result.remindAt};
            co_await onSaveSharedMemo(std::move(memo));
        } else {
            // Without the gate there is only the page's own space; the chosen one cannot differ.
            NewMemo memo{result.content, result.dueOn, result.remindAt, {}};
            co_await store->addMemo(std::move(memo));
        }
    } catch (const std::exception& error) {
        if (page)
            page->showError(error);
    }
}

}  // namespace orsel
