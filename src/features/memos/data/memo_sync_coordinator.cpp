/*
 * Feeds the local store along two paths: paged catch-up runs, which move a stored cursor, and
 * realtime emissions, which are merged without one. Starting opens the streams before catching up
 * and starts the outbox last; resuming and the recovery timer go through the same catch-up. Each
 * stream carries a generation number that tells callbacks of its current subscription from late
 * ones. Coroutines look at a QPointer after a suspension before they touch members again, since
 * the object can be gone by then. Both streams share one retry timer and one attempt count.
 */
#include "features/memos/data/memo_sync_coordinator.h"

#include "core/async/start_without_waiting.h"
#include "core/database/app_database.h"
#include "core/log/debug_log.h"
#include "features/memos/data/memo_local_data_source.h"
#include "features/memos/data/memo_command_transport.h"
#include "features/memos/data/memo_remote_source.h"
#include "features/memos/data/memo_sync_failure_text.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace orsel {
namespace {

const QString kMemoResource = QStringLiteral("memos");
const QString kReceiptResource = QStringLiteral("memo_receipts");
const QString kMemoLabel = QStringLiteral("memo");
const QString kReceiptLabel = QStringLiteral("memo receipt");

// Turns a task's exception into a value, so catchUp can let both runs finish and judge the outcome
// afterwards. The pointer is written after a suspension, so what it points to must outlive the
// returned task.
QCoro::Task<> keepFailure(QCoro::Task<> task, std::exception_ptr* failure)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *failure = std::current_exception();
    }
}

// The steps of one resource's catch-up; the loop around them is the same for memos and receipts.
template <typename Row> struct CatchUpSteps {
    AppDatabase* database = nullptr;
    SyncCursorKey key;
    std::function<QCoro::Task<std::optional<SyncCursor>>()> readCursor;
    std::function<QCoro::Task<RemotePage<Row>>(std::optional<SyncCursor>)> fetchPage;
    // Stores the rows and the cursor after them in one transaction.
    std::function<QCoro::Task<>(std::vector<Row>, std::optional<SyncCursor>)> merge;
    // The coordinator was disposed or is gone.
    std::function<bool()> stopped;
    // A page came: the backend answers.
    std::function<void()> answered;
};

// Where the cursor goes after a page: after its last entry. A full page whose last entries have no
// position goes to the last one that has, or the same page would come back for ever; a page that
// would not move the cursor at all ends the run for the same reason.
template <typename Row>
std::optional<RemoteRowPosition> nextPosition(const RemotePage<Row>& page, const std::optional<SyncCursor>& cursor)
{
    // A page of 500 whose last entry has no position falls back to lastKnown. A short page of 120
    // in the same state gives no position: its rows are stored, the cursor stays, and a later run
    // asks from the same place again.
    const bool full = page.fetched >= MemoSyncCoordinator::kPageSize;
    std::optional<RemoteRowPosition> next = page.last ? page.last : full ? page.lastKnown : std::nullopt;
    if (next && cursor && next->rowId == cursor->rowId && next->updatedAt.isAtSameMomentAs(cursor->updatedAt))
        return std::nullopt;
    return next;
}

// Waits out a page request that is no longer wanted; its answer and its failure are dropped.
template <typename Row> QCoro::Task<> dropPage(QCoro::Task<RemotePage<Row>> request)
{
    try {
        co_await std::move(request);
    } catch (...) {
    }
}

