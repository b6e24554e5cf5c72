#include "account_procedures.h"
#include "core/backend/backend_errors.h"
#include "core/backend/backend_test_fixture.h"
#include "in_memory_secret_store.h"
#include "core/platform/qt_timer_factory.h"
#include "fake_timer_factory.h"
#include "features/memos/data/supabase_memo_command_transport.h"
#include "memo_sync_engine.h"
#include "patient_try.h"
#include "memo_procedures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace orsel;
using namespace orsel::test;
using namespace std::chrono_literals;

namespace {

const QString kSpace = QStringLiteral("space-e2e");
const QString kExecuteRoute = QStringLiteral("/rest/v1/rpc/execute_memo_command");

// One member's program: own login, own database, own sync engine.
struct Member : MemoSyncEngine {
    QString name;
    QString userId;
    QString folder;
    std::unique_ptr<BackendClient> client;
    QList<int> reopenAttempts;
    std::function<std::chrono::milliseconds(int)> reopenDelay = [](int) { return 20ms; };
    // The sender's wait after a failure; empty for its own jittered schedule.
    std::function<std::chrono::milliseconds(int)> sendRetryDelay = [](int) { return 1ms; };
    // The sender's wait after a pause before it tries again on its own; empty for its own.
    std::function<std::chrono::milliseconds()> pausedRetryDelay;
    QtTimerFactory realTimers;
    // The sync engine's timers and clock: real ones unless a test drives them.
    TimerFactory* timers = &realTimers;
    Clock clock = systemUtcClock();

    // Opens (or reopens, after a "kill") the database and starts syncing.
    void startProgram()
    {
        Setup setup{folder,
                    name,
                    kSpace,
                    userId,
                    client.get(),
                    MemoPhotoFolders{folder + QStringLiteral("/staging"), folder + QStringLiteral("/cache")},
                    {}};
        setup.options.timers = timers;
        setup.options.clock = clock;
        setup.options.realtimeRetryDelay = [this](int attempt) {
            reopenAttempts << attempt;
            return reopenDelay(attempt);
        };
        setup.options.outbox.retryDelay = sendRetryDelay;
        setup.options.outbox.pausedRetryDelay = pausedRetryDelay;
        open(std::move(setup));
    }

    // Ends the program without flushing, as a kill would; the queue stays in the file.
    void killProgram() { close(); }

    // Starts the program again with its sync engine on a driven clock and the real schedules of
    // the sender and of the streams' re-opens. The wall clock is the driven one unless given.
    void restartOnDrivenClock(FakeTimerFactory& driven, Clock wallClock = {})
    {
        killProgram();
        timers = &driven;
        clock = wallClock ? std::move(wallClock) : driven.clock();
        reopenDelay = MemoSyncCoordinator::defaultRealtimeRetryDelay;
        sendRetryDelay = {};
        startProgram();
    }

    QCoro::Task<> create(const QString& content, QList<MemoAttachmentDraft> photos = {})
    {
        LocalMemoCreation creation;
        creation.attachments = std::move(photos);
        creation.authorId = userId;
        creation.content = content;
        creation.createdAt = DateTime::nowUtc();
        creation.spaceId = kSpace;
        co_await local->createMemo(creation);
    }

    [[nodiscard]] QStringList contents()
    {
        QStringList texts;
        for (const LocalMemo& memo : awaitTask(database->localMemos().select(*database)))
            texts << memo.content;
        texts.sort();
        return texts;
    }

    QCoro::Task<> complete(const QString& memoId)
    {
        LocalDoneMark done;
        done.doneAt = DateTime::nowUtc();
        done.memoId = memoId;
        done.spaceId = kSpace;
        done.userId = userId;
        co_await local->markDone(done);
    }

    // Every cached photo file's bytes.
    [[nodiscard]] QList<QByteArray> cachedPhotos() const
    {
        QList<QByteArray> photos;
        QDirIterator files(fileCache->userFolder(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.fileName().endsWith(QLatin1String(".part")) && file.open(QIODevice::ReadOnly))
                photos << file.readAll();
        }
        return photos;
    }

