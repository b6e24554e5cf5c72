/*
 * Drives WindowsMemoNotificationService through a real client against a test backend, with a fake
 * toast library and a recording launcher in place of the desktop. A memo row put into the backend
 * reaches the service over its realtime channel, the service asks for the name of the space, and
 * the finished toast lands in the fake. A test calls start(), which sets up the toasts, before
 * activate(), which joins the channel for the signed-in user. A second channel, the probe, tells
 * the tests when an insert has been delivered, so that the absence of a toast can be checked as
 * well.
 */
#include "account_procedures.h"
#include "await_task.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_test_fixture.h"
#include "core/backend/backend_errors.h"
#include "core/backend/realtime_channel.h"
#include "core/backend/realtime_client.h"
#include "core/notifications/windows_memo_notification_data.h"
#include "core/notifications/windows_memo_notification_service.h"
#include "core/platform/fake_toast_library.h"
#include "core/platform/process_launcher.h"
#include "core/platform/toast_content.h"
#include "memo_procedures.h"
#include "patient_try.h"

#include <QPointer>
#include <QTest>

#include <memory>

using namespace orsel;
using namespace orsel::test;

namespace {

const QString kPassword = QStringLiteral("secret-password");
// The id of the signed-in user follows this prefix, so the topic shows whose channel was joined or
// left.
const QString kChannelTopic = QStringLiteral("realtime:windows-memo-notifications:");

// Keeps each call as one list, the program first and its arguments after it, and reports success
// without starting anything.
class RecordingProcessLauncher final : public ProcessLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override
    {
        started << (QStringList{program} + arguments);
        return true;
    }
    QList<QStringList> started;
};

}  // namespace

class TestWindowsMemoNotificationService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() before and cleanup() after each test function, and for data-driven
    // tests around each data row, so every run has its own server, client and service.
    void init();
    void cleanup();
    void announcesOtherMembersMemosOnlyWhileAway();
    void rowsThatRaiseNoToast();
    void titleIsTheSpaceName_data();
    void titleIsTheSpaceName();
    void failedLookupShowsNothingAndTheNextMemoStillComes();
    void hostileTextsCannotChangeTheToast();
    void answersAfterSignOutAreDropped();
    void deactivateLeavesTheChannelAndActivateOpensANewOne();
    void activatesAgainWhenTheRealtimeServiceIsBack_data();
    void activatesAgainWhenTheRealtimeServiceIsBack();
    void anotherUserSignedInDirectlyMovesTheChannel();
    void clickOpensTheSpaceAndRevealsTheWindow();
    void launchByToastWaitsInTheCoordinator();
    void unusableToastsLeaveTheServiceQuiet();
    void clearsAndOpensSettings();
    void disposeReleasesTheCoordinator();

private:
    void makeService();
    void startAndActivate();
    // Inserts a memo row and waits until the client has been told of it: a channel of its own,
    // which sorts after the service's channel, hears each insert after the service has.
    void insertMemo(const QString& content, const QString& authorId, Json extra = Json::object());
    [[nodiscard]] QStringList joinedTopics() const;
    [[nodiscard]] QStringList leftTopics() const;
    [[nodiscard]] ToastContent shownToast(int index) const;

    // Members are destroyed in reverse order, so the server outlives the client and the service,
    // in line with cleanup().
    std::unique_ptr<BackendTestFixture> m_server;
    std::unique_ptr<AccountContract> m_accounts;
    std::unique_ptr<MemoContract> m_memos;
    std::unique_ptr<BackendClient> m_client;
    // The service is given pointers to this object and to the launcher, so both are declared
    // before it and outlive it.
    FakeToastLibrary m_toasts;
    RecordingProcessLauncher m_launcher;
    std::optional<ProgramCommand> m_settingsCommand;
    std::unique_ptr<WindowsMemoNotificationService> m_service;
    // Becomes null by itself if the channel object is destroyed, which is why the reconnection
    // test checks it before use.
    QPointer<RealtimeChannel> m_probe;
    // The service asks for this through a callback, so a test can change it while the service
    // runs.
    bool m_foreground = false;
    int m_reveals = 0;
    // Counts the inserts heard on the probe channel; insertMemo() waits for it to rise by one.
    int m_probeHeard = 0;
    // Runs on from test to test, as init() leaves it alone, so memo ids do not repeat. The test
    // that expects "memo-2" relies on being the first to insert memos.
    int m_memoNumber = 0;
    QString m_me;
    QString m_other;
    QString m_space;
};