// Loads pages in order until one is empty or short, the cursor cannot move, a request or merge
// fails, or the owner stops. With 1200 changes the pages hold 500, 500 and 200, and the short one
// ends the run; with exactly 1000, a third, empty page does. The steps are taken by value so that
// the callbacks live in the coroutine frame across suspensions.
template <typename Row> QCoro::Task<> runCatchUp(CatchUpSteps<Row> steps)
{
    std::optional<SyncCursor> cursor = co_await steps.readCursor();
    if (steps.stopped())
        co_return;
    QCoro::Task<RemotePage<Row>> request = steps.fetchPage(cursor);
    while (true) {
        RemotePage<Row> page = co_await std::move(request);
        if (steps.stopped())
            co_return;
        steps.answered();
        if (page.fetched == 0)
            co_return;
        const std::optional<RemoteRowPosition> position = nextPosition(page, cursor);
        const bool full = page.fetched >= MemoSyncCoordinator::kPageSize;
        std::optional<SyncCursor> next;
        if (position) {
            next.emplace();
            next->spaceId = steps.key.spaceId;
            next->resourceType = steps.key.resourceType;
            next->updatedAt = position->updatedAt;
            next->rowId = position->rowId;
        }
        // The page after a full one starts after this page's last row, whatever becomes of this
        // page, so it is asked for while this one is stored; it is only merged once this one is.
        std::optional<QCoro::Task<RemotePage<Row>>> following;
        if (next && full)
            following.emplace(steps.fetchPage(next));
        std::exception_ptr failure;
        try {
            // Rows can be empty although fetched is not. The cursor is then saved on its own, or
            // the next run would ask for the same page again.
            if (!page.rows.empty())
                co_await steps.merge(std::move(page.rows), next);
            else if (next)
                co_await steps.database->saveSyncCursor(*next);
        } catch (...) {
            failure = std::current_exception();
        }
        // A request already under way is waited out before leaving, so its own error cannot
        // replace that of a failed merge. The following page is given up together with this one:
        // merging it would store a cursor beyond rows that were not stored.
        if (failure || !following || steps.stopped()) {
            if (following)
                co_await dropPage(std::move(*following));
            if (failure)
                std::rethrow_exception(failure);
            co_return;
        }
        // The stored cursor keeps whole seconds only. Within this run the next page starts after the
        // exact position, or a page of rows sharing one second could come back for ever.
        cursor = std::move(next);
        request = std::move(*following);
    }
}

}  // namespace

MemoSyncCoordinator::MemoSyncCoordinator(std::shared_ptr<MemoCommandTransport> transport, MemoSyncScope scope,
                                         AppDatabase& database, MemoLocalDataSource& localDataSource,
                                         MemoRemoteDataSource& remoteDataSource, MemoSyncCoordinatorOptions options,
                                         QObject* parent)
    : MemoStoreSync(parent), m_scope(std::move(scope)), m_database(database), m_local(localDataSource),
      m_remote(remoteDataSource), m_clock(requireClock(options.clock)),
      m_realtimeRetryDelay(options.realtimeRetryDelay ? std::move(options.realtimeRetryDelay)
                                                      : std::function(defaultRealtimeRetryDelay)),
      m_timers(requireTimers(options.timers))
{
    // Must happen before options.outbox is moved into the outbox below. Values that the outbox
    // options name themselves are kept.
    if (!options.outbox.timers)
        options.outbox.timers = options.timers;
    if (!options.outbox.clock)
        options.outbox.clock = options.clock;
    m_outbox = new MemoOutbox(
        database, [this] { startWithoutWaiting(refreshIssueCount(), QStringLiteral("Memo issue count failed: ")); },
        m_scope.spaceId, std::move(transport), std::move(options.outbox), this);
}

MemoSyncCoordinator::~MemoSyncCoordinator()
{
    // Called here because a virtual call from the base destructor would no longer reach this
    // class. It also sets m_disposed, which callbacks need during destruction: a QPointer is
    // cleared only in QObject's own destructor.
    if (!m_disposed)
        dispose();
}

std::chrono::milliseconds MemoSyncCoordinator::defaultRealtimeRetryDelay(int attempt)
{
    static constexpr std::array<int, 5> kSeconds{1, 5, 30, 120, 300};
    // Attempt 3 reads index 2, so 30 seconds. Clamping keeps the index inside the table: attempt 0
    // gives 1 second and attempt 9 gives 300.
    return std::chrono::seconds(kSeconds[static_cast<size_t>(std::clamp(attempt, 1, 5) - 1)]);
}

