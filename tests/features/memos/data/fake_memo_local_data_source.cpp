/*
 * Splits the local store in three: memo edits return failing tasks, remote merges are kept in
 * lists, and cursor, dead letter and resume calls go to the real database. A sync test can
 * therefore read what was merged from the lists while the stored sync state still follows the
 * database's rules.
 */
#include "fake_memo_local_data_source.h"

#include "core/util/app_failure.h"

namespace orsel::test {
namespace {

// The co_return is never reached but makes this a coroutine, so the exception is stored in the
// task and appears when it is awaited, not at the call.
QCoro::Task<> unused()
{
    throw AppFailure(QStringLiteral("not used by the sync side"));
    co_return;
}

}  // namespace

std::unique_ptr<DatabaseWatch<LocalMemoList>>
FakeMemoLocalDataSource::watchMemos(QString, DatabaseWatch<LocalMemoList>::DataHandler,
                                    DatabaseWatch<LocalMemoList>::ErrorHandler)
{
    // No watch is opened and neither handler is kept, so the caller gets null and no data.
    return nullptr;
}

std::unique_ptr<DatabaseWatch<LocalMemoReceiptList>>
FakeMemoLocalDataSource::watchReceipts(ReceiptScope, DatabaseWatch<LocalMemoReceiptList>::DataHandler,
                                       DatabaseWatch<LocalMemoReceiptList>::ErrorHandler)
{
    return nullptr;
}

QCoro::Task<> FakeMemoLocalDataSource::createMemo(LocalMemoCreation)
{
    return unused();
}
QCoro::Task<> FakeMemoLocalDataSource::updateMemo(LocalMemoEdit)
{
    return unused();
}
QCoro::Task<> FakeMemoLocalDataSource::addMemoItem(LocalItemAddition)
{
    return unused();
}
QCoro::Task<> FakeMemoLocalDataSource::updateMemoItem(LocalItemEdit)
{
    return unused();
}
QCoro::Task<> FakeMemoLocalDataSource::toggleMemoItem(LocalItemToggle)
{
    return unused();
}
QCoro::Task<> FakeMemoLocalDataSource::deleteMemoItem(LocalItemDeletion)
{
    return unused();
}
QCoro::Task<> FakeMemoLocalDataSource::markSeen(LocalSeenMark)
{
    return unused();
}
QCoro::Task<> FakeMemoLocalDataSource::markDone(LocalDoneMark)
{
    return unused();
}
QCoro::Task<> FakeMemoLocalDataSource::reopenMemo(LocalReopening)
{
    return unused();
}
QCoro::Task<> FakeMemoLocalDataSource::deleteMemo(LocalMemoDeletion)
{
    return unused();
}
QCoro::Task<> FakeMemoLocalDataSource::reorderMemo(LocalMemoMove)
{
    return unused();
}

QCoro::Task<> FakeMemoLocalDataSource::mergeRemoteMemos(RemoteMemoMerge merge)
{
    // Nothing is written to the database, so a merge leaves the stored cursor as it was.
    memoMerges.append(std::move(merge));
    co_return;
}

QCoro::Task<> FakeMemoLocalDataSource::mergeRemoteReceipts(RemoteReceiptMerge merge)
{
    receiptMerges.append(std::move(merge));
    co_return;
}

QCoro::Task<std::int64_t> FakeMemoLocalDataSource::deadLetterCount(QString spaceId)
{
    return m_database.deadLetterCount(std::move(spaceId));
}

QCoro::Task<std::optional<SyncCursor>> FakeMemoLocalDataSource::syncCursor(SyncCursorKey key)
{
    return m_database.syncCursor(std::move(key));
}

QCoro::Task<std::int64_t> FakeMemoLocalDataSource::resumePaused(QString spaceId)
{
    // Counted before the database is asked, so a resume that then fails still counts.
    ++resumeCalls;
    return m_database.resumePaused(std::move(spaceId));
}

}  // namespace orsel::test