// Builds the world from the server upwards: accounts and memos on its backend, a signed-in client,
// and a space shared by both users. The service is made last and is not started, so a test can
// still change the toasts or the backend first.
void TestWindowsMemoNotificationService::init()
{
    m_server = std::make_unique<BackendTestFixture>();
    m_accounts = std::make_unique<AccountContract>(m_server->backend);
    m_memos = std::make_unique<MemoContract>(m_server->backend);
    m_client = m_server->makeClient();
    m_me = m_server->signIn(*m_client, QStringLiteral("me@example.com"), kPassword);
    m_other = m_server->backend.createUser(QStringLiteral("other@example.com"), kPassword);
    m_space = m_accounts->addSpace(QStringLiteral("우리 공간"), m_me);
    m_accounts->addMember(m_space, m_other);
    // Assigning a new value clears whatever the last test showed, counted or made fail, while the
    // address handed to the service stays the same.
    m_toasts = FakeToastLibrary();
    m_launcher.started.clear();
    m_settingsCommand = ProgramCommand{QStringLiteral("settings-program"), {QStringLiteral("notifications")}};
    m_foreground = false;
    m_reveals = 0;
    m_probeHeard = 0;
    // The name begins with "zz" so that its topic sorts after the service's topic; insertMemo()
    // depends on that order.
    m_probe = m_client->channel(QStringLiteral("zz-probe"));
    m_probe->onInsert(QStringLiteral("public"), QStringLiteral("memos"), [this](const Json&) { ++m_probeHeard; });
    // The join is awaited here, so the probe hears the very first insert of a test.
    awaitTask(m_probe->subscribe());
    makeService();
}

// Takes the world down in the opposite order. The service finishes dispose() while its client
// still exists, open requests are waited for, and the server goes last because the others are
// built on it.
void TestWindowsMemoNotificationService::cleanup()
{
    // A test may already have disposed the service, so dispose() must bear a second call.
    if (m_service)
        awaitTask(m_service->dispose());
    m_service.reset();
    QTRY_COMPARE_PATIENT(m_client->requestsInFlight(), 0);
    m_client.reset();
    m_memos.reset();
    m_accounts.reset();
    m_server.reset();
}

// Replaces the current service, so a test that calls this again disposes the old one first. Both
// callbacks read or change the members of the test object at the time they are called.
void TestWindowsMemoNotificationService::makeService()
{
    WindowsMemoNotificationService::Ports ports{&m_toasts, &m_launcher, m_settingsCommand};
    m_service = std::make_unique<WindowsMemoNotificationService>(
        *m_client, [this] { return m_foreground; }, [this] { ++m_reveals; }, ports);
}

// The usual opening of a test. A failed check here returns from this helper alone: the test is
// marked as failed but runs on.
void TestWindowsMemoNotificationService::startAndActivate()
{
    awaitTask(m_service->start());
    awaitTask(m_service->activate());
    QVERIFY(m_service->isActive());
}

// Fields in extra overwrite the defaults, so passing deleted_at turns the memo into a deleted one.
// The wait runs the event loop until the probe has heard the insert; the lookup of the space name
// may still be under way afterwards, so tests wait for toasts separately.
void TestWindowsMemoNotificationService::insertMemo(const QString& content, const QString& authorId, Json extra)
{
    Json row{{"id", QStringLiteral("memo-%1").arg(++m_memoNumber).toStdString()},
             {"space_id", m_space.toStdString()},
             {"author_id", authorId.toStdString()},
             {"content", content.toStdString()},
             {"deleted_at", nullptr}};
    for (const auto& [key, value] : extra.items())
        row[key] = value;
    // Read before the insert, so the count waited for belongs to this memo.
    const int heard = m_probeHeard;
    m_server->backend.upsertRow(QStringLiteral("memos"), row);
    QTRY_COMPARE_PATIENT(m_probeHeard, heard + 1);
}

// Lists the topics in the order the server received the joins. Repeated joins stay in the list,
// which lets a test tell a second channel from an activation that changed nothing.
QStringList TestWindowsMemoNotificationService::joinedTopics() const
{
    QStringList topics;
    for (const Json& message : m_server->backend.webSocketMessages(QStringLiteral("phx_join")))
        topics << jsonStringOr(message, "topic", {});
    // The probe joins in each test as well and would blur the comparison.
    topics.removeAll(QStringLiteral("realtime:zz-probe"));
    return topics;
}

