/*
 * Changes the page state's selection of own memos and runs the store commands behind it as
 * coroutines. A bulk delete goes from the selection to a list of ids, through the confirm dialog,
 * then one deletion after another, and ends by writing the failed ids back as the new selection.
 * Each coroutine holds a QPointer to this object and checks it after a wait before touching
 * members, since the page may be gone by then.
 */
#include "features/memos/presentation/page/memo_inbox_selection.h"

#include "core/async/start_without_waiting.h"
#include "core/presentation/message_bar_model.h"
#include "features/memos/presentation/page/memo_inbox_page_state.h"
#include "features/memos/presentation/shared/memo_message_bars.h"

namespace orsel {

MemoInboxSelection::MemoInboxSelection(MemoStore& store, MemoInboxPageState& state, Setup setup, QObject* parent)
    : QObject(parent), m_store(store), m_state(state), m_setup(std::move(setup))
{
}

bool MemoInboxSelection::isMine(const Memo& memo) const
{
    return memo.authorId() == m_store.currentUserId();
}

void MemoInboxSelection::startSelection(const Memo& memo)
{
    if (isMine(memo))
        m_state.setSelectedMemoIds({memo.id()});
}

void MemoInboxSelection::toggleSelection(const Memo& memo)
{
    if (!isMine(memo))
        return;
    // Works on a copy and hands it back, so that the page state can compare and notify. With {A}
    // selected, toggling B gives {A, B}; toggling A gives the empty set, which ends selection
    // mode.
    QSet<QString> selection = m_state.selectedMemoIds();
    if (!selection.remove(memo.id()))
        selection.insert(memo.id());
    m_state.setSelectedMemoIds(selection);
}

void MemoInboxSelection::clearSelection()
{
    if (!m_state.selectedMemoIds().isEmpty())
        m_state.setSelectedMemoIds({});
}

QCoro::Task<> MemoInboxSelection::deleteSelectedMemos()
{
    if (m_deleting)
        co_return;
    // The ids are checked against the store again, because a selected memo may have left it since.
    // Candidates follow the store's order, and if none are left the selection is cleared without a
    // question.
    const QSet<QString> selected = m_state.selectedMemoIds();
    QStringList candidates;
    for (const MemoPtr& memo : m_store.memos()) {
        if (selected.contains(memo->id()) && isMine(*memo))
            candidates.append(memo->id());
    }
    if (candidates.isEmpty()) {
        m_state.setSelectedMemoIds({});
        co_return;
    }
    // Set before the first wait, so that a second call made while the dialog is open returns at
    // once.
    m_deleting = true;
    QPointer<MemoInboxSelection> guard(this);
    co_await runBulkDelete(candidates);
    if (guard)
        m_deleting = false;
}

QCoro::Task<> MemoInboxSelection::runBulkDelete(QStringList candidates)
{
    QPointer<MemoInboxSelection> guard(this);
    const ConfirmDialogOptions question{QStringLiteral("선택한 메모 %1개를 삭제할까요?").arg(candidates.size()),
                                        QStringLiteral("삭제한 메모는 모든 공간 멤버에게서 사라집니다."),
                                        QStringLiteral("삭제"), QStringLiteral("confirmBulkDelete"), true};
    const bool confirmed = co_await m_setup.confirm(question);
    if (!guard || !confirmed)
        co_return;
    // The confirmed deletions go on when the page goes away, but never on a released store.
    QPointer<MemoStore> store(&m_store);
    QSet<QString> failed;
    // One deletion at a time; a failure is noted and the rest still run. The store is checked
    // before each one because it can be destroyed during any wait.
    for (const QString& memoId : candidates) {
        if (!store)
            co_return;
        try {
            co_await store->deleteMemo(memoId);
        } catch (const std::exception&) {
            failed.insert(memoId);
        }
    }
    if (!guard)
        co_return;
    // Failed memos stay selected for another try; an empty set ends selection mode. With 5
    // candidates and 2 failures the bar reports 3 deleted and 2 failed.
    m_state.setSelectedMemoIds(failed);
    const int total = static_cast<int>(candidates.size());
    const int failedCount = static_cast<int>(failed.size());
    if (MessageBarModel* bars = m_setup.messageBars()) {
        const MemoMessageBar bar = failed.isEmpty() ? memo_bars::memosDeleted(total)
                                                    : memo_bars::memosPartlyDeleted(total - failedCount, failedCount);
        bar.showOn(*bars);
    }
}

QCoro::Task<> MemoInboxSelection::completeMemo(QString memoId)
{
    QPointer<MemoInboxSelection> guard(this);
    try {
        co_await m_store.markDone(memoId);
    } catch (const std::exception& error) {
        if (guard && m_setup.showError)
            m_setup.showError(error);
        co_return;
    }
    if (!guard)
        co_return;
    // The bar outlives the page; its undo then does nothing.
    auto undo = [guard, memoId] {
        if (guard)
            startWithoutWaiting(guard->reopenMemo(memoId), QStringLiteral("Failed to reopen a memo: "));
    };
    if (MessageBarModel* bars = m_setup.messageBars())
        memo_bars::memoCompleted(undo).showOn(*bars);
}

QCoro::Task<> MemoInboxSelection::reopenMemo(QString memoId)
{
    QPointer<MemoInboxSelection> guard(this);
    try {
        co_await m_store.reopen(memoId);
    } catch (const std::exception& error) {
        if (guard && m_setup.showError)
            m_setup.showError(error);
    }
}

}  // namespace orsel
