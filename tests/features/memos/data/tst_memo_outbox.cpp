/*
 * Tests the queue that sends stored memo commands to the backend: order, retries, pauses, dead
 * letters and shutdown. Commands are written straight into a real database in a temporary folder,
 * a fake transport plays the backend, and flush() runs the sending loop. Time comes from a clock
 * and timers that the tests move by hand, so delays of minutes take no waiting. After a run the
 * tests compare the ids sent, the rows left in the database and the timer that was set. Log lines
 * the outbox writes have to be announced before the call that causes them.
 */
#include "core/database/app_database.h"
#include "await_task.h"
#include "fake_memo_command_transport.h"
#include "fake_timer_factory.h"
#include "features/memos/data/memo_outbox.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace orsel;
using orsel::test::awaitTask;
using orsel::test::FakeMemoCommandTransport;
using orsel::test::FakeTimerFactory;
using namespace std::chrono_literals;

namespace {

// Each outbox in these tests is built for the first space. The second one holds a command that
// must stay untouched.
const QString kSpace = QStringLiteral("space-1");
const QString kOtherSpace = QStringLiteral("space-2");
// A whole second, so that the database's second precision keeps next attempt times exact.
const DateTime kNow = DateTime::utc(2026, 3, 7, 9, 0, 0);

// Makes the failure a backend refusal raises. The flag decides the path: a permanent refusal ends
// in dead letters, any other is tried again. The message is built from the code, so a test can
// tell which text must be stored.
std::exception_ptr refusal(const QString& code, bool permanent)
{
    return std::make_exception_ptr(MemoCommandFailure(code, QStringLiteral("거부됨 ") + code, permanent));
}

}  // namespace

class TestMemoOutbox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void sendsOldestCommandOfEachMemoInQueueOrder();
    void transientFailureHoldsOnlyItsMemo();
    void retryDelaysAndPause_data();
    void retryDelaysAndPause();
    void retryDelayBounds_data();
    void retryDelayBounds();
    void noRetryBeforeItsDelay_data();
    void noRetryBeforeItsDelay();
    void nextAttemptFurtherAheadThanAnyDelayIsDue_data();
    void nextAttemptFurtherAheadThanAnyDelayIsDue();
    void timersNeverFireBeforeTheirDelay_data();
    void timersNeverFireBeforeTheirDelay();
    void pausedHeadsSetNoTimer();
    void permanentFailureDeadLettersTheMemosTail();
    void otherErrorsRetryAsTransportErrors();
    void flushDuringTheLastReadIsNotLost();
    void changeQueuedWhileItsMemoIsSentKeepsThatMemoPending();
    void secondFlushWhileRunningSendsNothingTwice();
    void disposeStopsAfterTheCommandInHand();
    void resumeSendsPausedCommandsAgain();
    void pausedCommandsResumeWhenTheBackendAnswersAgain_data();
    void pausedCommandsResumeWhenTheBackendAnswersAgain();
    void pausedCommandsAreTriedAgainAfterTheLongestDelay();
    void queueErrorReachesTheCaller();

private:
    void addCommand(const QString& id, const QString& memoId, const QString& status = QStringLiteral("pending"),
                    std::int64_t attempts = 0, std::optional<DateTime> nextAttemptAt = std::nullopt,
                    const QString& spaceId = kSpace);
    void addMemo(const QString& id);
    [[nodiscard]] std::unique_ptr<MemoOutbox> makeOutbox(MemoOutboxOptions options = {});
    [[nodiscard]] OutboxCommand command(const QString& id);
    [[nodiscard]] QStringList queuedIds(const QString& spaceId = kSpace);
    [[nodiscard]] QString syncState(const QString& memoId);

    // The database file lies inside this folder, so the folder has to outlive the open database.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AppDatabase> m_database;
    std::shared_ptr<FakeMemoCommandTransport> m_transport;
    // The outbox reads this through the clock that makeOutbox() installs, so a plain assignment
    // moves the time for an outbox that already exists.
    DateTime m_now = kNow;
    // Not rebuilt by init() and not advanced by the tests that use it. Tests that let timers fire
    // make a local factory, whose clock then drives the outbox as well.
    FakeTimerFactory m_timers{kNow};
    // Raised by the callback that makeOutbox() passes on, once per call and not once per command.
    int m_deadLetters = 0;
};

void TestMemoOutbox::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_database = AppDatabase::atPath(m_dir->filePath(QStringLiteral("outbox.sqlite")));
    m_transport = std::make_shared<FakeMemoCommandTransport>();
    m_now = kNow;
    m_deadLetters = 0;
}

// The order matters: the database is closed first, and the folder with its file is deleted last.
// The outboxes are local to the test functions and are gone by now.
void TestMemoOutbox::cleanup()
{
    awaitTask(m_database->close());
    m_database.reset();
    m_transport.reset();
    m_dir.reset();
}