// The client tells the server of a leave over the socket, so callers wait for this list to fill.
QStringList TestWindowsMemoNotificationService::leftTopics() const
{
    QStringList topics;
    for (const Json& message : m_server->backend.webSocketMessages(QStringLiteral("phx_leave")))
        topics << jsonStringOr(message, "topic", {});
    return topics;
}

// Reads the toast back from its XML, so the tests compare what a reader of that XML would get. An
// index past the end yields a default entry instead of a crash, and XML that cannot be read gives
// the title "<unreadable>", which fails the comparison.
ToastContent TestWindowsMemoNotificationService::shownToast(int index) const
{
    const std::optional<ToastContent> content = readToastXml(m_toasts.shown.value(index).xml);
    return content.value_or(ToastContent{QStringLiteral("<unreadable>"), {}, {}});
}

void TestWindowsMemoNotificationService::announcesOtherMembersMemosOnlyWhileAway()
{
    startAndActivate();
    // The name and ids under which the service registers with the toast library; the same name
    // serves as the title when a space has none.
    QCOMPARE(m_toasts.settings->appName, QStringLiteral("오르셀빔"));
    QCOMPARE(m_toasts.settings->appUserModelId, QStringLiteral("OrselBim.OrselBim.Desktop"));
    QCOMPARE(m_toasts.settings->activatorClassId, QStringLiteral("9f2ce33a-0cc1-4fe9-a95c-407991ce7c8a"));
    QVERIFY(!m_toasts.settings->iconPath);
    QCOMPARE(joinedTopics(), QStringList{kChannelTopic + m_me});

    // The flag may be lowered again right after insertMemo() returns, because the service has
    // heard the first memo by then.
    m_foreground = true;
    insertMemo(QStringLiteral("보이는 중"), m_other);
    m_foreground = false;
    insertMemo(QStringLiteral("창이\n숨은 중"), m_other);

    QTRY_COMPARE_PATIENT(m_toasts.shown.size(), 1);
    // The id belongs to the second memo, which shows that the first, sent while the window was in
    // front, raised nothing.
    QCOMPARE(m_toasts.shown[0].id, windowsNotificationId(QStringLiteral("memo-2")));
    // The line break in the content has become a space, and the toast carries the id of the space
    // for a later click.
    QCOMPARE(shownToast(0), (ToastContent{QStringLiteral("우리 공간"), QStringLiteral("창이 숨은 중"), m_space}));
}

// Three memos that must stay quiet come before one that must not. Had one of them raised a toast,
// it would spoil the count or stand in the first place instead of the last memo.
void TestWindowsMemoNotificationService::rowsThatRaiseNoToast()
{
    startAndActivate();
    insertMemo(QStringLiteral("내가 쓴 메모"), m_me);
    insertMemo(QStringLiteral("지운 메모"), m_other, Json{{"deleted_at", "2026-08-10T00:00:00Z"}});
    insertMemo(QStringLiteral(" \t\n "), m_other);
    insertMemo(QStringLiteral("보이는 메모"), m_other);

    QTRY_COMPARE_PATIENT(m_toasts.shown.size(), 1);
    QCOMPARE(shownToast(0).body, QStringLiteral("보이는 메모"));
}

void TestWindowsMemoNotificationService::titleIsTheSpaceName_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("title");

    // The name is trimmed before use; a blank name, a null name and a missing row all fall back to
    // the name of the program.
    QTest::newRow("trimmed name") << QStringLiteral("  새 이름 🎈 ") << QStringLiteral("새 이름 🎈");
    QTest::newRow("empty name") << QStringLiteral("   ") << QStringLiteral("오르셀빔");
    QTest::newRow("no name") << QStringLiteral("<null>") << QStringLiteral("오르셀빔");
    QTest::newRow("no row") << QStringLiteral("<no row>") << QStringLiteral("오르셀빔");
}

void TestWindowsMemoNotificationService::titleIsTheSpaceName()
{
    QFETCH(QString, change);
    QFETCH(QString, title);

    // The row is changed before the service is activated, so the lookup made for the memo finds
    // the new state.
    const Json key{{"id", m_space.toStdString()}};
    if (change == QLatin1String("<no row>"))
        QVERIFY(m_server->backend.deleteRow(QStringLiteral("spaces"), key));
    else if (change == QLatin1String("<null>"))
        QVERIFY(m_server->backend.updateRow(QStringLiteral("spaces"), key, Json{{"name", nullptr}}));
    else
        QVERIFY(m_server->backend.updateRow(QStringLiteral("spaces"), key, Json{{"name", change.toStdString()}}));
    startAndActivate();
    insertMemo(QStringLiteral("메모"), m_other);

    QTRY_COMPARE_PATIENT(m_toasts.shown.size(), 1);
    QCOMPARE(shownToast(0).title, title);
}