QCoro::Task<> MemoSyncCoordinator::start()
{
    if (m_started || m_disposed)
        co_return;
    QPointer<MemoSyncCoordinator> self(this);
    // Set before the first suspension, so a second call returns at once, and before the next line,
    // which does nothing until it is set. The streams open ahead of the catch-up so that changes
    // made while pages load can arrive through them.
    m_started = true;
    ensureRealtimeSubscriptions();
    co_await catchUp();
    if (!self || m_disposed)
        co_return;
    co_await refreshIssueCount();
    if (!self || m_disposed)
        co_return;
    co_await m_outbox->start();
}

QCoro::Task<> MemoSyncCoordinator::resume()
{
    if (m_disposed)
        co_return;
    QPointer<MemoSyncCoordinator> self(this);
    co_await m_local.resumePaused(m_scope.spaceId);
    if (!self)
        co_return;
    co_await catchUp();
    if (!self || m_disposed)
        co_return;
    // Drops a pending wait, which can be 300 seconds with the default table, and restarts the
    // count, so a missing stream is opened now and not when the timer fires. On a coordinator that
    // was not started, the next call opens nothing.
    resetRealtimeRetry();
    ensureRealtimeSubscriptions();
    co_await refreshIssueCount();
    if (!self || m_disposed)
        co_return;
    co_await m_outbox->flush();
}

void MemoSyncCoordinator::flush()
{
    if (m_disposed)
        return;
    startWithoutWaiting(m_outbox->flush(), QStringLiteral("Memo sync flush failed: "));
}

void MemoSyncCoordinator::dispose()
{
    if (m_disposed)
        return;
    // Set first, so that whatever is called back during the teardown returns early. The
    // generations move on before the subscriptions are released, so an end reported while one
    // closes counts as stale and schedules no retry.
    m_disposed = true;
    resetRealtimeRetry();
    ++m_memoStream.generation;
    ++m_receiptStream.generation;
    m_outbox->dispose();
    m_memoStream.subscription.reset();
    m_receiptStream.subscription.reset();
    m_heldMemoRows.clear();
    MemoStoreSync::dispose();
}

// Keeps the failures of both runs from its callers: they are only logged, so start still reaches
// the outbox when the backend cannot be reached. A failure to read the memo cursor here does reach
// the caller.
QCoro::Task<> MemoSyncCoordinator::catchUp()
{
    QPointer<MemoSyncCoordinator> self(this);
    std::exception_ptr memoFailure;
    std::exception_ptr receiptFailure;
    SyncCursorKey memoKey{m_scope.spaceId, kMemoResource};
    const std::optional<SyncCursor> memoCursor = co_await m_local.syncCursor(std::move(memoKey));
    if (!self || m_disposed)
        co_return;
    if (!memoCursor) {
        // The space's first memos on this computer wait for the user's receipts: merged before
        // them, every memo the user already read elsewhere would come up as new, and the inbox
        // keeps a memo it first showed as new until it is reset.
        co_await keepFailure(catchUpReceipts(), &receiptFailure);
        if (!self || m_disposed)
            co_return;
        // Also reached when the receipt run failed, so a failure there delays the memos but does
        // not withhold them.
        releaseHeldMemoRows();
        co_await keepFailure(catchUpMemos(), &memoFailure);
    } else {
        // QCoro tasks start running when they are created, so the two runs overlap. Both must be
        // awaited before this function returns, even after disposal, because each writes its
        // failure into a local of this frame.
        QCoro::Task<> memos = keepFailure(catchUpMemos(), &memoFailure);
        QCoro::Task<> receipts = keepFailure(catchUpReceipts(), &receiptFailure);
        co_await std::move(memos);
        co_await std::move(receipts);
        if (!self || m_disposed)
            co_return;
        releaseHeldMemoRows();
    }
    const std::exception_ptr failure = memoFailure ? memoFailure : receiptFailure;
    if (failure)
        debugLineWithStack(QStringLiteral("Memo REST catch-up failed; local data remains available: ") +
                           memoSyncFailureText(failure));
}

