#pragma once

#include "core/platform/timer_factory.h"
#include "core/time/clock.h"
#include "features/memos/data/memo_outbox.h"
#include "features/memos/data/supabase_memo_store_sync.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orsel {

class AppDatabase;
class MemoCommandTransport;
class MemoLocalDataSource;
class MemoRemoteDataSource;
class RemoteRowSubscription;
struct SyncCursor;
template <typename Row> struct RemoteRowListener;
struct RemoteMemoRow;
struct RemoteMemoReceiptRow;

struct MemoSyncScope {
    QString spaceId;
    // The signed-in user, whose receipts the merge keeps.
    QString currentUserId;
};

struct MemoSyncCoordinatorOptions {
    // Required: the recovery timer runs on these, and so does the outbox's unless it names its own.
    TimerFactory* timers = nullptr;
    // Required: the current time; taken in UTC. The outbox's too unless it names its own.
    Clock clock;
    // The wait before the given re-open of the realtime streams. The fixed table when empty.
    std::function<std::chrono::milliseconds(int attempt)> realtimeRetryDelay;
    MemoOutboxOptions outbox;
};

// Keeps the local copy of one space in step with the backend: owns the space's outbox, pages
// through the backend's changes after the stored cursors (catch-up), merges the two realtime
// streams of memos and receipts, re-opens streams that end, and counts the dead letters.
// Notifies only when that count changes. Nothing here ever shows an error.
class MemoSyncCoordinator final : public MemoStoreSync {
    Q_OBJECT

public:
    static constexpr int kPageSize = 500;

    // The database and both data sources must outlive the coordinator.
    MemoSyncCoordinator(std::shared_ptr<MemoCommandTransport> transport, MemoSyncScope scope, AppDatabase& database,
                        MemoLocalDataSource& localDataSource, MemoRemoteDataSource& remoteDataSource,
                        MemoSyncCoordinatorOptions options = {}, QObject* parent = nullptr);
    ~MemoSyncCoordinator() override;

    // Once: opens the streams, catches up, counts dead letters, starts the outbox.
    QCoro::Task<> start() override;
    QCoro::Task<> resume() override;
    // Starts an outbox flush in the background.
    void flush() override;
    void dispose() override;

    [[nodiscard]] std::int64_t issueCount() const override { return m_issueCount; }
    [[nodiscard]] bool isStarted() const { return m_started; }
    [[nodiscard]] MemoOutbox& outbox() const { return *m_outbox; }
    [[nodiscard]] bool isRealtimeRetryPending() const
    {
        return m_realtimeRetryTimer && m_realtimeRetryTimer->isPending();
    }
    [[nodiscard]] int realtimeRetryAttempt() const { return m_realtimeRetryAttempt; }

    // 1, 5, 30, 120, then 300 seconds.
    [[nodiscard]] static std::chrono::milliseconds defaultRealtimeRetryDelay(int attempt);

private:
    // The state of one realtime stream.
    struct StreamState {
        std::unique_ptr<RemoteRowSubscription> subscription;
        int generation = 0;
        bool delivered = false;
        // The stream ended at least once; its next first delivery is a rejoin.
        bool reopened = false;
    };

    QCoro::Task<> catchUp();
    QCoro::Task<> catchUpMemos();
    QCoro::Task<> catchUpReceipts();
    // fetchedAt is the current time; merges of catch-up pages and of stream emissions alike.
    // A catch-up page brings the cursor after it; a stream's rows come without one.
    QCoro::Task<> mergeMemos(std::vector<RemoteMemoRow> rows, const std::optional<SyncCursor>& cursor);
    QCoro::Task<> mergeReceipts(std::vector<RemoteMemoReceiptRow> rows, const std::optional<SyncCursor>& cursor);
    // A stream's first answer is every memo of the space. Until the first catch-up has merged the
    // user's receipts, its rows wait: merged before them, memos the user read elsewhere would come
    // up as new in an inbox that keeps a memo it first showed as new.
    QCoro::Task<> mergeStreamedMemos(std::vector<RemoteMemoRow> rows);
    void releaseHeldMemoRows();
    QCoro::Task<> refreshIssueCount();
    void ensureRealtimeSubscriptions();
    void subscribeMemos();
    void subscribeReceipts();
    // Listens to one stream for a new generation; each emission of it starts merge without waiting.
    template <typename Row>
    void subscribe(StreamState& stream, const QString& label,
                   const std::function<std::unique_ptr<RemoteRowSubscription>(RemoteRowListener<Row>)>& watch,
                   std::function<QCoro::Task<>(std::vector<Row>)> merge);
    void keepSubscription(StreamState& stream, int generation, std::unique_ptr<RemoteRowSubscription> subscription);
    void markDelivered(StreamState& stream);
    void handleStreamEnd(StreamState& stream, int generation, const QString& label,
                         const std::optional<QString>& error);
    void markRealtimeHealthyIfReady();
    void scheduleRealtimeRetry();
    QCoro::Task<> recoverRealtime();
    void resetRealtimeRetry();
    [[nodiscard]] DateTime nowUtc() const { return m_clock().toUtc(); }

    MemoSyncScope m_scope;
    AppDatabase& m_database;
    MemoLocalDataSource& m_local;
    MemoRemoteDataSource& m_remote;
    Clock m_clock;
    std::function<std::chrono::milliseconds(int)> m_realtimeRetryDelay;
    MemoOutbox* m_outbox = nullptr;
    StreamState m_memoStream;
    StreamState m_receiptStream;
    TimerFactory& m_timers;
    std::unique_ptr<OneShotTimer> m_realtimeRetryTimer;
    int m_realtimeRetryAttempt = 0;
    bool m_started = false;
    bool m_disposed = false;
    bool m_holdingMemoStream = true;
    std::vector<RemoteMemoRow> m_heldMemoRows;
    std::int64_t m_issueCount = 0;
};

}  // namespace orsel