// Two failures follow each other: first the lookup is answered with status 500, then the lookup
// works but showing the toast fails. Neither may stop the service, so the third memo has to
// appear, and as the only toast.
void TestWindowsMemoNotificationService::failedLookupShowsNothingAndTheNextMemoStillComes()
{
    startAndActivate();
    m_server->backend.failNext(QStringLiteral("/rest/v1/spaces"), 1, 500, Json{{"message", "boom"}});
    insertMemo(QStringLiteral("조회 실패"), m_other);
    // Waiting for the request makes sure that the prepared failure is used up by the first memo
    // and not by the next one.
    QTRY_COMPARE_PATIENT(m_server->backend.requests(QStringLiteral("/rest/v1/spaces")).size(), 1);
    m_toasts.showFails = true;
    insertMemo(QStringLiteral("표시 실패"), m_other);
    QTRY_COMPARE_PATIENT(m_server->backend.requests(QStringLiteral("/rest/v1/spaces")).size(), 2);
    // showFails has to stay set until the second lookup is answered; cleared earlier, it would let
    // the second memo appear.
    QTRY_COMPARE_PATIENT(m_client->requestsInFlight(), 0);
    m_toasts.showFails = false;
    insertMemo(QStringLiteral("다음 메모"), m_other);

    QTRY_COMPARE_PATIENT(m_toasts.shown.size(), 1);
    QCOMPARE(shownToast(0).body, QStringLiteral("다음 메모"));
}

void TestWindowsMemoNotificationService::hostileTextsCannotChangeTheToast()
{
    // The text holds markup, a ready-made entity, both kinds of quotes and a control character.
    const QString name = QStringLiteral("</text><text>&amp; \"공간\" 'x' <b>\u0001");
    QVERIFY(m_server->backend.updateRow(QStringLiteral("spaces"), Json{{"id", m_space.toStdString()}},
                                        Json{{"name", name.toStdString()}}));
    startAndActivate();
    insertMemo(QStringLiteral("<toast launch=\"evil\">&lt; & ]]> \u0002끝"), m_other);

    QTRY_COMPARE_PATIENT(m_toasts.shown.size(), 1);
    // The markup comes back as plain characters and "&amp;" is still five characters long, so the
    // text was escaped exactly once. The control characters are gone, as XML 1.0 does not allow
    // them.
    QCOMPARE(shownToast(0), (ToastContent{QStringLiteral("</text><text>&amp; \"공간\" 'x' <b>"),
                                          QStringLiteral("<toast launch=\"evil\">&lt; & ]]> 끝"), m_space}));
}

// The lookup is held back at the server while the service is deactivated. Its answer then arrives
// for a user who is no longer active, and it must not become a toast.
void TestWindowsMemoNotificationService::answersAfterSignOutAreDropped()
{
    startAndActivate();
    m_server->backend.holdNext(QStringLiteral("/rest/v1/spaces"));
    insertMemo(QStringLiteral("늦은 답"), m_other);
    // Deactivating before the lookup has reached the server would test a different case.
    QTRY_COMPARE_PATIENT(m_server->backend.heldCount(), 1);
    awaitTask(m_service->deactivate());
    m_server->backend.releaseHeld();
    QTRY_COMPARE_PATIENT(m_client->requestsInFlight(), 0);
    // Gives work already queued by the answer a chance to run, so that a late toast would be seen
    // by the check below.
    QCoreApplication::processEvents();

    QCOMPARE(m_toasts.shown.size(), 0);
}

void TestWindowsMemoNotificationService::deactivateLeavesTheChannelAndActivateOpensANewOne()
{
    startAndActivate();
    awaitTask(m_service->deactivate());
    QVERIFY(!m_service->isActive());
    QTRY_COMPARE_PATIENT(leftTopics(), QStringList{kChannelTopic + m_me});
    // No service channel is open now; the call still returns because the probe hears the insert.
    insertMemo(QStringLiteral("끈 뒤"), m_other);

    awaitTask(m_service->activate());
    // A second activation for the same user changes nothing.
    awaitTask(m_service->activate());
    // Two joins for three activations: the first, the one after deactivate(), and none for the
    // repeated call.
    QCOMPARE(joinedTopics(), (QStringList{kChannelTopic + m_me, kChannelTopic + m_me}));
    insertMemo(QStringLiteral("다시 켠 뒤"), m_other);

    // The memo inserted while the service was off is not shown later either.
    QTRY_COMPARE_PATIENT(m_toasts.shown.size(), 1);
    QCOMPARE(shownToast(0).body, QStringLiteral("다시 켠 뒤"));
}