// Writes the row directly, which lets a test begin in the middle of a story, such as paused after
// eight attempts. All rows share one creation time, so the expected queue order rests on the order
// of insertion.
void TestMemoOutbox::addCommand(const QString& id, const QString& memoId, const QString& status, std::int64_t attempts,
                                std::optional<DateTime> nextAttemptAt, const QString& spaceId)
{
    OutboxCommandsCompanion row;
    row.id = id;
    row.spaceId = spaceId;
    row.memoId = memoId;
    row.commandType = QStringLiteral("update");
    row.payloadJson = QStringLiteral("{\"content\":\"메모 😀\"}");
    row.createdAt = kNow;
    row.status = status;
    row.attemptCount = attempts;
    row.nextAttemptAt = nextAttemptAt;
    awaitTask(m_database->outboxCommands().insert(*m_database, row));
}

// The memo starts as "pending", so a later "synced" or "failed" can only come from the outbox.
void TestMemoOutbox::addMemo(const QString& id)
{
    LocalMemosCompanion row;
    row.id = id;
    row.spaceId = kSpace;
    row.authorId = QStringLiteral("author");
    row.content = QStringLiteral("메모");
    row.createdAt = kNow;
    row.syncState = QStringLiteral("pending");
    awaitTask(m_database->localMemos().insert(*m_database, row));
}

// Fills in only what the caller left open. A draw of 0.5 is the middle of the random range and
// gives the plain steps, for example exactly 1000 ms after a first failure.
std::unique_ptr<MemoOutbox> TestMemoOutbox::makeOutbox(MemoOutboxOptions options)
{
    if (!options.clock)
        options.clock = [this] { return m_now; };
    if (!options.timers)
        options.timers = &m_timers;
    if (!options.random)
        options.random = [] { return 0.5; };
    return std::make_unique<MemoOutbox>(
        *m_database, [this] { ++m_deadLetters; }, kSpace, m_transport, std::move(options));
}

OutboxCommand TestMemoOutbox::command(const QString& id)
{
    return awaitTask(m_database->outboxCommands().single(*m_database, SqlFilter::equals("id", id)));
}

QStringList TestMemoOutbox::queuedIds(const QString& spaceId)
{
    QStringList ids;
    for (const OutboxCommand& row : awaitTask(m_database->pendingCommands(spaceId)))
        ids << row.id;
    return ids;
}

QString TestMemoOutbox::syncState(const QString& memoId)
{
    return awaitTask(m_database->localMemos().single(*m_database, SqlFilter::equals("id", memoId))).syncState;
}

// Per memo, only the oldest command may go out, and a later one waits for it. A2 is queued after
// B1 and is sent third; X1 belongs to the other space and stays.
void TestMemoOutbox::sendsOldestCommandOfEachMemoInQueueOrder()
{
    addMemo(QStringLiteral("A"));
    addMemo(QStringLiteral("B"));
    addCommand(QStringLiteral("A1"), QStringLiteral("A"));
    addCommand(QStringLiteral("B1"), QStringLiteral("B"));
    addCommand(QStringLiteral("A2"), QStringLiteral("A"));
    addCommand(QStringLiteral("X1"), QStringLiteral("X"), QStringLiteral("pending"), 0, std::nullopt, kOtherSpace);
    QStringList queuedWhenSending;
    m_transport->onSend = [&](const OutboxCommand&) { queuedWhenSending << queuedIds().join(QLatin1Char(',')); };
    auto outbox = makeOutbox();

    awaitTask(outbox->flush());

    QCOMPARE(m_transport->sentIds(), (QStringList{"A1", "B1", "A2"}));
    QCOMPARE(queuedIds(), QStringList());
    QCOMPARE(queuedIds(kOtherSpace), QStringList{"X1"});
    QCOMPARE(syncState(QStringLiteral("A")), QStringLiteral("synced"));
    QCOMPARE(syncState(QStringLiteral("B")), QStringLiteral("synced"));
    QVERIFY(!outbox->isFlushing());
    // An empty queue leaves nothing to wait for, so no timer may remain set.
    QVERIFY(!outbox->scheduledDelay());
}

