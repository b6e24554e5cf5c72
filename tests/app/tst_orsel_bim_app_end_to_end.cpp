/*
 * Drives two complete programs, Hana's and Dure's, against one shared test backend, and checks
 * what a person at the other program would see. Each test acts in one program, mostly through its
 * inbox controller, then polls the other's window, the local outbox or the backend's rows until
 * the effect arrives. Data passes from a controller into the local database and its outbox, on to
 * the backend, and from there into the other program. The fixture is rebuilt for each test row, so
 * nothing carries over between rows; within a row, the programs must be started and show an inbox
 * before their controllers are used.
 */
#include "account_procedures.h"
#include "app/app_program.h"
#include "app/two_member_programs.h"
#include "await_task.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_test_fixture.h"
#include "core/database/app_database.h"
#include "core/notifications/windows_memo_notification_service.h"
#include "core/platform/application_support_folder.h"
#include "core/platform/fake_file_dialog.h"
#include "core/platform/fake_notification_server.h"
#include "core/platform/fake_platform.h"
#include "core/platform/fake_toast_library.h"
#include "core/platform/freedesktop_toast_library.h"
#include "core/platform/private_session_bus.h"
#include "features/auth/presentation/space_gate.h"
#include "features/auth/presentation/space_gate_state.h"
#include "features/auth/presentation/supabase_app_gate.h"
#include "features/memos/data/supabase_memo_store_factory.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/memos/presentation/inbox/memo_inbox_screens.h"
#include "features/memos/presentation/page/inbox_tabs.h"
#include "features/moderation/domain/service_terms.h"
#include "memo_procedures.h"
#include "patient_try.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// The text of the label with key that program's inbox shows, or nothing while none shows.
QString shownLabel(const AppProgram& program, const QString& key)
{
    MemoInboxPage* inbox = program.inbox();
    auto* label = inbox ? inbox->findChild<QLabel*>(key) : nullptr;
    // isVisible() is also false when a parent is hidden, so a label on a tab that is not in front
    // gives an empty text. Polling callers then see a mismatch and try again.
    return label && label->isVisible() ? label->text() : QString();
}

}  // namespace

class TestOrselBimAppEndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void memoOfOneProgramReachesTheOther();
    void memoWrittenWhileTheBackendIsGoneWaitsInTheOutbox();
    void memoOfOneProgramRaisesAToastInTheHiddenOther();
    void programStartedByAToastOpensItsSpaceAfterSignIn();
    void memosReadBeforeARestartAreNotShownAsNew_data();
    void memosReadBeforeARestartAreNotShownAsNew();
    void profileNameReachesTheOtherProgramsOpenTab_data();
    void profileNameReachesTheOtherProgramsOpenTab();

private:
    [[nodiscard]] std::vector<OutboxCommand> queuedCommands(const AppProgram& program) const;

    // Set before every row. The bus and the notification server below stay null except in the test
    // that shows desktop toasts.
    std::unique_ptr<TwoMemberPrograms> m_f;
    std::unique_ptr<PrivateSessionBus> m_bus;
    // The bus connection is handed only a raw pointer to this object, so this member keeps
    // ownership.
    std::unique_ptr<FakeNotificationServer> m_notificationServer;
};

void TestOrselBimAppEndToEnd::init()
{
    m_f = std::make_unique<TwoMemberPrograms>();
}

void TestOrselBimAppEndToEnd::cleanup()
{
    // The programs quit first, while the bus and the notification server they may still talk to
    // exist. This also runs after a failed or skipped row, where the other two pointers may be
    // null.
    m_f->quitBoth();
    m_notificationServer.reset();
    m_bus.reset();
    m_f.reset();
}

// Reads the outbox straight from program's local database, for the shared space only; a command
// queued for another space is not asked for. The program must have its space gate, and a factory
// of another type makes the reference cast throw std::bad_cast.
std::vector<OutboxCommand> TestOrselBimAppEndToEnd::queuedCommands(const AppProgram& program) const
{
    auto& factory = dynamic_cast<SupabaseMemoStoreFactory&>(program.spaceGate()->state().memoStoreFactory());
    return awaitTask(factory.database().pendingCommands(m_f->space));
}