    [[nodiscard]] std::vector<OutboxCommand> queue() { return awaitTask(database->outboxCommands().select(*database)); }
    // The status of the oldest queued command; empty when the queue is.
    [[nodiscard]] QString headStatus()
    {
        const std::vector<OutboxCommand> queued = queue();
        return queued.empty() ? QString() : queued.front().status;
    }
};

}  // namespace

class TestMemoSyncEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void memoReachesTheOtherMemberThroughTheStream();
    void memoArrivesThroughCatchUpOnResumeWhileTheStreamIsDown();
    void queuedCommandsAreDeliveredInOrderAfterARestart();
    void eightTransientFailuresPauseUntilResume_data();
    void eightTransientFailuresPauseUntilResume();
    void pausedCommandsGoOutWhenTheBackendIsBack_data();
    void pausedCommandsGoOutWhenTheBackendIsBack();
    void retryOfAClockSetBackIsNotHeld_data();
    void retryOfAClockSetBackIsNotHeld();
    void permanentFailureDeadLettersOnlyThatMemo();
    void droppedStreamsReopenOnTheScheduleWithACatchUpEach();
    void photosAreUploadedAndDownloadedIntoTheOtherCache();
    void catchUpOfManyRowsInOneSecondEnds();
    void backendRefusesNonMembersAndIgnoresRepeats();

private:
    void addMember(Member& member, const QString& name);
    [[nodiscard]] QStringList executedTypes() const;

    std::unique_ptr<BackendTestFixture> m_fixture;
    std::unique_ptr<AccountContract> m_accounts;
    std::unique_ptr<MemoContract> m_memos;
    Member m_alice;
    Member m_bora;
};

void TestMemoSyncEndToEnd::init()
{
    m_fixture = std::make_unique<BackendTestFixture>();
    m_accounts = std::make_unique<AccountContract>(m_fixture->backend);
    m_memos = std::make_unique<MemoContract>(m_fixture->backend);
    addMember(m_alice, QStringLiteral("alice"));
    addMember(m_bora, QStringLiteral("bora"));
}

void TestMemoSyncEndToEnd::cleanup()
{
    for (Member* member : {&m_alice, &m_bora}) {
        if (member->database)
            member->killProgram();
    }
    // Requests of the stopped programs still on the wire end first, so none is cut off.
    for (Member* member : {&m_alice, &m_bora}) {
        if (member->client)
            QTRY_COMPARE_PATIENT(member->client->requestsInFlight(), 0);
    }
    for (Member* member : {&m_alice, &m_bora}) {
        member->client.reset();
        member->reopenAttempts.clear();
        member->reopenDelay = [](int) { return 20ms; };
        member->sendRetryDelay = [](int) { return 1ms; };
        member->pausedRetryDelay = {};
        member->timers = &member->realTimers;
        member->clock = systemUtcClock();
    }
    m_memos.reset();
    m_accounts.reset();
    m_fixture.reset();
}

void TestMemoSyncEndToEnd::addMember(Member& member, const QString& name)
{
    member.name = name;
    member.folder = m_fixture->folder.filePath(name);
    QDir().mkpath(member.folder);
    BackendClientOptions options = m_fixture->options();
    options.secretStore = std::make_shared<InMemorySecretStore>();
    options.sessionFolder = member.folder;
    member.client = m_fixture->makeClient(options);
    member.userId = m_fixture->signIn(*member.client, name + QStringLiteral("@example.com"));
    m_accounts->addMember(kSpace, member.userId,
                          name == QLatin1String("alice") ? QStringLiteral("owner") : QStringLiteral("member"));
    member.startProgram();
}

QStringList TestMemoSyncEndToEnd::executedTypes() const
{
    QStringList types;
    for (const LoggedRequest& request : m_fixture->backend.requests(kExecuteRoute))
        types << jsonStringOr(*parseJson(request.body), "p_command_type", {});
    return types;
}