// A1 fails for now, so A2 must not overtake it: both change the same memo. B1 belongs to another
// memo and goes out in the same run.
void TestMemoOutbox::transientFailureHoldsOnlyItsMemo()
{
    addCommand(QStringLiteral("A1"), QStringLiteral("A"));
    addCommand(QStringLiteral("B1"), QStringLiteral("B"));
    addCommand(QStringLiteral("A2"), QStringLiteral("A"));
    m_transport->failNext(QStringLiteral("A1"), refusal(QStringLiteral("08006"), false));
    auto outbox = makeOutbox();

    awaitTask(outbox->flush());

    QCOMPARE(m_transport->sentIds(), (QStringList{"A1", "B1"}));
    const OutboxCommand a1 = command(QStringLiteral("A1"));
    QCOMPARE(a1.status, QStringLiteral("pending"));
    QCOMPARE(a1.attemptCount, 1);
    QCOMPARE(a1.totalAttemptCount, 1);
    QCOMPARE(a1.lastErrorCode, std::optional<QString>(QStringLiteral("08006")));
    QCOMPARE(a1.lastErrorMessage, std::optional<QString>(QStringLiteral("거부됨 08006")));
    // One failure and a draw of 0.5 give one second, both in the stored time and in the timer.
    QCOMPARE(a1.nextAttemptAt->toUtc(), kNow.addSeconds(1));
    QCOMPARE(outbox->scheduledDelay(), std::optional(1000ms));

    // Moves the clock exactly to the stored time, which already counts as due. The shared timers
    // do not fire by themselves, so flush() is called by hand.
    m_now = kNow.addSeconds(1);
    awaitTask(outbox->flush());
    QCOMPARE(m_transport->sentIds(), (QStringList{"A1", "B1", "A1", "A2"}));
    QCOMPARE(queuedIds(), QStringList());
}

void TestMemoOutbox::retryDelaysAndPause_data()
{
    QTest::addColumn<int>("attemptsBefore");
    QTest::addColumn<QString>("status");
    QTest::addColumn<qint64>("delaySeconds");

    // The delay grows from 1 to 5, 30, 120 and 300 seconds and then stays there. The eighth
    // failure in a row sets no further time but pauses the command, which -1 stands for in this
    // table.
    QTest::newRow("first failure") << 0 << "pending" << qint64(1);
    QTest::newRow("second") << 1 << "pending" << qint64(5);
    QTest::newRow("third") << 2 << "pending" << qint64(30);
    QTest::newRow("fourth") << 3 << "pending" << qint64(120);
    QTest::newRow("fifth") << 4 << "pending" << qint64(300);
    QTest::newRow("seventh still retries") << 6 << "pending" << qint64(300);
    QTest::newRow("eighth pauses") << 7 << "paused" << qint64(-1);
}

void TestMemoOutbox::retryDelaysAndPause()
{
    QFETCH(int, attemptsBefore);
    QFETCH(QString, status);
    QFETCH(qint64, delaySeconds);
    addCommand(QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral("pending"), attemptsBefore);
    m_transport->failNext(QStringLiteral("A1"), refusal(QStringLiteral("PGRST301"), false));
    // Announced only for the pausing row. Qt Test fails a test whose announced message never
    // comes, so this also checks that the line is written.
    if (delaySeconds < 0)
        QTest::ignoreMessage(QtDebugMsg, "Memo sync paused after 8 failures: command=A1, memo=A");
    auto outbox = makeOutbox();

    awaitTask(outbox->flush());

    const OutboxCommand a1 = command(QStringLiteral("A1"));
    QCOMPARE(a1.status, status);
    QCOMPARE(a1.attemptCount, attemptsBefore + 1);
    if (delaySeconds < 0) {
        // A paused command has neither a stored next attempt nor a timer for it.
        QVERIFY(!a1.nextAttemptAt);
        QVERIFY(!outbox->scheduledDelay());
    } else {
        QCOMPARE(a1.nextAttemptAt->toUtc(), kNow.addSeconds(delaySeconds));
        QCOMPARE(outbox->scheduledDelay(), std::optional(std::chrono::milliseconds(delaySeconds * 1000)));
    }
    // One flush makes one attempt; the failed command is not sent again in the same run.
    QCOMPARE(m_transport->sentIds(), QStringList{"A1"});
}

void TestMemoOutbox::retryDelayBounds_data()
{
    QTest::addColumn<int>("attempt");
    QTest::addColumn<qint64>("lowest");
    QTest::addColumn<qint64>("highest");

    // Each step may vary by a fifth either way. The second step of 5000 ms runs from 4000 to 6000.
    QTest::newRow("1") << 1 << qint64(800) << qint64(1200);
    QTest::newRow("2") << 2 << qint64(4000) << qint64(6000);
    QTest::newRow("3") << 3 << qint64(24000) << qint64(36000);
    QTest::newRow("4") << 4 << qint64(96000) << qint64(144000);
    QTest::newRow("5") << 5 << qint64(240000) << qint64(360000);
    // Attempts past the fifth use the last step again instead of running off the end of the list.
    QTest::newRow("9 stays at the last step") << 9 << qint64(240000) << qint64(360000);
}

void TestMemoOutbox::retryDelayBounds()
{
    QFETCH(int, attempt);
    QFETCH(qint64, lowest);
    QFETCH(qint64, highest);

    // Draws run from 0 up to but not including 1, so the largest possible one is the number just
    // below 1. It must still round to the upper bound, and 0.5 must hit the middle: (800 + 1200) /
    // 2 = 1000.
    QCOMPARE(MemoOutbox::retryDelayFor(attempt, 0.0).count(), lowest);
    QCOMPARE(MemoOutbox::retryDelayFor(attempt, std::nextafter(1.0, 0.0)).count(), highest);
    QCOMPARE(MemoOutbox::retryDelayFor(attempt, 0.5).count(), (lowest + highest) / 2);
}