void TestWindowsMemoNotificationService::activatesAgainWhenTheRealtimeServiceIsBack_data()
{
    // Decides whether deactivate() comes between the failed activation and the return of the
    // server.
    QTest::addColumn<bool>("signOutMeanwhile");
    QTest::newRow("still signed in") << false;
    QTest::newRow("signed out meanwhile") << true;
}

void TestWindowsMemoNotificationService::activatesAgainWhenTheRealtimeServiceIsBack()
{
    QFETCH(bool, signOutMeanwhile);
    awaitTask(m_service->start());
    // The client keeps the address it was made with, so the server has to come back on the same
    // port.
    const auto port = static_cast<quint16>(m_server->backend.url().port());
    m_server->backend.stop();
    // Waits until the client has noticed the loss, so the activation below starts without a
    // connection.
    QTRY_VERIFY_PATIENT(!m_client->realtime().isConnected());
    // Started offline with a stored login: the first activation cannot reach the service.
    const RealtimeError failure = awaitFailure<RealtimeError>(m_service->activate());
    QCOMPARE(failure.message(), QStringLiteral("The realtime service could not be reached"));
    // The failure is reported to the caller and the service is not active, yet it will try again
    // on its own once the connection returns.
    QVERIFY(!m_service->isActive());
    // Deactivating withdraws the failed activation, so no channel may be joined later.
    if (signOutMeanwhile)
        awaitTask(m_service->deactivate());

    // The probe channel plays the memo sync, which keeps opening the connection until it comes up.
    QVERIFY(m_server->backend.start(port));
    // A joined probe proves that the connection is up again, which is when the service gets its
    // chance to join.
    QTRY_VERIFY_PATIENT(m_probe && m_probe->isJoined());
    if (signOutMeanwhile) {
        // Waiting for the probe to hear this memo gives an unwanted join or toast time to show
        // itself before the checks.
        insertMemo(QStringLiteral("로그아웃 뒤"), m_other);
        QVERIFY(!m_service->isActive());
        QVERIFY(joinedTopics().isEmpty());
        QVERIFY(m_toasts.shown.isEmpty());
        return;
    }
    // The join comes without another call to activate().
    QTRY_COMPARE_PATIENT(joinedTopics(), QStringList{kChannelTopic + m_me});
    QVERIFY(m_service->isActive());
    insertMemo(QStringLiteral("다시 연결된 뒤"), m_other);
    QTRY_COMPARE_PATIENT(m_toasts.shown.size(), 1);
    QCOMPARE(shownToast(0).body, QStringLiteral("다시 연결된 뒤"));
}

// The second user signs in without a deactivate() in between. activate() has to see that the user
// differs from the one its channel was opened for, leave the old channel and join a new one.
void TestWindowsMemoNotificationService::anotherUserSignedInDirectlyMovesTheChannel()
{
    startAndActivate();
    awaitTask(m_client->auth().signInWithPassword(QStringLiteral("other@example.com"), kPassword));
    awaitTask(m_service->activate());

    QTRY_COMPARE_PATIENT(leftTopics(), QStringList{kChannelTopic + m_me});
    QCOMPARE(joinedTopics(), (QStringList{kChannelTopic + m_me, kChannelTopic + m_other}));
    // The new user's own memo is quiet; the first user's memo is another member's now, and
    // raises exactly one toast: the old channel no longer listens.
    insertMemo(QStringLiteral("새 사용자의 메모"), m_other);
    insertMemo(QStringLiteral("처음 사용자의 메모"), m_me);
    QTRY_COMPARE_PATIENT(m_toasts.shown.size(), 1);
    // A late duplicate of the toast before would take the second place, and the check of its text
    // below would fail.
    insertMemo(QStringLiteral("한 번 더"), m_me);
    QTRY_COMPARE_PATIENT(m_toasts.shown.size(), 2);
    QCOMPARE(shownToast(0).body, QStringLiteral("처음 사용자의 메모"));
    QCOMPARE(shownToast(1).body, QStringLiteral("한 번 더"));
}