void TestOrselBimAppEndToEnd::memoOfOneProgramReachesTheOther()
{
    m_f->startBoth();
    NewMemo memo{QStringLiteral("우유 사 오기 🥛"), {}, {}, {}};
    awaitTask(m_f->hana->inbox()->controller()->addMemo(std::move(memo)));
    QTRY_VERIFY_PATIENT(m_f->hana->shows(QStringLiteral("우유 사 오기 🥛")));
    QTRY_VERIFY_PATIENT(m_f->dure->shows(QStringLiteral("우유 사 오기 🥛")));
    QCOMPARE(m_f->dure->inbox()->controller()->memos().first()->authorName(), QStringLiteral("김하나"));
    // Polled, since the memo can reach Dure before Hana's program has removed the sent command
    // from its queue.
    QTRY_VERIFY_PATIENT(queuedCommands(*m_f->hana).empty());
}

void TestOrselBimAppEndToEnd::memoWrittenWhileTheBackendIsGoneWaitsInTheOutbox()
{
    m_f->startBoth();
    // Stopped only after both programs are signed in and show their inboxes, which they need the
    // backend for.
    m_f->server->backend.stop();
    NewMemo memo{QStringLiteral("연결이 끊긴 동안 쓴 메모"), {}, {}, {}};
    awaitTask(m_f->hana->inbox()->controller()->addMemo(std::move(memo)));
    // Shown at once from the local database, and queued.
    QTRY_VERIFY_PATIENT(m_f->hana->shows(QStringLiteral("연결이 끊긴 동안 쓴 메모")));
    QVERIFY(m_f->server->backend.requests(QStringLiteral("/rest/v1/rpc/execute_memo_command")).isEmpty());
    QCOMPARE(queuedCommands(*m_f->hana).size(), 1u);
    QVERIFY(m_f->server->backend.rows(QStringLiteral("memos")).empty());
    // The send fails while the backend is gone and waits for its retry.
    const auto sendFailedOnce = [this] {
        const std::vector<OutboxCommand> queued = queuedCommands(*m_f->hana);
        // The empty check guards front(). A queued command with attemptCount 0 keeps the poll
        // going; 1 ends it.
        return !queued.empty() && queued.front().attemptCount >= 1;
    };
    QTRY_VERIFY_PATIENT(sendFailedOnce());

    // Once the backend is back and a retry is due, the queue empties. The reader, back in front
    // after that, catches the memo up (its realtime stream stays down: the programs' timers run only
    // when the test moves their clocks).
    QVERIFY(m_f->server->backend.start(m_f->server->backend.url().port()));
    // The first send after the restart may meet the connection the stop broke, and wait once more.
    const auto deliveredAfterRetries = [this] {
        // Each poll moves Hana's clock by ten seconds, so the number of polls drives the retries,
        // not real time: a retry due in 30 seconds comes up by the third poll.
        m_f->hana->timers.advance(std::chrono::seconds(10));
        return queuedCommands(*m_f->hana).empty();
    };
    m_f->hana->returnToForeground();
    QTRY_VERIFY_PATIENT(deliveredAfterRetries());
    // Exactly one row: a memo sent more than once must not be stored twice.
    QCOMPARE(m_f->server->backend.rows(QStringLiteral("memos")).size(), 1u);
    m_f->dure->returnToForeground();
    QTRY_VERIFY_PATIENT(m_f->dure->shows(QStringLiteral("연결이 끊긴 동안 쓴 메모")));
}

