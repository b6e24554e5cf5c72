/*
 * Runs MemoSyncCoordinator against a real SQLite file in a temporary folder, while the remote
 * source, the command transport and the timers are fakes. A test queues pages in m_remote, builds
 * a coordinator with makeCoordinator(), awaits start() or resume(), and then compares the cursors
 * that were asked for, the merges that reached m_local and the cursor left in the database. Stream
 * events are injected by calling the listener kept in a fake stream, and re-open timers run when
 * the test fires them or advances the fake clock. Expected log lines have to be registered before
 * the step that logs them, and a registered line that never comes fails the test. Work that may
 * still be running when an awaited call returns is checked with the QTRY macros.
 */
#include "core/database/app_database.h"
#include "await_task.h"
#include "fake_memo_command_transport.h"
#include "fake_local_data_source.h"
#include "fake_memo_remote_source.h"
#include "fake_timer_factory.h"
#include "features/memos/data/drift_memo_local_data_source.h"
#include "features/memos/data/memo_sync_coordinator.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orsel;
using orsel::test::awaitTask;
using orsel::test::FakeLocalDataSource;
using orsel::test::FakeMemoCommandTransport;
using orsel::test::FakeMemoRemoteSource;
using orsel::test::FakeTimerFactory;
using namespace std::chrono_literals;