void TestMemoOutbox::noRetryBeforeItsDelay_data()
{
    QTest::addColumn<int>("intoSecondMs");
    QTest::addColumn<double>("draw");
    QTest::addColumn<int>("answerTakesMs");
    QTest::addColumn<int>("attempt");

    // The database keeps whole seconds; a draw of 0 gives the shortest first delay (800 ms), 0.5
    // one second, a draw just below 1 the longest (1200 ms).
    QTest::newRow("on a whole second, shortest delay") << 0 << 0.0 << 0 << 1;
    QTest::newRow("100 ms into a second, shortest delay") << 100 << 0.0 << 0 << 1;
    QTest::newRow("500 ms into a second") << 500 << 0.5 << 0 << 1;
    QTest::newRow("950 ms into a second") << 950 << 0.5 << 0 << 1;
    QTest::newRow("999 ms into a second, longest delay") << 999 << std::nextafter(1.0, 0.0) << 0 << 1;
    QTest::newRow("a refusal that took 700 ms to come") << 500 << 0.5 << 700 << 1;
    // Stored rounded up, the longest delay of all lies more than 360 s ahead, yet it was chosen.
    QTest::newRow("999 ms into a second, longest delay of all") << 999 << std::nextafter(1.0, 0.0) << 0 << 5;
}

// Guards the rounding of stored times. Cutting off the fraction would send too early: at 950 ms
// into a second, a delay of 1000 ms ends at 1.950 s, and a stored 1 s would be due after only 50
// ms.
void TestMemoOutbox::noRetryBeforeItsDelay()
{
    QFETCH(int, intoSecondMs);
    QFETCH(double, draw);
    QFETCH(int, answerTakesMs);
    QFETCH(int, attempt);
    // Starts the clock inside a second, at the offset given by the row.
    FakeTimerFactory timers(kNow.addMicroseconds(std::int64_t(intoSecondMs) * 1000));
    MemoOutboxOptions options;
    options.timers = &timers;
    // Timers and clock come from the same factory, so when a timer fires, the outbox also reads
    // the matching time.
    options.clock = timers.clock();
    options.random = [draw] { return draw; };
    // The same draw goes into this call and into the outbox, so both arrive at the same delay.
    const std::chrono::milliseconds delay = MemoOutbox::retryDelayFor(attempt, draw);
    // One attempt fewer is stored, because the failure in this run counts as the next one.
    addCommand(QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral("pending"), attempt - 1);
    m_transport->failNext(QStringLiteral("A1"), refusal(QStringLiteral("503"), false));
    QList<DateTime> sentAt;
    m_transport->onSend = [&](const OutboxCommand&) {
        sentAt << timers.now();
        // Only the first answer takes time. The clock moves on while the command is in flight,
        // which puts the refusal later than the send.
        if (sentAt.size() == 1)
            timers.advance(std::chrono::milliseconds(answerTakesMs));
    };
    auto outbox = makeOutbox(std::move(options));

    awaitTask(outbox->flush());
    // Each timer fires at its moment on the driven clock, until the command went out again.
    while (sentAt.size() < 2 && timers.fireNextOneShot())
        QTRY_VERIFY(!outbox->isFlushing());

    QCOMPARE(sentAt.size(), 2);
    // The delay counts from the refusal, not from the send. In the 700 ms row the two lie that far
    // apart.
    const DateTime failedAt = sentAt.first().addMicroseconds(std::int64_t(answerTakesMs) * 1000);
    const std::int64_t waitedMicros = sentAt.last().differenceInMicroseconds(failedAt);
    QVERIFY2(waitedMicros >= delay.count() * 1000,
             qPrintable(QStringLiteral("retried after %1 us of a %2 ms delay").arg(waitedMicros).arg(delay.count())));
    // The rounding to whole seconds adds less than a second.
    QVERIFY(waitedMicros < (delay.count() + 1000) * 1000);
    QTRY_COMPARE(queuedIds(), QStringList());
}

// When the clock is set back, a stored time can suddenly lie a day ahead and would hold its memo
// that long. A time that no delay could have produced is therefore treated as due.
void TestMemoOutbox::nextAttemptFurtherAheadThanAnyDelayIsDue_data()
{
    QTest::addColumn<qint64>("aheadSeconds");
    QTest::addColumn<bool>("resume");
    QTest::addColumn<bool>("due");

    // The longest delay is 360 s; stored rounded up to the second, a next attempt of it may lie
    // up to 361 s ahead.
    QTest::newRow("a day ahead: the clock went back") << qint64(86400) << false << true;
    QTest::newRow("a day ahead, on resume") << qint64(86400) << true << true;
    // The test's clock stands on a whole second, so 362 s cannot come from a delay of at most 360
    // s, while 361 s is still allowed.
    QTest::newRow("just past the longest delay") << qint64(362) << false << true;
    QTest::newRow("the longest delay, rounded up") << qint64(361) << false << false;
    QTest::newRow("the longest delay, rounded up, on resume") << qint64(361) << true << false;
    QTest::newRow("a short wait") << qint64(30) << false << false;
}