void TestMemoSyncEndToEnd::memoReachesTheOtherMemberThroughTheStream()
{
    awaitTask(m_alice.coordinator->start());
    awaitTask(m_bora.coordinator->start());

    awaitTask(m_alice.create(QStringLiteral("우유 사오기 🥛")));
    m_alice.coordinator->flush();

    QTRY_COMPARE(m_bora.contents(), QStringList{"우유 사오기 🥛"});
    QTRY_VERIFY(m_alice.queue().empty());
    QCOMPARE(m_memos->appliedCommandCount(), 1);
    // Bora's copy came by the stream: his only catch-up ran before the memo existed.
    QCOMPARE(m_fixture->backend.requests(QStringLiteral("/rest/v1/rpc/get_memo_changes")).size(), 2);
}

void TestMemoSyncEndToEnd::memoArrivesThroughCatchUpOnResumeWhileTheStreamIsDown()
{
    m_bora.reopenDelay = [](int) { return 1h; };
    awaitTask(m_alice.coordinator->start());
    awaitTask(m_bora.coordinator->start());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Supabase memo (receipt )?stream failed")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Supabase memo (receipt )?stream failed")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Supabase memo (receipt )?stream failed")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Supabase memo (receipt )?stream failed")));
    m_fixture->backend.dropWebSockets();
    QTRY_VERIFY(m_bora.coordinator->isRealtimeRetryPending());

    awaitTask(m_alice.create(QStringLiteral("회의록 정리")));
    m_alice.coordinator->flush();
    QTRY_VERIFY(m_alice.queue().empty());
    QTest::qWait(100);
    QCOMPARE(m_bora.contents(), QStringList());

    awaitTask(m_bora.coordinator->resume());
    QCOMPARE(m_bora.contents(), QStringList{"회의록 정리"});
    QVERIFY(!m_bora.coordinator->isRealtimeRetryPending());
}

void TestMemoSyncEndToEnd::queuedCommandsAreDeliveredInOrderAfterARestart()
{
    awaitTask(m_alice.create(QStringLiteral("첫 메모")));
    const QString memoId = awaitTask(m_alice.database->localMemos().select(*m_alice.database)).front().id;
    LocalItemAddition item;
    item.content = QStringLiteral("항목 하나");
    item.createdAt = DateTime::nowUtc();
    item.memoId = memoId;
    item.spaceId = kSpace;
    item.userId = m_alice.userId;
    awaitTask(m_alice.local->addMemoItem(item));
    awaitTask(m_alice.complete(memoId));
    awaitTask(m_alice.create(QStringLiteral("둘째 메모")));
    QCOMPARE(m_alice.queue().size(), size_t(4));

    m_alice.killProgram();
    QVERIFY(executedTypes().isEmpty());
    m_alice.startProgram();
    awaitTask(m_alice.coordinator->start());

    QTRY_VERIFY(m_alice.queue().empty());
    QStringList forFirstMemo;
    for (const LoggedRequest& request : m_fixture->backend.requests(kExecuteRoute)) {
        const Json params = *parseJson(request.body);
        if (jsonStringOr(params, "p_memo_id", {}) == memoId)
            forFirstMemo << jsonStringOr(params, "p_command_type", {});
    }
    QCOMPARE(forFirstMemo, (QStringList{"create", "add_item", "done"}));
    QCOMPARE(m_memos->appliedCommandCount(), 4);
    awaitTask(m_bora.coordinator->start());
    QCOMPARE(m_bora.contents(), (QStringList{"둘째 메모", "첫 메모"}));
}

void TestMemoSyncEndToEnd::eightTransientFailuresPauseUntilResume_data()
{
    QTest::addColumn<bool>("appResumes");
    QTest::newRow("the window returns to the foreground") << true;
    // The streams stay joined, so no rejoin or catch-up tells the sender that the backend is fine.
    QTest::newRow("nobody does anything") << false;
}