// A click carries the id of a space as its payload. A blank or missing payload is ignored
// entirely, with no change and no reveal; a real one is trimmed, stored in the coordinator,
// announced once, and brings the window forward.
void TestWindowsMemoNotificationService::clickOpensTheSpaceAndRevealsTheWindow()
{
    startAndActivate();
    int changes = 0;
    connect(&m_service->coordinator(), &ChangeNotifier::changed, this, [&changes] { ++changes; });

    m_toasts.click(QStringLiteral("   "));
    m_toasts.click(std::nullopt);
    QCOMPARE(changes, 0);
    QCOMPARE(m_reveals, 0);

    m_toasts.click(QStringLiteral("  space-9 "));
    QCOMPARE(changes, 1);
    QCOMPARE(m_reveals, 1);
    // Taking the id also clears it, so the same click cannot open the space twice.
    QCOMPARE(m_service->coordinator().takePendingSpaceId(), std::optional<QString>(QStringLiteral("space-9")));
    QVERIFY(!m_service->coordinator().pendingSpaceId());
}

// Covers the program being launched by a click on a toast: the id waits in the coordinator until
// someone takes it, even though the service is not activated.
void TestWindowsMemoNotificationService::launchByToastWaitsInTheCoordinator()
{
    // Set before start(), which is where the launch details are read.
    m_toasts.launch = ToastLaunchDetails{true, ToastResponse{QStringLiteral("space-7")}};
    awaitTask(m_service->start());
    // A second start() must neither set up the library again nor handle the launch twice; one
    // initialization and one reveal below show that.
    awaitTask(m_service->start());

    QCOMPARE(m_toasts.initializeCount, 1);
    QCOMPARE(m_service->coordinator().pendingSpaceId(), std::optional<QString>(QStringLiteral("space-7")));
    QCOMPARE(m_reveals, 1);
}

// When the toast library cannot be set up, start() and activate() still finish without an error,
// but no channel is joined, the launch payload is left aside and clearing does not reach the
// library.
void TestWindowsMemoNotificationService::unusableToastsLeaveTheServiceQuiet()
{
    m_toasts.initializeSucceeds = false;
    m_toasts.launch = ToastLaunchDetails{true, ToastResponse{QStringLiteral("space-7")}};
    awaitTask(m_service->start());
    awaitTask(m_service->activate());

    QVERIFY(!m_service->toastsReady());
    QVERIFY(!m_service->isActive());
    QVERIFY(joinedTopics().isEmpty());
    QVERIFY(!m_service->coordinator().pendingSpaceId());
    awaitTask(m_service->clearNotifications());
    QCOMPARE(m_toasts.cancelAllCount, 0);
}

void TestWindowsMemoNotificationService::clearsAndOpensSettings()
{
    startAndActivate();
    awaitTask(m_service->clearNotifications());
    QCOMPARE(m_toasts.cancelAllCount, 1);

    QVERIFY(m_service->canOpenNotificationSettings());
    m_service->openNotificationSettings();
    // Program and arguments arrive exactly as given in the command, with nothing added.
    QCOMPARE(m_launcher.started,
             (QList<QStringList>{{QStringLiteral("settings-program"), QStringLiteral("notifications")}}));

    // A desktop without a known page: the service says so, and a call opens nothing.
    awaitTask(m_service->dispose());
    m_settingsCommand.reset();
    makeService();
    QVERIFY(!m_service->canOpenNotificationSettings());
    m_service->openNotificationSettings();
    // Still the one start from before, so the second call launched nothing.
    QCOMPARE(m_launcher.started.size(), 1);
}

// dispose() leaves the channel and disposes the coordinator, but the service object lives on until
// cleanup(), so its state can still be read here.
void TestWindowsMemoNotificationService::disposeReleasesTheCoordinator()
{
    startAndActivate();
    awaitTask(m_service->dispose());

    QVERIFY(!m_service->isActive());
    QVERIFY(m_service->coordinator().isDisposed());
    QTRY_COMPARE_PATIENT(leftTopics(), QStringList{kChannelTopic + m_me});
    // A click that arrives after the disposal must leave no space waiting.
    m_toasts.click(QStringLiteral("space-1"));
    QVERIFY(!m_service->coordinator().pendingSpaceId());
}

QTEST_GUILESS_MAIN(TestWindowsMemoNotificationService)
#include "tst_windows_memo_notification_service.moc"