void TestOrselBimAppEndToEnd::memoOfOneProgramRaisesAToastInTheHiddenOther()
{
    m_bus = std::make_unique<PrivateSessionBus>();
    if (!m_bus->isRunning())
        QSKIP(qPrintable(QStringLiteral("no private message bus for the notification server: ") +
                         m_bus->whyNotRunning()));
    m_notificationServer = std::make_unique<FakeNotificationServer>();
    QDBusConnection desktop = m_bus->connect(QStringLiteral("desktop"));
    // The object is registered before the service name, so that whoever finds the name also finds
    // the object. Exported slots take the calls in, exported signals carry the clicks out.
    QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), m_notificationServer.get(),
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
    QVERIFY(m_bus->connect(QStringLiteral("hana")).isConnected());
    const QString second = m_f->accounts->addSpace(QStringLiteral("둘째 공간"), m_f->hanaId);
    m_f->startBoth(std::make_unique<FreedesktopToastLibrary>(QStringLiteral("hana")));
    // Hana looks at another space, so the later return to the shared one has to come from the
    // toast.
    m_f->hana->inbox()->config().space.onSelectSpace(second);
    QTRY_VERIFY_PATIENT(m_f->hana->showsInboxOf(second));
    // Hidden to the tray.
    m_f->hana->window->hide();

    NewMemo memo{QStringLiteral("저녁에\n장 보기"), {}, {}, {}};
    awaitTask(m_f->dure->inbox()->controller()->addMemo(std::move(memo)));
    QTRY_COMPARE_PATIENT(m_notificationServer->notified.size(), 1);
    // A copy, so that it stays valid if another notification makes the list reallocate.
    const FakeNotificationServer::Notification toast = m_notificationServer->notified[0];
    QCOMPARE(toast.summary, QStringLiteral("우리 공간"));
    // The line break in the memo becomes a blank in the toast, while the inbox below still shows
    // the memo with its break.
    QCOMPARE(toast.body, QStringLiteral("저녁에 장 보기"));

    // "default" is the desktop notification action for a click on the toast itself.
    m_notificationServer->invoke(toast.id, QStringLiteral("default"));
    QTRY_VERIFY_PATIENT(m_f->hana->showsInboxOf(m_f->space));
    QTRY_VERIFY_PATIENT(m_f->hana->shows(QStringLiteral("저녁에\n장 보기")));
    QVERIFY(m_f->hana->window->isVisible());
    QCOMPARE(m_f->hana->reveals, 1);
    QCOMPARE(m_notificationServer->notified.size(), 1);
}

void TestOrselBimAppEndToEnd::programStartedByAToastOpensItsSpaceAfterSignIn()
{
    const QString second = m_f->accounts->addSpace(QStringLiteral("둘째 공간"), m_f->hanaId);
    auto toasts = std::make_unique<FakeToastLibrary>();
    // Set before the library is moved into the program. The payload is a blank followed by the
    // space id, and the id must come out without that blank.
    toasts->launch = ToastLaunchDetails{true, ToastResponse{QStringLiteral(" ") + second}};
    m_f->hana->start(std::move(toasts));
    // Recorded before any screen exists; the space gate takes it after sign-in and terms.
    QCOMPARE(m_f->hana->notifications->coordinator().pendingSpaceId(), std::optional<QString>(second));

    m_f->hana->signIn(QStringLiteral("hana@example.com"));
    QTRY_VERIFY_PATIENT(m_f->hana->showsInboxOf(second));
    // The request is used up once its space is open.
    QVERIFY(!m_f->hana->notifications->coordinator().pendingSpaceId());
}

void TestOrselBimAppEndToEnd::memosReadBeforeARestartAreNotShownAsNew_data()
{
    QTest::addColumn<bool>("databaseKept");
    QTest::newRow("with the database it kept") << true;
    // A new computer, or local data cleared: memos and receipts both come from the backend.
    QTest::newRow("with an empty database") << false;
}