void TestMemoSyncEndToEnd::eightTransientFailuresPauseUntilResume()
{
    QFETCH(bool, appResumes);
    FakeTimerFactory timers;
    m_alice.restartOnDrivenClock(timers);
    awaitTask(m_alice.coordinator->start());
    const auto head = [this] { return m_alice.headStatus(); };
    const auto idle = [this] {
        return m_alice.client->requestsInFlight() == 0 && !m_alice.coordinator->outbox().isFlushing();
    };
    m_fixture->backend.failNext(kExecuteRoute, 8, 503, Json{{"code", "08006"}, {"message", "connection failure"}});
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Memo sync paused after 8 failures")));

    awaitTask(m_alice.create(QStringLiteral("재시도 메모 ⏳")));
    m_alice.coordinator->flush();
    // Each of the sender's waits fires when due, until the eighth refusal pauses the command.
    while (head() != QLatin1String("paused")) {
        QTRY_VERIFY_PATIENT(head() == QLatin1String("paused") ||
                            (idle() && m_alice.coordinator->outbox().scheduledDelay()));
        if (head() != QLatin1String("paused"))
            QVERIFY(timers.fireNextOneShot());
    }
    QTRY_VERIFY_PATIENT(idle());
    QCOMPARE(m_alice.queue().front().attemptCount, 8);
    QCOMPARE(m_alice.queue().front().lastErrorCode, std::optional<QString>(QStringLiteral("08006")));
    QCOMPARE(m_fixture->backend.requests(kExecuteRoute).size(), 8);
    QTest::qWait(50);
    QCOMPARE(m_fixture->backend.requests(kExecuteRoute).size(), 8);

    if (appResumes)
        awaitTask(m_alice.coordinator->resume());
    else
        QVERIFY(timers.fireNextOneShot());  // the sender's own late retry of the pause
    QTRY_VERIFY_PATIENT(m_alice.queue().empty());
    QCOMPARE(m_memos->appliedCommandCount(), 1);
    QCOMPARE(m_fixture->backend.requests(kExecuteRoute).size(), 9);
    QVERIFY(m_alice.reopenAttempts.isEmpty());
}

void TestMemoSyncEndToEnd::pausedCommandsGoOutWhenTheBackendIsBack_data()
{
    QTest::addColumn<bool>("streamsRejoin");
    QTest::newRow("the streams rejoin") << true;
    QTest::newRow("a later change goes through") << false;
}

void TestMemoSyncEndToEnd::pausedCommandsGoOutWhenTheBackendIsBack()
{
    QFETCH(bool, streamsRejoin);
    // Alice's sync engine runs on a driven clock with the real schedules of the sender and of the
    // streams' re-opens; the program never returns to the foreground (no resume). The sender's own
    // late retry of a pause comes after all of this here (it has a test of its own).
    FakeTimerFactory timers;
    m_alice.pausedRetryDelay = [] { return 1h; };
    m_alice.restartOnDrivenClock(timers);
    awaitTask(m_alice.coordinator->start());
    const quint16 port = m_fixture->backend.url().port();
    const auto head = [this] { return m_alice.headStatus(); };
    // Nothing of the engine is on the wire and the next timer of the sender or of the streams
    // waits (both come before the late retry of a pause). Between two steps of a recovery this
    // can hold for a moment too; firing the next timer then is harmless.
    const auto settled = [&] {
        return m_alice.client->requestsInFlight() == 0 &&
               (m_alice.coordinator->outbox().scheduledDelay() || m_alice.coordinator->isRealtimeRetryPending());
    };
    // Each look may see another state, so the wait looks once per turn (QTRY looks twice at the end).
    const auto waitFor = [](const std::function<bool()>& condition) {
        QDeadlineTimer deadline(60000);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(10);
        }
        return true;
    };

    m_fixture->backend.stop();
    awaitTask(m_alice.create(QStringLiteral("정전 중에 쓴 메모 🔌")));
    m_alice.coordinator->flush();
    // The outage outlasts the sender's seven waits: each timer fires when due until the pause.
    bool paused = false;
    while (!paused) {
        QVERIFY(waitFor([&] { return (paused = head() == QLatin1String("paused")) || settled(); }));
        if (!paused)
            QVERIFY(timers.fireNextOneShot());
    }
    QCOMPARE(m_alice.queue().front().attemptCount, 8);
    // While the backend stays away the pause holds, however long the streams keep trying.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(waitFor(settled));
        QVERIFY(timers.fireNextOneShot());
    }
    QVERIFY(waitFor(settled));
    QCOMPARE(head(), QStringLiteral("paused"));
    QCOMPARE(m_memos->appliedCommandCount(), 0);

    QVERIFY(m_fixture->backend.start(port));
    if (streamsRejoin) {
        // The streams' next re-open finds the backend again.
        QVERIFY(timers.fireNextOneShot());
    } else {
        awaitTask(m_alice.create(QStringLiteral("돌아온 뒤의 메모")));
        m_alice.coordinator->flush();
    }

    QTRY_VERIFY_PATIENT(m_alice.queue().empty());
    QCOMPARE(m_memos->appliedCommandCount(), streamsRejoin ? 1 : 2);
    QVERIFY(!m_alice.coordinator->outbox().scheduledDelay());
}