namespace {

const QString kSpace = QStringLiteral("space-1");
const QString kUser = QStringLiteral("user-1");
// The fake timer factory starts at this time, so a merge made before time moves has exactly this
// value as its fetchedAt.
const DateTime kNow = DateTime::utc(2026, 3, 7, 9, 0, 0);

// Rows of one page; the last one's update time has microseconds, which the stored cursor drops.
std::vector<RemoteMemoRow> memoPage(int count, int page)
{
    std::vector<RemoteMemoRow> rows;
    for (int i = 0; i < count; ++i) {
        RemoteMemoRow row;
        // The row number is padded to three digits, so ids sort in row order: memoPage(500, 0)
        // runs from m-0-000 to m-0-499.
        row.id = QStringLiteral("m-%1-%2").arg(page).arg(i, 3, 10, QLatin1Char('0'));
        row.spaceId = kSpace;
        row.content = QStringLiteral("메모 😀");
        // All rows of one page share this time, so within a page the row id alone tells positions
        // apart. Page 1 is one second later than page 0.
        row.updatedAt = kNow.addSeconds(page).addMicroseconds(123'456);
        rows.push_back(row);
    }
    return rows;
}

// Builds receipts whose times rise by one second per row, so the last row is the newest. The ids
// are not padded: receiptPage(1) holds just m-0, which is also the row id its cursor gets.
std::vector<RemoteMemoReceiptRow> receiptPage(int count)
{
    std::vector<RemoteMemoReceiptRow> rows;
    for (int i = 0; i < count; ++i) {
        RemoteMemoReceiptRow row;
        row.memoId = QStringLiteral("m-%1").arg(i);
        row.spaceId = kSpace;
        row.userId = kUser;
        row.updatedAt = kNow.addSeconds(i);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

// Qt Test calls init() and cleanup() around each test function and each of its data rows, so a row
// starts with a fresh database and fresh fakes. Coordinators are locals of the test functions and
// are therefore gone before cleanup() takes down the objects they were given.
class TestMemoSyncCoordinator : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startOpensStreamsCatchesUpAndStartsTheOutbox();
    void catchUpPages_data();
    void catchUpPages();
    void storedCursorIsWhereTheNextRunStarts();
    void failedCatchUpKeepsTheLastMergedPage();
    void failedMergeMovesNoCursorAndMergesNoLaterPage();
    void emissionsOfTheCurrentStreamAreMerged();
    void streamedMemosWaitForTheFirstReceipts_data();
    void streamedMemosWaitForTheFirstReceipts();
    void streamEndIsLoggedAndReopenedWithCatchUp_data();
    void streamEndIsLoggedAndReopenedWithCatchUp();
    void bothStreamsFailingShareOneTimer();
    void reopenDelaysGrowUntilBothStreamsDeliver();
    void reopenNeverComesBeforeItsDelay();
    void defaultReopenDelays_data();
    void defaultReopenDelays();
    void resumeResetsRecoveryAndSendsPausedCommands();
    void disposeEndsEverything();
    void deadLetterRaisesTheIssueCountOnce();
    void fullPageEndingWithoutUpdateTimesStillMovesTheCursor_data();
    void fullPageEndingWithoutUpdateTimesStillMovesTheCursor();

private:
    [[nodiscard]] std::unique_ptr<MemoSyncCoordinator> makeCoordinator(MemoSyncCoordinatorOptions options = {});
    void addCommand(const QString& id, const QString& memoId, const QString& status = QStringLiteral("pending"));

    // Holds the database file, so it has to outlive m_database.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<DriftMemoLocalDataSource> m_drift;
    // Wraps m_drift and records the merges the coordinator asks for, failed ones included.
    std::unique_ptr<FakeLocalDataSource> m_local;
    std::unique_ptr<FakeMemoRemoteSource> m_remote;
    std::shared_ptr<FakeMemoCommandTransport> m_transport;
    // The attempt numbers given to the default delay callback of makeCoordinator(), in order. It
    // stays empty in tests that bring their own callback.
    QList<int> m_reopenAttempts;
    // Not rebuilt by init(), which resets just its coarseEarliness; whatever else it holds carries
    // over into the next test.
    FakeTimerFactory m_timers{kNow};
};

// Builds from the bottom up, because the drift source takes the database and the fake local source
// takes the drift source.
void TestMemoSyncCoordinator::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_database = AppDatabase::atPath(m_dir->filePath(QStringLiteral("sync.sqlite")));
    m_drift = std::make_unique<DriftMemoLocalDataSource>(*m_database, MemoPhotoFolders{});
    m_local = std::make_unique<FakeLocalDataSource>(*m_drift);
    m_local->keepMerges();
    m_remote = std::make_unique<FakeMemoRemoteSource>();
    m_transport = std::make_shared<FakeMemoCommandTransport>();
    m_reopenAttempts.clear();
    m_timers.coarseEarliness = 0.0;
}

// Takes things down in the reverse order of init(): first the sources that use the database, then
// the awaited close, and the folder last, so the file is no longer open when its folder is
// removed.
void TestMemoSyncCoordinator::cleanup()
{
    m_local.reset();
    m_drift.reset();
    awaitTask(m_database->close());
    m_database.reset();
    m_dir.reset();
}

// Timers and clock are overwritten whatever the caller passes, so no test can wait on real re-open
// timers by accident. The delay callback is filled in just when the caller left it empty.
std::unique_ptr<MemoSyncCoordinator> TestMemoSyncCoordinator::makeCoordinator(MemoSyncCoordinatorOptions options)
{
    options.timers = &m_timers;
    options.clock = m_timers.clock();
    if (!options.realtimeRetryDelay)
        options.realtimeRetryDelay = [this](int attempt) {
            // Records the attempt before giving a short delay. The 5 ms are not waited for; they
            // are the value that tests find among the pending timers.
            m_reopenAttempts << attempt;
            return 5ms;
        };
    return std::make_unique<MemoSyncCoordinator>(m_transport, MemoSyncScope{kSpace, kUser}, *m_database, *m_local,
                                                 *m_remote, std::move(options));
}

// Writes straight into the outbox table instead of going through the local data source, so a
// command can start in a chosen status and needs no memo row.
void TestMemoSyncCoordinator::addCommand(const QString& id, const QString& memoId, const QString& status)
{
    OutboxCommandsCompanion row;
    row.id = id;
    row.spaceId = kSpace;
    row.memoId = memoId;
    row.commandType = QStringLiteral("seen");
    row.payloadJson = QStringLiteral("{}");
    row.createdAt = kNow;
    row.status = status;
    awaitTask(m_database->outboxCommands().insert(*m_database, row));
}

void TestMemoSyncCoordinator::startOpensStreamsCatchesUpAndStartsTheOutbox()
{
    m_remote->memoPages = {memoPage(2, 0)};
    m_remote->receiptPages = {receiptPage(1)};
    // Queued before the coordinator exists and never flushed by the test, so its arrival at the
    // transport shows that start() sets the outbox going.
    addCommand(QStringLiteral("c1"), QStringLiteral("m-0-000"));
    auto coordinator = makeCoordinator();

    awaitTask(coordinator->start());

    QCOMPARE(m_remote->memoStreams.size(), 1);
    QCOMPARE(m_remote->receiptStreams.size(), 1);
    // A space without a stored cursor is read from the beginning. There is one fetch, because two
    // rows are fewer than the limit of 500 and so end the catch-up.
    QCOMPARE(m_remote->memoCursors, QList<std::optional<SyncCursor>>{std::nullopt});
    QCOMPARE(m_remote->limits, QList<int>{500});
    QCOMPARE(m_local->memoMerges.size(), 1);
    QCOMPARE(m_local->memoMerges.front().memos.size(), size_t(2));
    QCOMPARE(m_local->memoMerges.front().fetchedAt, kNow);
    QCOMPARE(m_local->memoMerges.front().spaceId, kSpace);
    QCOMPARE(m_local->receiptMerges.front().currentUserId, kUser);
    const auto memoCursor = awaitTask(m_database->syncCursor(SyncCursorKey{kSpace, QStringLiteral("memos")}));
    QCOMPARE(memoCursor->rowId, QStringLiteral("m-0-001"));
    // Compared in whole seconds, because the row's 123,456 microseconds are lost when the cursor
    // is stored.
    QCOMPARE(memoCursor->updatedAt.toDatabaseSeconds(), kNow.toDatabaseSeconds());
    const auto receiptCursor =
        awaitTask(m_database->syncCursor(SyncCursorKey{kSpace, QStringLiteral("memo_receipts")}));
    QCOMPARE(receiptCursor->rowId, QStringLiteral("m-0"));
    QTRY_COMPARE(m_transport->sentIds(), QStringList{"c1"});

    // A second start() has to do nothing: another stream would deliver every change twice.
    awaitTask(coordinator->start());
    QCOMPARE(m_remote->memoStreams.size(), 1);
    QCOMPARE(m_remote->memoCursors.size(), 1);
}

void TestMemoSyncCoordinator::catchUpPages_data()
{
    QTest::addColumn<QList<int>>("pageSizes");
    QTest::addColumn<int>("fetches");

    // The catch-up ends at the first page with fewer than 500 rows, so 499 rows need no second
    // request.
    QTest::newRow("one short page") << QList<int>{499} << 1;
    QTest::newRow("a full page asks again") << QList<int>{500, 499} << 2;
    // A full page can't tell whether more rows follow. After 500 and 500 a third request is
    // needed, and its empty answer ends the run.
    QTest::newRow("full pages, then an empty one") << QList<int>{500, 500} << 3;
    QTest::newRow("nothing changed") << QList<int>{} << 1;
}

void TestMemoSyncCoordinator::catchUpPages()
{
    QFETCH(QList<int>, pageSizes);
    QFETCH(int, fetches);
    for (int page = 0; page < pageSizes.size(); ++page)
        m_remote->memoPages.append(memoPage(pageSizes[page], page));
    auto coordinator = makeCoordinator();

    awaitTask(coordinator->start());

    QCOMPARE(m_remote->memoCursors.size(), fetches);
    // Empty pages are not merged: the row with 500 and 500 makes three fetches but two merges.
    QCOMPARE(m_local->memoMerges.size(), static_cast<qsizetype>(std::count_if(pageSizes.begin(), pageSizes.end(),
                                                                              [](int size) { return size > 0; })));
    // Pages are merged in the order they were fetched.
    for (qsizetype merge = 0; merge < m_local->memoMerges.size(); ++merge)
        QCOMPARE(m_local->memoMerges[merge].memos.front().id, QStringLiteral("m-%1-000").arg(merge));
    // Each later page starts exactly after the previous page's last row, microseconds included.
    for (int fetch = 1; fetch < fetches; ++fetch) {
        // Within a run the next request uses the position taken from the page itself, not the
        // stored one, which would have lost the microseconds. For fetch 1 that is kNow plus
        // 123,456 microseconds and m-0-499.
        const std::optional<SyncCursor>& cursor = m_remote->memoCursors[fetch];
        QVERIFY(cursor);
        QCOMPARE(cursor->updatedAt, kNow.addSeconds(fetch - 1).addMicroseconds(123'456));
        QCOMPARE(cursor->rowId, QStringLiteral("m-%1-499").arg(fetch - 1));
    }
}

void TestMemoSyncCoordinator::storedCursorIsWhereTheNextRunStarts()
{
    std::vector<RemoteMemoRow> rows = memoPage(3, 0);
    m_remote->memoPages = {memoPage(2, 0), rows};
    // The page's last row, m-0-002, loses its time. If it moved the cursor, the third run would
    // ask from m-0-002 instead of m-0-001.
    m_remote->memoPages.last().back().updatedAt.reset();
    auto coordinator = makeCoordinator();
    awaitTask(coordinator->start());

    // The second run starts from the stored cursor; a page whose last row has no update time is
    // merged but moves nothing.
    awaitTask(coordinator->resume());
    QCOMPARE(m_remote->memoCursors.size(), 2);
    QCOMPARE(m_remote->memoCursors[1]->rowId, QStringLiteral("m-0-001"));
    QCOMPARE(m_local->memoMerges.size(), 2);
    awaitTask(coordinator->resume());
    QCOMPARE(m_remote->memoCursors[2]->rowId, QStringLiteral("m-0-001"));
}

void TestMemoSyncCoordinator::failedCatchUpKeepsTheLastMergedPage()
{
    m_remote->memoPages = {memoPage(500, 0), memoPage(10, 1)};
    // Counted from 0: the first fetch succeeds and its 500 rows are merged, then the second one
    // fails.
    m_remote->failMemoFetchAt = 1;
    QTest::ignoreMessage(QtDebugMsg,
                         "Memo REST catch-up failed; local data remains available: 페이지를 읽지 못했습니다");
    auto coordinator = makeCoordinator();

    awaitTask(coordinator->start());

    QCOMPARE(m_local->memoMerges.size(), 1);
    const auto cursor = awaitTask(m_database->syncCursor(SyncCursorKey{kSpace, QStringLiteral("memos")}));
    // The cursor is stored page by page, so a later failure costs nothing that was already merged.
    QCOMPARE(cursor->rowId, QStringLiteral("m-0-499"));
    // A failed catch-up does not fail start(); the coordinator counts as started all the same.
    QVERIFY(coordinator->isStarted());
}

void TestMemoSyncCoordinator::failedMergeMovesNoCursorAndMergesNoLaterPage()
{
    m_remote->memoPages = {memoPage(500, 0), memoPage(500, 1), memoPage(10, 2)};
    m_local->failMemoMerges(QStringLiteral("저장하지 못했습니다"));
    QTest::ignoreMessage(QtDebugMsg, "Memo REST catch-up failed; local data remains available: 저장하지 못했습니다");
    auto coordinator = makeCoordinator();

    awaitTask(coordinator->start());

    // The second page may already have been asked for; it is never merged, and the next run
    // starts again from the beginning.
    QCOMPARE(m_local->memoMerges.size(), 1);
    QVERIFY(m_remote->memoCursors.size() <= 2);
    // A cursor stored without its rows would make the next run skip them for good.
    QVERIFY(!awaitTask(m_database->syncCursor(SyncCursorKey{kSpace, QStringLiteral("memos")})));
    QVERIFY(coordinator->isStarted());
}

void TestMemoSyncCoordinator::emissionsOfTheCurrentStreamAreMerged()
{
    auto coordinator = makeCoordinator();
    awaitTask(coordinator->start());
    // Keeps the first stream's entry at hand, so that events can still be sent to it after its
    // subscription has ended.
    const auto first = m_remote->memoStreams.front();

    // No pages were queued, so the catch-up merged nothing and the first recorded merge has to be
    // this emission.
    first->listener.onData(memoPage(3, 7));
    QTRY_COMPARE(m_local->memoMerges.size(), 1);
    QCOMPARE(m_local->memoMerges.front().memos.size(), size_t(3));
    QCOMPARE(m_local->memoMerges.front().fetchedAt, kNow);
    m_remote->receiptStreams.front()->listener.onData(receiptPage(2));
    QTRY_COMPARE(m_local->receiptMerges.size(), 1);
    QCOMPARE(m_local->receiptMerges.front().currentUserId, kUser);

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Supabase memo stream failed: 끊김")));
    first->listener.onError(QStringLiteral("끊김"));
    QTRY_VERIFY(first->cancelled);
    // Late events of the ended subscription change nothing.
    first->listener.onData(memoPage(1, 8));
    first->listener.onError(QStringLiteral("again"));
    // Gives queued work a chance to run, so a wrongly accepted late emission would show up in the
    // count below.
    QCoreApplication::processEvents();
    QCOMPARE(m_local->memoMerges.size(), 1);
    // A single timer is pending: the late second error did not schedule another re-open.
    QCOMPARE(m_timers.pendingOneShotDelays(), std::vector{5ms});
    QVERIFY(m_timers.fireNextOneShot());
    QCOMPARE(m_remote->memoStreams.size(), 2);
    QCOMPARE(m_reopenAttempts, QList<int>{1});
}

void TestMemoSyncCoordinator::streamedMemosWaitForTheFirstReceipts_data()
{
    QTest::addColumn<bool>("memosStoredBefore");
    QTest::newRow("the space's first memos on this computer") << false;
    QTest::newRow("memos stored before") << true;
}

void TestMemoSyncCoordinator::streamedMemosWaitForTheFirstReceipts()
{
    QFETCH(bool, memosStoredBefore);
    // A stored memo cursor is what a space looks like that was caught up before. Both data rows
    // expect the same result, so holding back the memos must not depend on it.
    if (memosStoredBefore)
        awaitTask(m_database->saveSyncCursor(
            SyncCursor{.spaceId = kSpace, .resourceType = QStringLiteral("memos"), .updatedAt = kNow, .rowId = QStringLiteral("m-0")}));
    m_remote->receiptPages = {receiptPage(2)};
    // The memo stream's first answer, every memo of the space, comes while the receipts are asked for.
    qsizetype mergedBeforeTheReceipts = -1;
    // Runs in the middle of the receipt fetch, when the streams are already open but no receipts
    // have been merged yet.
    m_remote->whileReceiptsAreFetched = [this, &mergedBeforeTheReceipts] {
        m_remote->whileReceiptsAreFetched = nullptr;
        m_remote->memoStreams.front()->listener.onData(memoPage(2, 4));
        mergedBeforeTheReceipts = m_local->memoMerges.size();
    };
    auto coordinator = makeCoordinator();

    awaitTask(coordinator->start());

    // The count starts at -1, so 0 proves two things: the callback ran, and the emission was not
    // merged at that moment.
    QCOMPARE(mergedBeforeTheReceipts, 0);
    QCOMPARE(m_local->receiptMerges.size(), 1);
    // The held emission is delayed, not dropped: it is merged once the receipts are in.
    QTRY_COMPARE(m_local->memoMerges.size(), 1);
    QCOMPARE(m_local->memoMerges.front().memos.front().id, QStringLiteral("m-4-000"));
    // A streamed merge carries no cursor, so it does not move the place where the next catch-up
    // starts.
    QVERIFY(!m_local->memoMerges.front().cursor);
}

void TestMemoSyncCoordinator::streamEndIsLoggedAndReopenedWithCatchUp_data()
{
    QTest::addColumn<bool>("receipts");
    QTest::addColumn<bool>("withError");
    QTest::addColumn<QString>("line");

    QTest::newRow("memo stream closed") << false << false << "Supabase memo stream closed; scheduling recovery.";
    QTest::newRow("receipt stream closed")
        << true << false << "Supabase memo receipt stream closed; scheduling recovery.";
    QTest::newRow("receipt stream failed") << true << true << "Supabase memo receipt stream failed: 오류 ⚠";
}

// Ends one of the two streams, with or without an error, and checks that the recovery re-opens
// that stream alone but runs the catch-up for memos and receipts both.
void TestMemoSyncCoordinator::streamEndIsLoggedAndReopenedWithCatchUp()
{
    QFETCH(bool, receipts);
    QFETCH(bool, withError);
    QFETCH(QString, line);
    auto coordinator = makeCoordinator();
    awaitTask(coordinator->start());
    // The baseline: start() made one fetch, so a count of 2 further down means exactly one more
    // catch-up.
    QCOMPARE(m_remote->memoCursors.size(), 1);
    QTest::ignoreMessage(QtDebugMsg, line.toUtf8().constData());

    if (receipts)
        withError ? m_remote->receiptStreams.front()->listener.onError(QStringLiteral("오류 ⚠"))
                  : m_remote->receiptStreams.front()->listener.onDone();
    else
        m_remote->memoStreams.front()->listener.onDone();
    QVERIFY(coordinator->isRealtimeRetryPending());
    QVERIFY(m_timers.fireNextOneShot());

    // Both catch-ups read their cursor first, so each fetch comes in its own time.
    QTRY_COMPARE(m_remote->memoCursors.size(), 2);
    QTRY_COMPARE(m_remote->receiptCursors.size(), 2);
    // The stream that didn't end keeps its subscription, so its count stays at 1.
    QCOMPARE(m_remote->memoStreams.size(), receipts ? 1 : 2);
    QCOMPARE(m_remote->receiptStreams.size(), receipts ? 2 : 1);
    QVERIFY(!coordinator->isRealtimeRetryPending());
}

void TestMemoSyncCoordinator::bothStreamsFailingShareOneTimer()
{
    auto coordinator = makeCoordinator();
    awaitTask(coordinator->start());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("stream failed")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("stream failed")));

    m_remote->memoStreams.front()->listener.onError(QStringLiteral("a"));
    m_remote->receiptStreams.front()->listener.onError(QStringLiteral("b"));

    // The second failure finds a timer already pending and joins it, so the attempt number rises
    // once and not twice.
    QCOMPARE(m_reopenAttempts, QList<int>{1});
    QCOMPARE(m_timers.pendingOneShotDelays().size(), size_t(1));
    QVERIFY(m_timers.fireNextOneShot());
    // One fetch from start() and one from the shared recovery; a recovery per stream would add a
    // third.
    QTRY_COMPARE(m_remote->memoCursors.size(), 2);
    QCOMPARE(m_remote->memoStreams.size(), 2);
    QCOMPARE(m_remote->receiptStreams.size(), 2);
    QVERIFY(!m_timers.fireNextOneShot());
}

void TestMemoSyncCoordinator::reopenDelaysGrowUntilBothStreamsDeliver()
{
    auto coordinator = makeCoordinator();
    awaitTask(coordinator->start());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Supabase memo stream failed: ")));
    // Re-opens 1 to 5 are refused and the sixth succeeds, which is why six timers are fired below.
    m_remote->failNextMemoWatches = 5;

    m_remote->memoStreams.front()->listener.onError(QStringLiteral("down"));
    for (int i = 0; i < 5; ++i)
        QTest::ignoreMessage(QtDebugMsg, "Supabase memo stream failed: channel refused");
    // Each refused re-open schedules the next one.
    for (int attempt = 1; attempt <= 6; ++attempt)
        QVERIFY(m_timers.fireNextOneShot());
    // Refused re-opens leave no stream behind, so just the first stream and the one from the sixth
    // attempt are counted.
    QCOMPARE(m_remote->memoStreams.size(), 2);
    QCOMPARE(m_reopenAttempts, (QList<int>{1, 2, 3, 4, 5, 6}));
    // The catch-up that follows the last re-open runs after the stream opened.
    QTRY_COMPARE(m_remote->memoCursors.size(), 7);

    // Open again, but not healthy until both streams delivered.
    QCOMPARE(coordinator->realtimeRetryAttempt(), 6);
    // An empty emission counts as a delivery. The attempt number still stays at 6, because the
    // receipt stream has delivered nothing yet; its first emission resets it to 0.
    m_remote->memoStreams.last()->listener.onData({});
    QCOMPARE(coordinator->realtimeRetryAttempt(), 6);
    m_remote->receiptStreams.last()->listener.onData({});
    QCOMPARE(coordinator->realtimeRetryAttempt(), 0);
}

void TestMemoSyncCoordinator::reopenNeverComesBeforeItsDelay()
{
    // The platform's default timers may fire this much before their delay.
    m_timers.coarseEarliness = 0.05;
    MemoSyncCoordinatorOptions options;
    // The real schedule. Since the callback is set, makeCoordinator() leaves it alone.
    options.realtimeRetryDelay = MemoSyncCoordinator::defaultRealtimeRetryDelay;
    auto coordinator = makeCoordinator(std::move(options));
    awaitTask(coordinator->start());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Supabase memo stream failed: ")));
    // Four refusals use up the delays of 1, 5, 30 and 120 s; the re-open after 300 s succeeds.
    m_remote->failNextMemoWatches = 4;
    for (int i = 0; i < 4; ++i)
        QTest::ignoreMessage(QtDebugMsg, "Supabase memo stream failed: channel refused");

    m_remote->memoStreams.front()->listener.onError(QStringLiteral("down"));
    // Each refused re-open waits its whole delay before the next one: 1, 5, 30, 120 and 300 s.
    for (const int seconds : {1, 5, 30, 120, 300}) {
        QCOMPARE(m_timers.pendingOneShotDelays(), std::vector{std::chrono::milliseconds(seconds * 1000)});
        // One millisecond short of the delay nothing may fire. With an earliness of 0.05, a coarse
        // timer of 1 s could already go off at 950 ms and would be caught here.
        QCOMPARE(m_timers.advance(std::chrono::milliseconds(seconds * 1000 - 1)), 0);
        QCOMPARE(m_timers.advance(1ms), 1);
    }
    QCOMPARE(m_remote->memoStreams.size(), 2);
    // One fetch from start() and one after each of the five re-opens.
    QTRY_COMPARE(m_remote->memoCursors.size(), 6);
}

void TestMemoSyncCoordinator::defaultReopenDelays_data()
{
    QTest::addColumn<int>("attempt");
    QTest::addColumn<int>("seconds");

    // Attempts are counted from 1, and 0 gets the same delay as 1. From attempt 5 on the delay
    // stays at 300 s, as the row for 9 shows.
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 5;
    QTest::newRow("3") << 3 << 30;
    QTest::newRow("4") << 4 << 120;
    QTest::newRow("5") << 5 << 300;
    QTest::newRow("9") << 9 << 300;
}

void TestMemoSyncCoordinator::defaultReopenDelays()
{
    QFETCH(int, attempt);
    QFETCH(int, seconds);
    QCOMPARE(MemoSyncCoordinator::defaultRealtimeRetryDelay(attempt), std::chrono::milliseconds(seconds * 1000));
}

void TestMemoSyncCoordinator::resumeResetsRecoveryAndSendsPausedCommands()
{
    MemoSyncCoordinatorOptions options;
    // An hour, and no timer is fired here, so the new stream can come from resume() alone.
    options.realtimeRetryDelay = [](int) { return 1h; };
    auto coordinator = makeCoordinator(std::move(options));
    awaitTask(coordinator->start());
    // Added after start() and already paused, so that its sending below is the work of resume().
    addCommand(QStringLiteral("c1"), QStringLiteral("m1"), QStringLiteral("paused"));
    QTest::ignoreMessage(QtDebugMsg, "Supabase memo stream closed; scheduling recovery.");
    m_remote->memoStreams.front()->listener.onDone();
    QVERIFY(coordinator->isRealtimeRetryPending());

    awaitTask(coordinator->resume());

    QCOMPARE(m_local->resumeCalls, 1);
    QCOMPARE(m_remote->memoCursors.size(), 2);
    QCOMPARE(m_remote->memoStreams.size(), 2);
    QVERIFY(!coordinator->isRealtimeRetryPending());
    // resume() resets the attempt number at once, while a re-open by timer keeps it until both
    // streams have delivered.
    QCOMPARE(coordinator->realtimeRetryAttempt(), 0);
    QTRY_COMPARE(m_transport->sentIds(), QStringList{"c1"});
}

// After dispose() late stream events and further calls must have no effect. The counts at the end
// are those from before it: one fetch and one memo stream, both from start().
void TestMemoSyncCoordinator::disposeEndsEverything()
{
    auto coordinator = makeCoordinator();
    awaitTask(coordinator->start());
    const auto memoStream = m_remote->memoStreams.front();
    const auto receiptStream = m_remote->receiptStreams.front();

    coordinator->dispose();
    QVERIFY(memoStream->cancelled);
    QVERIFY(receiptStream->cancelled);
    QVERIFY(coordinator->outbox().isDisposed());
    memoStream->listener.onData(memoPage(1, 0));
    memoStream->listener.onError(QStringLiteral("late"));
    awaitTask(coordinator->resume());
    awaitTask(coordinator->start());
    coordinator->flush();
    // A second dispose() has to be harmless as well.
    coordinator->dispose();
    // Leaves time for work that was wrongly started to reach the fakes before the counts are read.
    QTest::qWait(20);

    QCOMPARE(m_local->memoMerges.size(), 0);
    QCOMPARE(m_local->resumeCalls, 0);
    QCOMPARE(m_remote->memoCursors.size(), 1);
    QCOMPARE(m_remote->memoStreams.size(), 1);
    QVERIFY(!coordinator->isRealtimeRetryPending());
}

void TestMemoSyncCoordinator::deadLetterRaisesTheIssueCountOnce()
{
    addCommand(QStringLiteral("c1"), QStringLiteral("m1"));
    // The last argument marks the failure as permanent, so the command is given up after this one
    // try instead of being retried.
    m_transport->failNext(QStringLiteral("c1"), std::make_exception_ptr(MemoCommandFailure("23505", "dup", true)));
    QTest::ignoreMessage(QtDebugMsg, "Memo sync permanently failed: command=c1, memo=m1, code=23505");
    auto coordinator = makeCoordinator();
    // Set up before start(), so a change signalled during the start is counted too.
    QSignalSpy changes(coordinator.get(), &ChangeNotifier::changed);

    awaitTask(coordinator->start());

    QTRY_COMPARE(coordinator->issueCount(), 1);
    QCOMPARE(changes.count(), 1);
    // Another run must not count the given-up command again, nor signal a change when the count
    // stays the same.
    awaitTask(coordinator->resume());
    QCOMPARE(coordinator->issueCount(), 1);
    QCOMPARE(changes.count(), 1);
}

void TestMemoSyncCoordinator::fullPageEndingWithoutUpdateTimesStillMovesTheCursor_data()
{
    QTest::addColumn<int>("withoutTime");
    QTest::addColumn<int>("fetches");
    QTest::addColumn<QString>("secondCursor");

    // Rows 498 and 499 have no time, so the position falls back to the last row that has one,
    // m-0-497.
    QTest::newRow("last two rows without a time") << 2 << 2 << "m-0-497";
    QTest::newRow("only the last row without a time") << 1 << 2 << "m-0-498";
    // No position at all: the same page would only come back.
    QTest::newRow("no row with a time") << 500 << 1 << "";
}

// A full page makes the catch-up ask again, so it needs a position even when its last rows have no
// update time. Without one the same 500 rows would be requested over and over.
void TestMemoSyncCoordinator::fullPageEndingWithoutUpdateTimesStillMovesTheCursor()
{
    QFETCH(int, withoutTime);
    QFETCH(int, fetches);
    QFETCH(QString, secondCursor);
    std::vector<RemoteMemoRow> full = memoPage(500, 0);
    // Clears the times from the end of the page: with 2 the loop covers rows 498 and 499, with 500
    // the whole page.
    for (int i = 500 - withoutTime; i < 500; ++i)
        full[size_t(i)].updatedAt.reset();
    m_remote->memoPages = {full, memoPage(10, 1)};
    auto coordinator = makeCoordinator();

    awaitTask(coordinator->start());

    QCOMPARE(m_remote->memoCursors.size(), fetches);
    // Rows without a time are merged like the others; they are just no use as a position.
    QCOMPARE(m_local->memoMerges.front().memos.size(), size_t(500));
    if (fetches > 1) {
        QCOMPARE(m_remote->memoCursors[1]->rowId, secondCursor);
        const auto stored = awaitTask(m_database->syncCursor(SyncCursorKey{kSpace, QStringLiteral("memos")}));
        // The second page has 10 rows, all with times, so the run ends there and stores its last
        // row.
        QCOMPARE(stored->rowId, QStringLiteral("m-1-009"));
    }
}

QTEST_GUILESS_MAIN(TestMemoSyncCoordinator)
#include "tst_memo_sync_coordinator.moc"
