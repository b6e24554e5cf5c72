/*
 * Stands in for the memo store on the receiving side of sync. Sync code calls it through the
 * MemoLocalDataSource interface, while a test reads the public lists and counter on the concrete
 * type and can prepare cursors or commands directly in the database it passed in.
 */
#pragma once

#include "features/memos/data/memo_local_data_source.h"

#include <QList>

namespace orsel::test {

// A local data source whose merges are only recorded; cursors, dead letters and paused commands
// come from a real database. The memo operations are not used by the sync side.
class FakeMemoLocalDataSource final : public MemoLocalDataSource {
public:
    // Takes no ownership: the database must outlive this object.
    explicit FakeMemoLocalDataSource(AppDatabase& database) : m_database(database) {}

    std::unique_ptr<DatabaseWatch<LocalMemoList>> watchMemos(QString, DatabaseWatch<LocalMemoList>::DataHandler,
                                                             DatabaseWatch<LocalMemoList>::ErrorHandler) override;
    std::unique_ptr<DatabaseWatch<LocalMemoReceiptList>>
        watchReceipts(ReceiptScope, DatabaseWatch<LocalMemoReceiptList>::DataHandler,
                      DatabaseWatch<LocalMemoReceiptList>::ErrorHandler) override;
    // The overrides from here down to reorderMemo satisfy the interface; each returns a task that
    // fails once awaited.
    QCoro::Task<> createMemo(LocalMemoCreation) override;
    QCoro::Task<> updateMemo(LocalMemoEdit) override;
    QCoro::Task<> addMemoItem(LocalItemAddition) override;
    QCoro::Task<> updateMemoItem(LocalItemEdit) override;
    QCoro::Task<> toggleMemoItem(LocalItemToggle) override;
    QCoro::Task<> deleteMemoItem(LocalItemDeletion) override;
    QCoro::Task<> markSeen(LocalSeenMark) override;
    QCoro::Task<> markDone(LocalDoneMark) override;
    QCoro::Task<> reopenMemo(LocalReopening) override;
    QCoro::Task<> deleteMemo(LocalMemoDeletion) override;
    QCoro::Task<> reorderMemo(LocalMemoMove) override;

    QCoro::Task<> mergeRemoteMemos(RemoteMemoMerge merge) override;
    QCoro::Task<> mergeRemoteReceipts(RemoteReceiptMerge merge) override;
    QCoro::Task<std::int64_t> deadLetterCount(QString spaceId) override;
    QCoro::Task<std::optional<SyncCursor>> syncCursor(SyncCursorKey key) override;
    QCoro::Task<std::int64_t> resumePaused(QString spaceId) override;

    // Whole merges in call order, one entry per call, so a test can check how rows were grouped.
    QList<RemoteMemoMerge> memoMerges;
    QList<RemoteReceiptMerge> receiptMerges;
    int resumeCalls = 0;

private:
    AppDatabase& m_database;
};

}  // namespace orsel::test