QCoro::Task<> MemoSyncCoordinator::catchUpMemos()
{
    QPointer<MemoSyncCoordinator> self(this);
    CatchUpSteps<RemoteMemoRow> steps;
    steps.database = &m_database;
    steps.key = SyncCursorKey{m_scope.spaceId, kMemoResource};
    steps.readCursor = [this] { return m_local.syncCursor(SyncCursorKey{m_scope.spaceId, kMemoResource}); };
    steps.fetchPage = [this](std::optional<SyncCursor> cursor) {
        return m_remote.fetchMemoChanges(std::move(cursor), kPageSize, m_scope.spaceId);
    };
    steps.merge = [this](std::vector<RemoteMemoRow> rows, std::optional<SyncCursor> cursor) {
        return mergeMemos(std::move(rows), cursor);
    };
    // Goes through the QPointer because it is asked after waits during which the coordinator may
    // have been destroyed. The other steps capture a bare this and rely on runCatchUp asking here
    // first once a wait is over.
    steps.stopped = [self] { return !self || self->m_disposed; };
    steps.answered = [this] { m_outbox->backendAnswered(); };
    return runCatchUp(std::move(steps));
}

QCoro::Task<> MemoSyncCoordinator::catchUpReceipts()
{
    QPointer<MemoSyncCoordinator> self(this);
    CatchUpSteps<RemoteMemoReceiptRow> steps;
    steps.database = &m_database;
    steps.key = SyncCursorKey{m_scope.spaceId, kReceiptResource};
    steps.readCursor = [this] { return m_local.syncCursor(SyncCursorKey{m_scope.spaceId, kReceiptResource}); };
    steps.fetchPage = [this](std::optional<SyncCursor> cursor) {
        return m_remote.fetchReceiptChanges(std::move(cursor), kPageSize, m_scope.spaceId);
    };
    steps.merge = [this](std::vector<RemoteMemoReceiptRow> rows, std::optional<SyncCursor> cursor) {
        return mergeReceipts(std::move(rows), cursor);
    };
    steps.stopped = [self] { return !self || self->m_disposed; };
    steps.answered = [this] { m_outbox->backendAnswered(); };
    return runCatchUp(std::move(steps));
}

// A plain function that copies the cursor before it returns the task. Catch-up passes a reference
// to its lambda's own parameter, which is gone once the lambda returns; reading the cursor after a
// suspension would leave that reference dangling. The same holds for mergeReceipts.
QCoro::Task<> MemoSyncCoordinator::mergeMemos(std::vector<RemoteMemoRow> rows, const std::optional<SyncCursor>& cursor)
{
    RemoteMemoMerge merge;
    merge.fetchedAt = nowUtc();
    merge.memos = std::move(rows);
    merge.spaceId = m_scope.spaceId;
    merge.cursor = cursor;
    return m_local.mergeRemoteMemos(std::move(merge));
}

QCoro::Task<> MemoSyncCoordinator::mergeReceipts(std::vector<RemoteMemoReceiptRow> rows,
                                                 const std::optional<SyncCursor>& cursor)
{
    RemoteReceiptMerge merge;
    merge.currentUserId = m_scope.currentUserId;
    merge.receipts = std::move(rows);
    merge.spaceId = m_scope.spaceId;
    merge.cursor = cursor;
    return m_local.mergeRemoteReceipts(std::move(merge));
}

QCoro::Task<> MemoSyncCoordinator::refreshIssueCount()
{
    QPointer<MemoSyncCoordinator> self(this);
    const std::int64_t count = co_await m_local.deadLetterCount(m_scope.spaceId);
    // The known count starts at 0, so a first result of 0 notifies nobody.
    if (!self || m_disposed || count == m_issueCount)
        co_return;
    m_issueCount = count;
    notifyListeners();
}