void TestMemoOutbox::nextAttemptFurtherAheadThanAnyDelayIsDue()
{
    QFETCH(qint64, aheadSeconds);
    QFETCH(bool, resume);
    QFETCH(bool, due);
    addCommand(QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral("pending"), 5, kNow.addSeconds(aheadSeconds));
    // A later change of the same memo waits behind its first command.
    addCommand(QStringLiteral("A2"), QStringLiteral("A"));
    if (due)
        QTest::ignoreMessage(QtDebugMsg, "Memo sync sends a command now whose next attempt lies further ahead than "
                                         "any retry delay (the clock went back): command=A1");
    auto outbox = makeOutbox();

    // Both ways into the loop must judge the stored time alike, so resume() does not send a
    // command that is still waiting properly.
    awaitTask(resume ? outbox->resume() : outbox->flush());
    QTRY_VERIFY(!outbox->isFlushing());

    if (due) {
        // Once A1 has gone out, A2 is free and follows in the same run.
        QCOMPARE(m_transport->sentIds(), (QStringList{"A1", "A2"}));
        QVERIFY(!outbox->scheduledDelay());
    } else {
        QCOMPARE(m_transport->sentIds(), QStringList());
        // The timer is set for the whole remaining wait, here up to 361000 ms.
        QCOMPARE(outbox->scheduledDelay(), std::optional(std::chrono::milliseconds(aheadSeconds * 1000)));
    }
}

void TestMemoOutbox::timersNeverFireBeforeTheirDelay_data()
{
    QTest::addColumn<int>("attemptsBefore");
    QTest::addColumn<qint64>("delayMs");

    // Three earlier failures make this the fourth, with 120 s. Seven make it the eighth, which
    // pauses the command and sets the timer that ends the pause after 300 s.
    QTest::newRow("the next attempt after a failure") << 3 << qint64(120000);
    QTest::newRow("the own retry of a pause") << 7 << qint64(300000);
}

void TestMemoOutbox::timersNeverFireBeforeTheirDelay()
{
    QFETCH(int, attemptsBefore);
    QFETCH(qint64, delayMs);
    // The platform's default timers may fire this much before their delay.
    FakeTimerFactory timers(kNow);
    // With a share of 0.05, a coarse timer of 120 s could fire 6 s early. The check one
    // millisecond before the end only holds for timers that are not of that kind.
    timers.coarseEarliness = 0.05;
    MemoOutboxOptions options;
    options.timers = &timers;
    options.clock = timers.clock();
    addCommand(QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral("pending"), attemptsBefore);
    m_transport->failNext(QStringLiteral("A1"), refusal(QStringLiteral("503"), false));
    // Only the pausing row writes these two lines: the first on the failure, the second when its
    // timer ends the pause.
    if (attemptsBefore + 1 == MemoOutbox::kPauseAfterAttempts) {
        QTest::ignoreMessage(QtDebugMsg, "Memo sync paused after 8 failures: command=A1, memo=A");
        QTest::ignoreMessage(QtDebugMsg, "Memo sync resumes paused commands: the longest retry delay passed");
    }
    auto outbox = makeOutbox(std::move(options));

    awaitTask(outbox->flush());
    // Exactly one timer may be waiting, with the full delay.
    QCOMPARE(timers.pendingOneShotDelays(), std::vector{std::chrono::milliseconds(delayMs)});

    // The call gives the number of timers that fired: none up to the last millisecond, then one.
    QCOMPARE(timers.advance(std::chrono::milliseconds(delayMs - 1)), 0);
    QCOMPARE(m_transport->sentIds(), QStringList{"A1"});
    QCOMPARE(timers.advance(1ms), 1);
    QTRY_COMPARE(m_transport->sentIds(), (QStringList{"A1", "A1"}));
    QTRY_COMPARE(queuedIds(), QStringList());
}

// A paused command at the head keeps its memo's later commands back. Neither of them has a time to
// wait for, so no timer is set, and A2 must not be sent past A1.
void TestMemoOutbox::pausedHeadsSetNoTimer()
{
    addCommand(QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral("paused"), 8);
    addCommand(QStringLiteral("A2"), QStringLiteral("A"));
    auto outbox = makeOutbox();

    awaitTask(outbox->flush());
    QCOMPARE(m_transport->sentIds(), QStringList());
    QVERIFY(!outbox->scheduledDelay());

    // A waiting head of another memo still sets the timer, to its own time.
    addCommand(QStringLiteral("B1"), QStringLiteral("B"), QStringLiteral("pending"), 2, kNow.addSeconds(30));
    awaitTask(outbox->flush());
    QCOMPARE(m_transport->sentIds(), QStringList());
    QCOMPARE(outbox->scheduledDelay(), std::optional(30000ms));
}