void TestMemoSyncEndToEnd::retryOfAClockSetBackIsNotHeld_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("the retry's own timer fires") << "timer";
    QTest::newRow("the memo changes again") << "change";
    QTest::newRow("the window returns to the foreground") << "resume";
    QTest::newRow("the program starts again") << "restart";
}

void TestMemoSyncEndToEnd::retryOfAClockSetBackIsNotHeld()
{
    // A computer that started with its clock a day ahead corrects it while a retry waits.
    QFETCH(QString, then);
    FakeTimerFactory timers;
    std::int64_t wallClockOffsetSeconds = 0;
    const Clock wallClock = [&] { return timers.now().addSeconds(wallClockOffsetSeconds); };
    m_alice.restartOnDrivenClock(timers, wallClock);
    awaitTask(m_alice.coordinator->start());
    const auto idle = [this] {
        return m_alice.client->requestsInFlight() == 0 && !m_alice.coordinator->outbox().isFlushing();
    };
    m_fixture->backend.failNext(kExecuteRoute, 1, 503, Json{{"code", "08006"}, {"message", "connection failure"}});
    awaitTask(m_alice.create(QStringLiteral("시계가 돌아간 날의 메모 🕰")));
    const QString memoId = awaitTask(m_alice.database->localMemos().select(*m_alice.database)).front().id;
    m_alice.coordinator->flush();
    QTRY_VERIFY_PATIENT(idle() && m_alice.coordinator->outbox().scheduledDelay());
    QCOMPARE(m_alice.queue().front().attemptCount, 1);

    wallClockOffsetSeconds = -24 * 60 * 60;
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^Memo sync sends a command now whose next attempt")));
    if (then == u"timer") {
        QVERIFY(timers.fireNextOneShot());
    } else if (then == u"change") {
        awaitTask(m_alice.complete(memoId));
        m_alice.coordinator->flush();
    } else if (then == u"resume") {
        awaitTask(m_alice.coordinator->resume());
    } else {
        m_alice.restartOnDrivenClock(timers, wallClock);
        awaitTask(m_alice.coordinator->start());
    }

    // Sent at once, nowhere near the day its stored next attempt names.
    QTRY_VERIFY_PATIENT(m_alice.queue().empty());
    QTRY_VERIFY_PATIENT(idle());
    QCOMPARE(m_memos->appliedCommandCount(), then == u"change" ? 2 : 1);
    QVERIFY(!m_alice.coordinator->outbox().scheduledDelay());
    m_alice.killProgram();
}

void TestMemoSyncEndToEnd::permanentFailureDeadLettersOnlyThatMemo()
{
    awaitTask(m_alice.create(QStringLiteral("실패할 메모")));
    const QString failingId = awaitTask(m_alice.database->localMemos().select(*m_alice.database)).front().id;
    awaitTask(m_alice.create(QStringLiteral("괜찮은 메모")));
    awaitTask(m_alice.complete(failingId));
    m_fixture->backend.failNext(kExecuteRoute, 1, 409, Json{{"code", "23505"}, {"message", "duplicate key"}});
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("^Memo sync permanently failed: command=.*code=23505$")));

    awaitTask(m_alice.coordinator->start());

    QTRY_COMPARE(m_alice.coordinator->issueCount(), 2);
    QTRY_COMPARE(m_memos->appliedCommandCount(), 1);
    QCOMPARE(executedTypes(), (QStringList{"create", "create"}));
    QTRY_COMPARE(m_alice.queue().size(), size_t(2));
    for (const OutboxCommand& command : m_alice.queue()) {
        QCOMPARE(command.memoId, failingId);
        QCOMPARE(command.status, QStringLiteral("dead_letter"));
    }
    const LocalMemo failing =
        awaitTask(m_alice.database->localMemos().single(*m_alice.database, SqlFilter::equals("id", failingId)));
    QCOMPARE(failing.syncState, QStringLiteral("failed"));
    awaitTask(m_bora.coordinator->start());
    QCOMPARE(m_bora.contents(), QStringList{"괜찮은 메모"});
}