void TestOrselBimAppEndToEnd::memosReadBeforeARestartAreNotShownAsNew()
{
    QFETCH(bool, databaseKept);
    m_f->startBoth();
    const QStringList contents{QStringLiteral("오늘 저녁은 김치찌개 🍲"), QStringLiteral("택배는 경비실에 있어요")};
    for (const QString& content : contents) {
        NewMemo memo{content, {}, {}, {}};
        awaitTask(m_f->hana->inbox()->controller()->addMemo(std::move(memo)));
    }
    const auto dureShowsBoth = [this, &contents] {
        // Reads m_f->dure at each call, so the same check also serves the program that replaces it
        // after the restart.
        return std::all_of(contents.cbegin(), contents.cend(), [this](const QString& c) { return m_f->dure->shows(c); });
    };
    QTRY_VERIFY_PATIENT(dureShowsBoth());
    QStringList ids;
    for (const MemoPtr& memo : m_f->dure->inbox()->controller()->memos()) {
        ids.append(memo->id());
        awaitTask(m_f->dure->inbox()->controller()->markSeen(memo->id()));
    }
    // True for an empty list as well, so after the restart it counts only together with
    // dureShowsBoth.
    const auto dureHasSeenAll = [this] {
        const QList<MemoPtr> memos = m_f->dure->inbox()->controller()->memos();
        return std::all_of(memos.cbegin(), memos.cend(),
                           [this](const MemoPtr& memo) { return memo->stateFor(m_f->dureId) == MemoViewState::seen; });
    };
    QTRY_VERIFY_PATIENT(dureHasSeenAll());
    // The receipts must have left the outbox before the quit: in the row with an empty database,
    // the backend is the only place they can come back from.
    QTRY_VERIFY_PATIENT(queuedCommands(*m_f->dure).empty());

    // Dure quits and starts again with the login it kept.
    QTRY_COMPARE_PATIENT(m_f->dure->client->requestsInFlight(), 0);
    // Shares ownership of the secrets, which would otherwise go with the program.
    const std::shared_ptr<InMemorySecretStore> login = m_f->dure->secrets;
    // Destroyed before its database files are removed. m_f->dure is null until the new program is
    // made, so the checks above must not run in between.
    m_f->dure.reset();
    if (!databaseKept) {
        const QString file = QDir(applicationSupportFolder()).filePath(AppDatabase::userDatabaseName(m_f->dureId));
        // SQLite may keep recent writes in the -wal file, with -shm as its index, so all three go:
        // name.sqlite, name.sqlite-wal and name.sqlite-shm. A missing side file is no failure, as
        // only the main file is checked.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(file + QStringLiteral(".sqlite") + suffix);
        QVERIFY(!QFile::exists(file + QStringLiteral(".sqlite")));
    }
    m_f->dure = std::make_unique<AppProgram>(*m_f->server, QStringLiteral("dure"));
    // Assigned before start(), so that the program finds the login and needs no sign-in form.
    m_f->dure->secrets = login;
    m_f->dure->start();
    // It opens the space it showed last.
    QTRY_VERIFY_PATIENT(m_f->dure->showsInboxOf(m_f->space) && dureShowsBoth() && dureHasSeenAll());

    // Both rows are drawn as read ones, without the new-memo tint.
    for (const QString& id : ids)
        QTRY_VERIFY_PATIENT(m_f->dure->window->findChild<QWidget*>(QStringLiteral("active-") + id));
    // Comes after the wait for the read rows: before they are drawn, a missing "new-" widget would
    // prove nothing.
    for (const QString& id : ids)
        QVERIFY(!m_f->dure->window->findChild<QWidget*>(QStringLiteral("new-") + id));
    QVERIFY(m_f->dure->inbox()->inboxSession().newMemoIds().isEmpty());
}

void TestOrselBimAppEndToEnd::profileNameReachesTheOtherProgramsOpenTab_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("space tab") << int(InboxTabs::space);
    QTest::newRow("inbox tab") << int(InboxTabs::inbox);
}

void TestOrselBimAppEndToEnd::profileNameReachesTheOtherProgramsOpenTab()
{
    QFETCH(int, tab);
    m_f->startBoth();
    const QString content = QStringLiteral("하나가 쓴 메모 ✏️");
    awaitTask(m_f->hana->inbox()->controller()->addMemo(NewMemo{content, {}, {}, {}}));
    QTRY_VERIFY_PATIENT(m_f->dure->shows(content));
    const QString memoId = m_f->dure->inbox()->controller()->memos().first()->id();
    m_f->dure->inbox()->findChild<MemoInboxScreens*>()->selectDestination(tab);
    // Lets running requests finish, so that the new name comes from the return to the front and
    // not from a read already under way.
    QTRY_COMPARE_PATIENT(m_f->dure->client->requestsInFlight(), 0);

    const std::optional<bool> saved = awaitTask(
        m_f->hana->inbox()->config().account.onUpdateProfile(MemoProfileUpdate{QStringLiteral("박하나"), QString()}));
    // No answer at all counts as a failed save.
    QVERIFY(saved.value_or(false));
    // A profile is not pushed to the other members: their programs read the names again when they
    // come to the front, and then the tab they show follows at once.
    m_f->dure->returnToForeground();
    // Each tab shows the name in a label of its own, and shownLabel answers only for a visible
    // one, so the tab left open must itself have been updated.
    if (tab == InboxTabs::space) {
        QTRY_COMPARE_PATIENT(shownLabel(*m_f->dure, QStringLiteral("spaceMemberName-") + m_f->hanaId),
                             QStringLiteral("박하나"));
    } else {
        // Only the start is compared, since the time follows the name.
        QTRY_VERIFY_PATIENT(
            shownLabel(*m_f->dure, QStringLiteral("memoAuthorTime-") + memoId).startsWith(QStringLiteral("박하나 · ")));
    }
}

QTEST_MAIN(TestOrselBimAppEndToEnd)
#include "tst_orsel_bim_app_end_to_end.moc"