// A2 builds on the refused A1, so both become dead letters, while B1 of the other memo is sent as
// usual.
void TestMemoOutbox::permanentFailureDeadLettersTheMemosTail()
{
    addMemo(QStringLiteral("A"));
    addMemo(QStringLiteral("B"));
    addCommand(QStringLiteral("A1"), QStringLiteral("A"));
    addCommand(QStringLiteral("B1"), QStringLiteral("B"));
    addCommand(QStringLiteral("A2"), QStringLiteral("A"));
    m_transport->failNext(QStringLiteral("A1"), refusal(QStringLiteral("23505"), true));
    QTest::ignoreMessage(QtDebugMsg, "Memo sync permanently failed: command=A1, memo=A, code=23505");
    auto outbox = makeOutbox();

    awaitTask(outbox->flush());

    QCOMPARE(m_transport->sentIds(), (QStringList{"A1", "B1"}));
    // Two commands were given up but the callback ran once, for the refusal as a whole.
    QCOMPARE(m_deadLetters, 1);
    const OutboxCommand a1 = command(QStringLiteral("A1"));
    const OutboxCommand a2 = command(QStringLiteral("A2"));
    QCOMPARE(a1.status, QStringLiteral("dead_letter"));
    QCOMPARE(a1.lastErrorCode, std::optional<QString>(QStringLiteral("23505")));
    QCOMPARE(a1.failedAt->toUtc(), kNow);
    QCOMPARE(a2.status, QStringLiteral("dead_letter"));
    // Tells apart the command that was refused and the one that only fell with it.
    QCOMPARE(a2.blockedByCommandId, std::optional<QString>(QStringLiteral("A1")));
    QCOMPARE(syncState(QStringLiteral("A")), QStringLiteral("failed"));
    QCOMPARE(syncState(QStringLiteral("B")), QStringLiteral("synced"));
    QCOMPARE(awaitTask(m_database->deadLetterCount(kSpace)), 2);

    // Dead letters are never sent again.
    awaitTask(outbox->flush());
    QCOMPARE(m_transport->sentIds().size(), 2);
}

// An exception of a foreign type says nothing about whether a retry could help, so it is treated
// as passing: the command stays pending under a code of its own and is not given up.
void TestMemoOutbox::otherErrorsRetryAsTransportErrors()
{
    addCommand(QStringLiteral("A1"), QStringLiteral("A"));
    m_transport->failNext(QStringLiteral("A1"), std::make_exception_ptr(std::runtime_error("연결이 끊겼습니다 🔌")));
    // The anchors make sure that the line holds the exception's text unchanged and nothing more.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^Memo sync transport failed: 연결이 끊겼습니다 🔌$")));
    auto outbox = makeOutbox();

    awaitTask(outbox->flush());

    const OutboxCommand a1 = command(QStringLiteral("A1"));
    QCOMPARE(a1.status, QStringLiteral("pending"));
    QCOMPARE(a1.lastErrorCode, std::optional<QString>(QStringLiteral("transport_error")));
    QCOMPARE(a1.lastErrorMessage, std::optional<QString>(QStringLiteral("연결이 끊겼습니다 🔌")));
    QCOMPARE(m_deadLetters, 0);
}

// A flush() that arrives during a run may not simply be dropped: the run's last read may be older
// than the command it was called for.
void TestMemoOutbox::flushDuringTheLastReadIsNotLost()
{
    auto outbox = makeOutbox();
    // The loop's read of the (empty) queue is issued first; the insert and a second flush come
    // while it is under way. The database keeps the order, so the read sees no command.
    auto running = outbox->flush();
    QVERIFY(outbox->isFlushing());
    OutboxCommandsCompanion row;
    row.id = QStringLiteral("A1");
    row.spaceId = kSpace;
    row.memoId = QStringLiteral("A");
    row.commandType = QStringLiteral("seen");
    row.payloadJson = QStringLiteral("{}");
    row.createdAt = kNow;
    // Started but not awaited, so the insert is queued behind the read already under way.
    auto inserting = m_database->outboxCommands().insert(*m_database, row);
    // Returns although the first run is still going. It must leave word for that run to read the
    // queue once more.
    awaitTask(outbox->flush());

    awaitTask(std::move(running));
    awaitTask(std::move(inserting));
    // A1 was sent without a third flush, so the first run did read again.
    QCOMPARE(m_transport->sentIds(), QStringList{"A1"});
    QVERIFY(!outbox->isFlushing());
}