void TestMemoSyncEndToEnd::droppedStreamsReopenOnTheScheduleWithACatchUpEach()
{
    // Bora's sync engine runs on a driven clock: the real schedule, fired by hand.
    FakeTimerFactory timers;
    m_bora.killProgram();
    m_bora.timers = &timers;
    m_bora.clock = timers.clock();
    m_bora.reopenDelay = MemoSyncCoordinator::defaultRealtimeRetryDelay;
    m_bora.startProgram();
    awaitTask(m_bora.coordinator->start());
    const auto catchUps = [this] {
        return m_fixture->backend.requests(QStringLiteral("/rest/v1/rpc/get_memo_changes")).size();
    };
    QCOMPARE(catchUps(), 1);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Supabase memo stream failed")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Supabase memo receipt stream failed")));
    for (int i = 0; i < 4; ++i) {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Supabase memo stream failed")));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Supabase memo receipt stream failed")));
    }
    // Every re-open but the last is refused: four re-opens of both streams.
    m_fixture->backend.refuseNextJoins(8);
    m_fixture->backend.dropWebSockets();

    const std::vector<std::chrono::milliseconds> schedule{1s, 5s, 30s, 120s, 300s};
    for (std::size_t attempt = 0; attempt < schedule.size(); ++attempt) {
        // Both streams of a round have ended (or been refused) before its one timer is set.
        QTRY_COMPARE_WITH_TIMEOUT(timers.pendingOneShotDelays(), std::vector{schedule[attempt]}, 30000);
        QTRY_COMPARE(catchUps(), qsizetype(attempt + 1));
        QVERIFY(timers.fireNextOneShot());
    }
    QTRY_COMPARE(catchUps(), 6);
    QCOMPARE(m_bora.reopenAttempts, (QList<int>{1, 2, 3, 4, 5}));

    // The streams work again.
    awaitTask(m_alice.create(QStringLiteral("다시 연결됨")));
    m_alice.coordinator->flush();
    QTRY_COMPARE(m_bora.contents(), QStringList{"다시 연결됨"});
    QTRY_COMPARE(m_bora.coordinator->realtimeRetryAttempt(), 0);
    QCOMPARE(catchUps(), 6);
    QVERIFY(timers.pendingOneShotDelays().empty());
}

void TestMemoSyncEndToEnd::photosAreUploadedAndDownloadedIntoTheOtherCache()
{
    awaitTask(m_alice.coordinator->start());
    awaitTask(m_bora.coordinator->start());
    // Staged where the picker stages, the one folder besides its own that the cache copies from.
    const QString staged = m_alice.fileCache->photoFolders().stagingFolder + QStringLiteral("/photo.png");
    QDir().mkpath(m_alice.fileCache->photoFolders().stagingFolder);
    QFile file(staged);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("PNG 사진 bytes");
    file.close();

    awaitTask(m_alice.create(QStringLiteral("사진 메모 📷"),
                             {MemoAttachmentDraft{staged, QStringLiteral("photo.png"), QStringLiteral("image/png")}}));
    m_alice.coordinator->flush();

    QTRY_VERIFY(m_alice.queue().empty());
    const LocalMemo sent = awaitTask(m_alice.database->localMemos().select(*m_alice.database)).front();
    const QString storagePath =
        QString::fromStdString(parseJson(sent.attachmentsJson)->at(0).value("storage_path", ""));
    QVERIFY(storagePath.startsWith(kSpace + QLatin1Char('/') + sent.id + QLatin1Char('/')));
    QCOMPARE(m_fixture->backend.object(QStringLiteral("memo-images"), storagePath),
             std::optional<QByteArray>("PNG 사진 bytes"));
    // The sender's own photo is in its cache without a download.
    QCOMPARE(m_alice.cachedPhotos(), QList<QByteArray>{"PNG 사진 bytes"});

    // The other member gets a signed address at once and the file in the background.
    QTRY_COMPARE(m_bora.contents(), QStringList{"사진 메모 📷"});
    QTRY_COMPARE(m_bora.cachedPhotos(), QList<QByteArray>{"PNG 사진 bytes"});
    const LocalMemo received = awaitTask(m_bora.database->localMemos().select(*m_bora.database)).front();
    QVERIFY(received.attachmentsJson.contains(QLatin1String("download_url")));

    // The next page finds the cached file and hands out its path instead.
    const auto rows = awaitTask(m_bora.remote->fetchMemoChanges(std::nullopt, 500, kSpace)).rows;
    QVERIFY(rows.front().attachments.front().contains("local_path"));
    QVERIFY(!rows.front().attachments.front().contains("download_url"));
}