void MemoSyncCoordinator::ensureRealtimeSubscriptions()
{
    if (m_disposed || !m_started)
        return;
    if (!m_memoStream.subscription)
        subscribeMemos();
    if (!m_receiptStream.subscription)
        subscribeReceipts();
    // The timer serves both streams, so it is dropped only when neither is missing. If opening one
    // has just failed, handleStreamEnd has already seen to a retry, and that timer must stay.
    if (m_memoStream.subscription && m_receiptStream.subscription)
        m_realtimeRetryTimer.reset();
}

template <typename Row>
void MemoSyncCoordinator::subscribe(
    StreamState& stream, const QString& label,
    const std::function<std::unique_ptr<RemoteRowSubscription>(RemoteRowListener<Row>)>& watch,
    std::function<QCoro::Task<>(std::vector<Row>)> merge)
{
    // Makes callbacks of earlier subscriptions stale. The first opening takes generation 1, its
    // end moves the stream to 2 and the next opening to 3, so rows that still arrive for 1 are
    // dropped.
    const int generation = ++stream.generation;
    stream.delivered = false;
    QPointer<MemoSyncCoordinator> self(this);
    // Points at a member of the coordinator, so the listeners may follow it only after they have
    // found self alive.
    StreamState* state = &stream;
    RemoteRowListener<Row> listener;
    listener.onData = [self, state, generation, label, merge = std::move(merge)](std::vector<Row> rows) {
        if (!self || self->m_disposed || generation != state->generation)
            return;
        self->markDelivered(*state);
        startWithoutWaiting(merge(std::move(rows)),
                            QStringLiteral("Supabase ") + label + QStringLiteral(" realtime merge failed: "));
    };
    listener.onError = [self, state, generation, label](QString error) {
        if (self)
            self->handleStreamEnd(*state, generation, label, error);
    };
    listener.onDone = [self, state, generation, label] {
        if (self)
            self->handleStreamEnd(*state, generation, label, std::nullopt);
    };
    std::unique_ptr<RemoteRowSubscription> subscription;
    try {
        subscription = watch(std::move(listener));
    } catch (const std::exception& error) {
        // A stream that fails to open is treated like one that ended: logged, then retried after
        // the next wait.
        handleStreamEnd(stream, generation, label, describeError(error));
        return;
    }
    keepSubscription(stream, generation, std::move(subscription));
}

void MemoSyncCoordinator::subscribeMemos()
{
    subscribe<RemoteMemoRow>(
        m_memoStream, kMemoLabel,
        [this](RemoteRowListener<RemoteMemoRow> listener) {
            return m_remote.watchMemos(m_scope.spaceId, std::move(listener));
        },
        [this](std::vector<RemoteMemoRow> rows) { return mergeStreamedMemos(std::move(rows)); });
}

QCoro::Task<> MemoSyncCoordinator::mergeStreamedMemos(std::vector<RemoteMemoRow> rows)
{
    if (m_holdingMemoStream) {
        std::move(rows.begin(), rows.end(), std::back_inserter(m_heldMemoRows));
        co_return;
    }
    // Streamed rows bring no cursor. They do not show that earlier changes were stored, so moving
    // the cursor for them could make a catch-up skip some.
    co_await mergeMemos(std::move(rows), std::nullopt);
}

void MemoSyncCoordinator::releaseHeldMemoRows()
{
    // The exchange lets the release happen once; later catch-ups return here. The flag falls
    // before the held rows are merged, so rows that arrive from now on go straight to the merge.
    if (!std::exchange(m_holdingMemoStream, false) || m_heldMemoRows.empty())
        return;
    startWithoutWaiting(mergeMemos(std::exchange(m_heldMemoRows, {}), std::nullopt),
                        QStringLiteral("Supabase ") + kMemoLabel + QStringLiteral(" realtime merge failed: "));
}

