/*
 * Takes shared text through a confirmation page to a saved memo. handleSharedText starts the
 * coroutine and returns; showShareConfirmation pushes the page and sleeps until its route closes,
 * then passes a confirmed result to save. The flow can be destroyed during either wait, so weak
 * pointers are tested before its members are used again.
 */
#include "features/memos/presentation/share/shared_text_flow.h"

#include "core/async/start_without_waiting.h"
#include "core/presentation/navigator.h"
#include "features/memos/application/memo_store.h"
#include "features/memos/presentation/page/memo_inbox_page_state.h"
#include "features/memos/presentation/share/share_memo_page.h"
#include "features/memos/presentation/share/shared_memo_result.h"
#include "features/memos/presentation/sheets/date_picker_sheet.h"

#include <QPointer>
#include <QWidget>

namespace orsel {
namespace {

// The spaces the page offers: the gate's list, or the page's own space alone.
QList<MemoSpaceDestination> destinationsFor(const MemoInboxSpace& space)
{
    if (!space.destinations.isEmpty())
        return space.destinations;
    // This keeps the list from being empty, which the share page requires and the call to first()
    // below relies on.
    return {MemoSpaceDestination{space.id.value_or(QStringLiteral("current")),
                                 space.name.value_or(QStringLiteral("현재 공간")), 0, false}};
}

}  // namespace

SharedTextFlow::SharedTextFlow(const MemoInboxPageState& state, Setup setup)
    : QObject(setup.page), m_state(state), m_setup(std::move(setup))
{
}

void SharedTextFlow::handleSharedText(const QString& text)
{
    startWithoutWaiting(showShareConfirmation(text), QStringLiteral("Shared text could not be saved: "));
}

QCoro::Task<> SharedTextFlow::showShareConfirmation(QString text)
{
    // With no navigator the text is dropped and nothing is shown.
    Navigator* navigator = Navigator::of(m_setup.page);
    if (!navigator)
        co_return;
    if (m_setup.dismissInputFocus)
        m_setup.dismissInputFocus();
    const MemoInboxSpace& space = m_state.config().space;
    const QList<MemoSpaceDestination> destinations = destinationsFor(space);
    // The callbacks below capture weak pointers and a copy of the clock, not this, because they
    // belong to the share page and may run after the flow or the inbox page is gone.
    QPointer<Navigator> routes(navigator);
    const Clock clock = m_setup.clock;
    ShareMemoPage::Setup setup;
    setup.sharedText = std::move(text);
    setup.destinations = destinations;
    setup.initialSpaceId = space.id.value_or(destinations.first().spaceId);
    QPointer<QWidget> page(m_setup.page);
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
    // A cancel pops the route without a result, so it ends here and nothing is saved. The guard
    // comes first because save is a member and needs a living flow.
    if (!guard || !answer || !answer->canConvert<SharedMemoResult>())
        co_return;
    co_await save(answer->value<SharedMemoResult>());
}

// Takes one of two ways: the callback receives the chosen space's id, while the store receives
// only the text and the schedule.
QCoro::Task<> SharedTextFlow::save(SharedMemoResult result)
{
    QPointer<SharedTextFlow> guard(this);
    // Taken before the wait: the gate may hand the page new callbacks meanwhile.
    const auto onSaveSharedMemo = m_state.config().space.onSaveSharedMemo;
    MemoStore* store = &m_state.store();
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
        // Once the flow is gone the error is swallowed, as there is no page left to show it.
        // showError is called unchecked, so the setup has to provide it.
        if (guard)
            m_setup.showError(error);
    }
}

}  // namespace orsel