void TestMemoSyncEndToEnd::catchUpOfManyRowsInOneSecondEnds()
{
    // 1,001 rows changed within one second: pages of 500 go by the exact cursor, so every page is new.
    // (No stream recovery may add catch-ups here, even on a busy machine.)
    m_bora.reopenDelay = [](int) { return 1h; };
    for (int i = 0; i < 1001; ++i) {
        const std::string id = QStringLiteral("m-%1").arg(i, 4, 10, QLatin1Char('0')).toStdString();
        m_fixture->backend.upsertRow(
            QStringLiteral("memos"),
            Json{{"id", id},
                 {"space_id", kSpace.toStdString()},
                 {"author_id", m_alice.userId.toStdString()},
                 {"content", "메모 " + id},
                 {"created_at", "2026-03-07T09:00:00.000Z"},
                 {"updated_at", "2026-03-07T09:00:00." + QString::number(100000 + i).toStdString() + "Z"}});
    }
    const auto pages = [this] {
        return m_fixture->backend.requests(QStringLiteral("/rest/v1/rpc/get_memo_changes")).size();
    };

    awaitTask(m_bora.coordinator->start());
    QCOMPARE(pages(), 3);
    QCOMPARE(m_bora.contents().size(), 1001);

    // The stored cursor keeps whole seconds: the next run reads that second again, and still ends.
    awaitTask(m_bora.coordinator->resume());
    QCOMPARE(pages(), 6);
    QCOMPARE(m_bora.contents().size(), 1001);
}

void TestMemoSyncEndToEnd::backendRefusesNonMembersAndIgnoresRepeats()
{
    OutboxCommand command;
    command.id = QStringLiteral("c-repeat");
    command.spaceId = kSpace;
    command.memoId = QStringLiteral("m-repeat");
    command.commandType = QStringLiteral("create");
    command.payloadJson = QStringLiteral(R"({"content":"한 번만","created_at":"2026-03-07T09:00:00.000Z"})");
    SupabaseMemoCommandTransport transport(MemoCommandBackend::forClient(*m_alice.client), *m_alice.database,
                                           *m_alice.cache);
    awaitTask(transport.send(command));
    awaitTask(transport.send(command));
    QCOMPARE(m_memos->appliedCommandCount(), 1);

    auto outsiderClient = m_fixture->makeClient();
    m_fixture->signIn(*outsiderClient, QStringLiteral("outsider@example.com"));
    SupabaseMemoCommandTransport outsider(MemoCommandBackend::forClient(*outsiderClient), *m_alice.database,
                                          *m_alice.cache);
    command.id = QStringLiteral("c-outsider");
    const auto refusal = awaitFailure<MemoCommandFailure>(outsider.send(command));
    QCOMPARE(refusal.code(), QStringLiteral("42501"));
    QVERIFY(refusal.permanent());
    awaitFailure<PostgrestError>(
        outsiderClient->rpc(QStringLiteral("get_memo_changes"), Json{{"p_space_id", kSpace.toStdString()}}));
}

QTEST_GUILESS_MAIN(TestMemoSyncEndToEnd)
#include "tst_memo_sync_end_to_end.moc"