void MemoSyncCoordinator::subscribeReceipts()
{
    subscribe<RemoteMemoReceiptRow>(
        m_receiptStream, kReceiptLabel,
        [this](RemoteRowListener<RemoteMemoReceiptRow> listener) {
            return m_remote.watchReceipts(m_scope.spaceId, std::move(listener));
        },
        [this](std::vector<RemoteMemoReceiptRow> rows) { return mergeReceipts(std::move(rows), std::nullopt); });
}

void MemoSyncCoordinator::keepSubscription(StreamState& stream, int generation,
                                           std::unique_ptr<RemoteRowSubscription> subscription)
{
    // The stream may have ended while it was being opened.
    if (m_disposed || stream.generation != generation)
        return;
    stream.subscription = std::move(subscription);
    // A first delivery can come while the stream is still being opened, before its subscription is
    // kept. The check therefore runs here as well as in markDelivered.
    markRealtimeHealthyIfReady();
}

void MemoSyncCoordinator::markDelivered(StreamState& stream)
{
    // A stream opened again after it ended has rejoined: the backend is back.
    if (!stream.delivered && stream.reopened)
        m_outbox->backendAnswered();
    stream.delivered = true;
    markRealtimeHealthyIfReady();
}

void MemoSyncCoordinator::handleStreamEnd(StreamState& stream, int generation, const QString& label,
                                          const std::optional<QString>& error)
{
    if (m_disposed || generation != stream.generation)
        return;
    // Makes a second report for the same subscription stale, such as a close that follows an
    // error, so one end is logged and retried once.
    ++stream.generation;
    stream.delivered = false;
    stream.reopened = true;
    // This may run inside the ended subscription's own callback, so it goes on the next turn.
    std::shared_ptr<RemoteRowSubscription> ended(std::move(stream.subscription));
    if (ended)
        QTimer::singleShot(0, this, [ended] {});
    if (error)
        debugLineWithStack(QStringLiteral("Supabase ") + label + QStringLiteral(" stream failed: ") + *error);
    else
        debugLine(QStringLiteral("Supabase ") + label + QStringLiteral(" stream closed; scheduling recovery."));
    // Moving from the unique_ptr above left the stream's subscription null, which is what lets the
    // retry be scheduled.
    scheduleRealtimeRetry();
}

void MemoSyncCoordinator::markRealtimeHealthyIfReady()
{
    // Opening is not enough to reset the count: both streams must also have delivered. Streams
    // that open and end again before that keep lengthening the wait.
    if (m_memoStream.subscription && m_receiptStream.subscription && m_memoStream.delivered &&
        m_receiptStream.delivered)
        m_realtimeRetryAttempt = 0;
}

void MemoSyncCoordinator::scheduleRealtimeRetry()
{
    if (m_disposed || !m_started || (m_memoStream.subscription && m_receiptStream.subscription) ||
        isRealtimeRetryPending())
        return;
    // Counted up before the wait is chosen, so the first retry asks for attempt 1, which is 1
    // second in the default table. A second stream that ends while the timer is pending shares
    // that retry and does not raise the count.
    ++m_realtimeRetryAttempt;
    m_realtimeRetryTimer = m_timers.startPreciseOneShot(m_realtimeRetryDelay(m_realtimeRetryAttempt), this, [this] {
        startWithoutWaiting(recoverRealtime(), QStringLiteral("Memo realtime recovery failed: "));
    });
}

QCoro::Task<> MemoSyncCoordinator::recoverRealtime()
{
    if (m_disposed || !m_started)
        co_return;
    ensureRealtimeSubscriptions();
    if (m_disposed)
        co_return;
    // Fetches what changed while a stream was down, starting from the stored cursors. It runs even
    // if reopening failed again and a further retry is already scheduled.
    co_await catchUp();
}

void MemoSyncCoordinator::resetRealtimeRetry()
{
    m_realtimeRetryTimer.reset();
    m_realtimeRetryAttempt = 0;
}

}  // namespace orsel