// The loop reads the queue once and looks up each memo's other commands there: a change queued
// while the memo's command is in flight must still count, or the memo would read "synced" and
// the next merge of a backend row could overwrite the change.
void TestMemoOutbox::changeQueuedWhileItsMemoIsSentKeepsThatMemoPending()
{
    addMemo(QStringLiteral("A"));
    addMemo(QStringLiteral("B"));
    addCommand(QStringLiteral("A1"), QStringLiteral("A"));
    addCommand(QStringLiteral("B1"), QStringLiteral("B"));
    addCommand(QStringLiteral("B2"), QStringLiteral("B"));
    QStringList stateWhenSent;
    // B3 comes after the loop read the queue (at A1's success), while B's last command read is sent.
    m_transport->onSend = [&](const OutboxCommand& sent) {
        // Notes the memo's state at the moment of each send, which shows what the success before
        // it had written.
        stateWhenSent << sent.id + QLatin1Char('=') + syncState(sent.memoId);
        if (sent.id == u"B2")
            addCommand(QStringLiteral("B3"), QStringLiteral("B"));
    };
    auto outbox = makeOutbox();

    awaitTask(outbox->flush());

    QCOMPARE(m_transport->sentIds(), (QStringList{"A1", "B1", "B2", "B3"}));
    // The last entry is the one that counts. Had the success of B2 marked the memo as done, it
    // would read "B3=synced".
    QCOMPARE(stateWhenSent, (QStringList{"A1=pending", "B1=pending", "B2=pending", "B3=pending"}));
    QCOMPARE(syncState(QStringLiteral("A")), QStringLiteral("synced"));
    QCOMPARE(syncState(QStringLiteral("B")), QStringLiteral("synced"));
}

void TestMemoOutbox::secondFlushWhileRunningSendsNothingTwice()
{
    addCommand(QStringLiteral("A1"), QStringLiteral("A"));
    addCommand(QStringLiteral("B1"), QStringLiteral("B"));
    auto outbox = makeOutbox();
    MemoOutbox* raw = outbox.get();
    // Calls flush() from inside a send and waits for it. If that call waited for the running loop,
    // both would wait for each other and the test would hang.
    m_transport->onSend = [raw](const OutboxCommand&) { awaitTask(raw->flush()); };

    awaitTask(outbox->flush());

    // Each command goes out once, so the inner calls did not start a second loop on the same rows.
    QCOMPARE(m_transport->sentIds(), (QStringList{"A1", "B1"}));
    QCOMPARE(queuedIds(), QStringList());
}

void TestMemoOutbox::disposeStopsAfterTheCommandInHand()
{
    addCommand(QStringLiteral("A1"), QStringLiteral("A"));
    addCommand(QStringLiteral("B1"), QStringLiteral("B"));
    auto outbox = makeOutbox();
    // Keeps the next send open until release(), so that dispose() falls into the middle of it.
    m_transport->hold();

    auto running = outbox->flush();
    // The send begins only after the queue was read, so the test waits until the command is really
    // under way.
    QTRY_COMPARE(m_transport->inFlight(), 1);
    outbox->dispose();
    m_transport->release();
    awaitTask(std::move(running));

    // The command in hand is finished and leaves the queue. B1 is neither sent nor lost and
    // remains stored.
    QCOMPARE(m_transport->sentIds(), QStringList{"A1"});
    QCOMPARE(queuedIds(), QStringList{"B1"});
    QVERIFY(!outbox->scheduledDelay());
    // Both calls must end normally after dispose() and send nothing. The short wait gives work
    // started late a chance to show itself.
    awaitTask(outbox->flush());
    awaitTask(outbox->resume());
    QTest::qWait(20);
    QCOMPARE(m_transport->sentIds(), QStringList{"A1"});
}

// A pause does not outlast a start: start() takes up paused commands again, and A2 follows once A1
// is through.
void TestMemoOutbox::resumeSendsPausedCommandsAgain()
{
    addCommand(QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral("paused"), 8);
    addCommand(QStringLiteral("A2"), QStringLiteral("A"));
    auto outbox = makeOutbox();

    awaitTask(outbox->start());

    // The sending may go on after start() has returned, so the result is polled.
    QTRY_COMPARE(m_transport->sentIds(), (QStringList{"A1", "A2"}));
    QTRY_VERIFY(!outbox->isFlushing());
    QCOMPARE(queuedIds(), QStringList());
}

void TestMemoOutbox::pausedCommandsResumeWhenTheBackendAnswersAgain_data()
{
    QTest::addColumn<bool>("laterSendSucceeds");
    // Two signs that the backend is back: a success of another command in the same run, or a call
    // from outside.
    QTest::newRow("a later command goes through") << true;
    QTest::newRow("the coordinator sees an answer") << false;
}

