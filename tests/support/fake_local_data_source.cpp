/*
 * Stands in front of a real data source, m_inner, recording the calls that change data and making
 * them fail on demand. Single writes pass through admit, which logs the name and hands back the
 * failure to raise, if one is set. Merges of remote rows keep their own records and do not consult
 * that failure. Watches and plain reads go straight to the inner source, except that a receipt
 * watch can be turned into one that reports errors.
 */
#include "fake_local_data_source.h"

#include "core/util/app_failure.h"

#include <QCoroTimer>


namespace orsel::test {

// The failure is returned as a copy and stays set, so with one in place two writes in a row are
// both recorded and both fail.
std::optional<FakeLocalDataSource::Failure> FakeLocalDataSource::admit(const char* name)
{
    m_writes.append(QString::fromLatin1(name));
    return m_failure;
}

// Takes the failure by value, so the coroutine keeps its own copy across the sleep even if the
// member it came from changes meanwhile.
QCoro::Task<> FakeLocalDataSource::failLater(Failure failure)
{
    // A real write fails only after a trip to the database thread.
    co_await QCoro::sleepFor(failure.after);
    throw AppFailure(failure.message);
}

std::unique_ptr<DatabaseWatch<LocalMemoList>>
FakeLocalDataSource::watchMemos(QString spaceId, DatabaseWatch<LocalMemoList>::DataHandler onData,
                                DatabaseWatch<LocalMemoList>::ErrorHandler onError)
{
    return m_inner.watchMemos(std::move(spaceId), std::move(onData), std::move(onError));
}

std::unique_ptr<DatabaseWatch<LocalMemoReceiptList>>
FakeLocalDataSource::watchReceipts(ReceiptScope scope, DatabaseWatch<LocalMemoReceiptList>::DataHandler onData,
                                   DatabaseWatch<LocalMemoReceiptList>::ErrorHandler onError)
{
    if (m_receiptReadFailure && onError) {
        // The inner watch still decides when to fire; each delivery of rows becomes an error
        // instead. The lambda copies onError because the original is moved into the inner watch
        // below, and copies the message, so a later change does not reach a watch already open.
        onData = [onError, message = *m_receiptReadFailure](const LocalMemoReceiptList&) {
            onError(std::make_exception_ptr(AppFailure(message)));
        };
    }
    return m_inner.watchReceipts(std::move(scope), std::move(onData), std::move(onError));
}

// Each write is recorded and may fail before it reaches the real source.
#define ORSEL_FAKE_STORE_WRITE(method, Type)                                                                           \
    QCoro::Task<> FakeLocalDataSource::method(Type value)                                                              \
    {                                                                                                                  \
        if (std::optional<Failure> failure = admit(#method))                                                           \
            co_await failLater(*failure);                                                                              \
        else                                                                                                           \
            co_await m_inner.method(std::move(value));                                                                 \
    }

ORSEL_FAKE_STORE_WRITE(createMemo, LocalMemoCreation)
ORSEL_FAKE_STORE_WRITE(updateMemo, LocalMemoEdit)
ORSEL_FAKE_STORE_WRITE(addMemoItem, LocalItemAddition)
ORSEL_FAKE_STORE_WRITE(updateMemoItem, LocalItemEdit)
ORSEL_FAKE_STORE_WRITE(toggleMemoItem, LocalItemToggle)
ORSEL_FAKE_STORE_WRITE(deleteMemoItem, LocalItemDeletion)
ORSEL_FAKE_STORE_WRITE(markSeen, LocalSeenMark)
ORSEL_FAKE_STORE_WRITE(markDone, LocalDoneMark)
ORSEL_FAKE_STORE_WRITE(reopenMemo, LocalReopening)
ORSEL_FAKE_STORE_WRITE(deleteMemo, LocalMemoDeletion)
ORSEL_FAKE_STORE_WRITE(reorderMemo, LocalMemoMove)

#undef ORSEL_FAKE_STORE_WRITE

QCoro::Task<> FakeLocalDataSource::mergeRemoteMemos(RemoteMemoMerge merge)
{
    // Recorded before the rows may be cleared and the merge moved away, so memoMerges holds the
    // full page even when it fails or stores nothing.
    memoMerges.append(merge);
    if (m_mergeFailure) {
        co_await failLater(*m_mergeFailure);
    } else {
        // A kept merge stores no rows, but its cursor moves as after any stored page.
        if (!m_applyMerges)
            merge.memos.clear();
        co_await m_inner.mergeRemoteMemos(std::move(merge));
    }
}

QCoro::Task<> FakeLocalDataSource::mergeRemoteReceipts(RemoteReceiptMerge merge)
{
    // Copied with its rows still in place, as for memos, but m_mergeFailure has no effect on
    // receipts.
    receiptMerges.append(merge);
    if (!m_applyMerges)
        merge.receipts.clear();
    co_await m_inner.mergeRemoteReceipts(std::move(merge));
}

QCoro::Task<std::int64_t> FakeLocalDataSource::deadLetterCount(QString spaceId)
{
    return m_inner.deadLetterCount(std::move(spaceId));
}

QCoro::Task<std::optional<SyncCursor>> FakeLocalDataSource::syncCursor(SyncCursorKey key)
{
    return m_inner.syncCursor(std::move(key));
}

QCoro::Task<std::int64_t> FakeLocalDataSource::resumePaused(QString spaceId)
{
    // Counts the call itself, whatever the inner source then answers.
    ++resumeCalls;
    return m_inner.resumePaused(std::move(spaceId));
}

}  // namespace orsel::test
