#pragma once

#include "features/memos/data/memo_local_data_source.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace orsel::test {

// Passes every call on to a real local data source, except that writes can be made to fail and
// merges can be kept from it: the sync side's tests read what the coordinator merged, the store's
// tests what a failed write leaves.
class FakeLocalDataSource final : public MemoLocalDataSource {
public:
    // inner must outlive this object.
    explicit FakeLocalDataSource(MemoLocalDataSource& inner) : m_inner(inner) {}

    // Every later write fails with this message soon after, without touching the database.
    void failWrites(QString message, std::chrono::milliseconds after = std::chrono::milliseconds(1))
    {
        m_failure = Failure{.message = std::move(message), .after = after};
    }
    void succeedWrites() { m_failure.reset(); }
    // The names of the writes asked for, failed ones included.
    [[nodiscard]] const QStringList& writes() const { return m_writes; }
    // Later merges are recorded and store no rows; a catch-up page's cursor still moves.
    void keepMerges() { m_applyMerges = false; }
    // Later memo merges are recorded and fail soon after with this message.
    void failMemoMerges(QString message)
    {
        m_mergeFailure = Failure{.message = std::move(message), .after = std::chrono::milliseconds(1)};
    }

    // Receipt watches made later answer this failure in place of every list they read.
    void failReceiptReads(QString message) { m_receiptReadFailure = std::move(message); }

    [[nodiscard]] std::unique_ptr<DatabaseWatch<LocalMemoList>>
    watchMemos(QString spaceId, DatabaseWatch<LocalMemoList>::DataHandler onData,
               DatabaseWatch<LocalMemoList>::ErrorHandler onError = {}) override;
    [[nodiscard]] std::unique_ptr<DatabaseWatch<LocalMemoReceiptList>>
    watchReceipts(ReceiptScope scope, DatabaseWatch<LocalMemoReceiptList>::DataHandler onData,
                  DatabaseWatch<LocalMemoReceiptList>::ErrorHandler onError = {}) override;

    QCoro::Task<> createMemo(LocalMemoCreation creation) override;
    QCoro::Task<> updateMemo(LocalMemoEdit edit) override;
    QCoro::Task<> addMemoItem(LocalItemAddition addition) override;
    QCoro::Task<> updateMemoItem(LocalItemEdit edit) override;
    QCoro::Task<> toggleMemoItem(LocalItemToggle toggle) override;
    QCoro::Task<> deleteMemoItem(LocalItemDeletion deletion) override;
    QCoro::Task<> markSeen(LocalSeenMark mark) override;
    QCoro::Task<> markDone(LocalDoneMark mark) override;
    QCoro::Task<> reopenMemo(LocalReopening reopening) override;
    QCoro::Task<> deleteMemo(LocalMemoDeletion deletion) override;
    QCoro::Task<> reorderMemo(LocalMemoMove move) override;

    QCoro::Task<> mergeRemoteMemos(RemoteMemoMerge merge) override;
    QCoro::Task<> mergeRemoteReceipts(RemoteReceiptMerge merge) override;
    QCoro::Task<std::int64_t> deadLetterCount(QString spaceId) override;
    QCoro::Task<std::optional<SyncCursor>> syncCursor(SyncCursorKey key) override;
    QCoro::Task<std::int64_t> resumePaused(QString spaceId) override;

    QList<RemoteMemoMerge> memoMerges;
    QList<RemoteReceiptMerge> receiptMerges;
    int resumeCalls = 0;

private:
    // Records the write; answers the failure it shall end with, if any.
    struct Failure {
        QString message;
        std::chrono::milliseconds after;
    };

    std::optional<Failure> admit(const char* name);
    static QCoro::Task<> failLater(Failure failure);

    MemoLocalDataSource& m_inner;
    std::optional<Failure> m_failure;
    std::optional<Failure> m_mergeFailure;
    QStringList m_writes;
    bool m_applyMerges = true;
    std::optional<QString> m_receiptReadFailure;
};

}  // namespace orsel::test