void TestMemoOutbox::pausedCommandsResumeWhenTheBackendAnswersAgain()
{
    QFETCH(bool, laterSendSucceeds);
    // Seven failures are stored, so the one queued below is the eighth and pauses the command.
    addCommand(QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral("pending"), 7);
    if (laterSendSucceeds)
        addCommand(QStringLiteral("B1"), QStringLiteral("B"));
    m_transport->failNext(QStringLiteral("A1"), refusal(QStringLiteral("08006"), false));
    QTest::ignoreMessage(QtDebugMsg, "Memo sync paused after 8 failures: command=A1, memo=A");
    QTest::ignoreMessage(QtDebugMsg, "Memo sync resumes paused commands: the backend answers again");
    auto outbox = makeOutbox();

    awaitTask(outbox->flush());
    if (!laterSendSucceeds) {
        QCOMPARE(command(QStringLiteral("A1")).status, QStringLiteral("paused"));
        QVERIFY(!outbox->scheduledDelay());
        // Without B1 there is no success to learn from. A1 stays paused and without a timer for
        // its next attempt until this call.
        outbox->backendAnswered();
    }

    // In the first case B1's success after the pause brings A1 back, so A1 is sent a second time
    // behind it.
    const QStringList expected = laterSendSucceeds ? QStringList{"A1", "B1", "A1"} : QStringList{"A1", "A1"};
    QTRY_COMPARE(m_transport->sentIds(), expected);
    QTRY_VERIFY(!outbox->isFlushing());
    QCOMPARE(queuedIds(), QStringList());

    // Without a new pause, later answers change nothing.
    addCommand(QStringLiteral("C1"), QStringLiteral("C"), QStringLiteral("paused"), 8);
    // C1 was paused in the database and not by this outbox since its last resume, so an answer
    // must not set it going. Otherwise each answer would wake paused commands.
    outbox->backendAnswered();
    QTest::qWait(20);
    QCOMPARE(m_transport->sentIds(), expected);
    QCOMPARE(command(QStringLiteral("C1")).status, QStringLiteral("paused"));
}

void TestMemoOutbox::pausedCommandsAreTriedAgainAfterTheLongestDelay()
{
    // The backend stays silent about being back (no other command, no stream event, no resume).
    FakeTimerFactory timers(kNow);
    MemoOutboxOptions options;
    options.timers = &timers;
    options.clock = timers.clock();
    addCommand(QStringLiteral("A1"), QStringLiteral("A"), QStringLiteral("pending"), 7);
    m_transport->failNext(QStringLiteral("A1"), refusal(QStringLiteral("503"), false));
    QTest::ignoreMessage(QtDebugMsg, "Memo sync paused after 8 failures: command=A1, memo=A");
    QTest::ignoreMessage(QtDebugMsg, "Memo sync resumes paused commands: the longest retry delay passed");
    auto outbox = makeOutbox(std::move(options));

    awaitTask(outbox->flush());
    // The pause itself is as before: no next attempt time, no next-attempt timer.
    const OutboxCommand paused = command(QStringLiteral("A1"));
    QCOMPARE(paused.status, QStringLiteral("paused"));
    QVERIFY(!paused.nextAttemptAt);
    QVERIFY(!outbox->scheduledDelay());
    // The pause has a timer of its own, apart from the one for next attempts. At a draw of 0.5 its
    // length is the last step, 300 s.
    QCOMPARE(outbox->scheduledResumeDelay(), std::optional(300000ms));

    QCOMPARE(timers.advance(299999ms), 0);
    QCOMPARE(m_transport->sentIds(), QStringList{"A1"});
    QCOMPARE(timers.advance(1ms), 1);
    QTRY_COMPARE(m_transport->sentIds(), (QStringList{"A1", "A1"}));
    QTRY_COMPARE(queuedIds(), QStringList());
    // The timer is used up, and since the retry went through, no new one was set.
    QVERIFY(!outbox->scheduledResumeDelay());

    // A resume of the app's own makes the timer of a pause before it needless.
    addCommand(QStringLiteral("B1"), QStringLiteral("B"), QStringLiteral("pending"), 7);
    m_transport->failNext(QStringLiteral("B1"), refusal(QStringLiteral("503"), false));
    QTest::ignoreMessage(QtDebugMsg, "Memo sync paused after 8 failures: command=B1, memo=B");
    awaitTask(outbox->flush());
    QVERIFY(outbox->scheduledResumeDelay());
    // Resuming sends B1 at once and must also drop the waiting timer, which would otherwise resume
    // a second time for a pause that is over.
    awaitTask(outbox->resume());
    QVERIFY(!outbox->scheduledResumeDelay());
    QTRY_COMPARE(queuedIds(), QStringList());
}

// A failure of the database is not a failed send: it is not turned into a retry but thrown to
// whoever called flush().
void TestMemoOutbox::queueErrorReachesTheCaller()
{
    auto outbox = makeOutbox();
    awaitTask(m_database->close());

    QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(outbox->flush()));
    // The running mark must be cleared on this way out too. If it stayed set, later flushes would
    // take a run for granted that no longer exists.
    QVERIFY(!outbox->isFlushing());
}

// The outbox needs an event loop for its coroutines but no windows, so the application object
// without a GUI will do.
QTEST_GUILESS_MAIN(TestMemoOutbox)
#include "tst_memo_outbox.moc"
