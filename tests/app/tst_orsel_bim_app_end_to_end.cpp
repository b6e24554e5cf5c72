#include "account_procedures.h"
#include "app/orsel_bim_app.h"
#include "await_task.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_test_fixture.h"
#include "core/database/app_database.h"
#include "core/notifications/windows_memo_notification_service.h"
#include "core/platform/application_support_folder.h"
#include "core/platform/network_download_client.h"
#include "core/platform/fake_file_dialog.h"
#include "core/platform/fake_notification_server.h"
#include "core/platform/fake_platform.h"
#include "core/platform/fake_toast_library.h"
#include "core/platform/freedesktop_toast_library.h"
#include "core/platform/private_session_bus.h"
#include "core/platform/platform_ports.h"
#include "core/platform/preference_store_file.h"
#include "features/memos/data/supabase_memo_store_factory.h"
#include "core/platform/secret_store_memory.h"
#include "features/auth/presentation/auth_text_field.h"
#include "features/auth/presentation/space_gate.h"
#include "features/auth/presentation/supabase_app_gate.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/moderation/domain/service_terms.h"
#include "memo_procedures.h"
#include "patient_try.h"

#include <QAbstractButton>
#include <QDir>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

const QString kPassword = QStringLiteral("secret-password");

// One program: its own login folder and secret store, preferences, window and fake platform
// parts, on the real root with the real gate chain. Both programs of a test share the machine's
// application-support folder, where each user's database has a file of its own.
struct Program {
    Program(BackendTestFixture& server, const QString& name) : server(server)
    {
        folder = server.folder.filePath(name);
        QDir().mkpath(folder);
        lifecycle.current = AppLifecycleState::resumed;
        ports.lifecycle = &lifecycle;
        ports.timers = &timers;
        ports.urlLauncher = &browser;
        ports.clipboard = &clipboard;
        ports.downloads = &downloads;
        ports.makeShareReceiver = FakeShareReceiver::maker();
        ports.clock = timers.localClock();
    }
    ~Program()
    {
        window.reset();
        root.reset();
        notifications.reset();
        toasts.reset();
        client.reset();
    }

    // With a toast library, the program announces other members' memos while its window is hidden.
    void start(std::unique_ptr<ToastLibrary> toastLibrary = nullptr)
    {
        BackendClientOptions options = server.options();
        options.secretStore = secrets;
        options.sessionFolder = folder;
        client = server.makeClient(options);
        if (toastLibrary) {
            toasts = std::move(toastLibrary);
            WindowsMemoNotificationService::Ports toastPorts{toasts.get(), nullptr, std::nullopt};
            notifications = std::make_unique<WindowsMemoNotificationService>(
                *client, [this] { return window && window->isVisible(); },
                // A start by a toast reveals before the window is built.
                [this] {
                    ++reveals;
                    if (window)
                        window->show();
                },
                toastPorts);
            awaitTask(notifications->start());
        }
        OrselBimAppBackend backend{client.get(), notifications.get(),
                                   std::make_shared<PreferenceStoreFile>(folder + QStringLiteral("/preferences")),
                                   &dialog};
        root = std::make_unique<OrselBimApp>(nullptr, ports, nullptr, true, backend, QUrl());
        window = std::make_unique<QWidget>();
        root->build(window.get());
        window->resize(420, 720);
        window->show();
    }

    void signIn(const QString& email)
    {
        auto* gate = window->findChild<SupabaseAppGate*>();
        gate->findChild<AuthTextField*>(QStringLiteral("emailInput"))->setText(email);
        gate->findChild<AuthTextField*>(QStringLiteral("passwordInput"))->setText(kPassword);
        gate->findChild<QAbstractButton*>(QStringLiteral("authSubmitButton"))->click();
    }

    [[nodiscard]] SpaceGate* spaceGate() const
    {
        auto* gate = window->findChild<SupabaseAppGate*>();
        return gate ? gate->spaceGate() : nullptr;
    }
    [[nodiscard]] MemoInboxPage* inbox() const
    {
        SpaceGate* spaces = spaceGate();
        return spaces ? qobject_cast<MemoInboxPage*>(spaces->content()) : nullptr;
    }
    [[nodiscard]] bool showsInboxOf(const QString& spaceId) const
    {
        return inbox() && inbox()->config().spaceId == spaceId;
    }
    [[nodiscard]] bool shows(const QString& content) const
    {
        if (!inbox())
            return false;
        const QList<MemoPtr> memos = inbox()->controller()->memos();
        return std::any_of(memos.cbegin(), memos.cend(),
                           [&](const MemoPtr& memo) { return memo->content() == content; });
    }
    // The application going to the background and coming back, as a person switching windows.
    void returnToForeground()
    {
        lifecycle.moveTo(AppLifecycleState::inactive);
        lifecycle.moveTo(AppLifecycleState::resumed);
    }

    BackendTestFixture& server;
    QString folder;
    std::shared_ptr<InMemorySecretStore> secrets = std::make_shared<InMemorySecretStore>();
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<ToastLibrary> toasts;
    std::unique_ptr<WindowsMemoNotificationService> notifications;
    int reveals = 0;
    FakeAppLifecycle lifecycle;
    FakeTimerFactory timers;
    FakeUrlLauncher browser;
    FakeClipboard clipboard;
    FakeFileDialog dialog;
    NetworkDownloadClient downloads;
    PlatformPorts ports;
    std::unique_ptr<OrselBimApp> root;
    std::unique_ptr<QWidget> window;
};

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

private:
    // Both programs signed in and showing the shared space; hanaToasts, when given, are Hana's.
    void startBoth(std::unique_ptr<ToastLibrary> hanaToasts = nullptr);
    [[nodiscard]] std::vector<OutboxCommand> queuedCommands(const Program& program) const;

    std::unique_ptr<BackendTestFixture> m_server;
    std::unique_ptr<AccountContract> m_accounts;
    std::unique_ptr<MemoContract> m_memos;
    std::unique_ptr<Program> m_hana;
    std::unique_ptr<Program> m_dure;
    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<FakeNotificationServer> m_notificationServer;
    QString m_hanaId;
    QString m_space;
};

void TestOrselBimAppEndToEnd::init()
{
    m_server = std::make_unique<BackendTestFixture>();
    m_accounts = std::make_unique<AccountContract>(m_server->backend);
    m_memos = std::make_unique<MemoContract>(m_server->backend);
    const QString support = m_server->folder.filePath(QStringLiteral("support"));
    QDir().mkpath(support);
    setApplicationSupportFolderForTesting(support);
    const Json accepted{{"terms_version", kCurrentTermsVersion.toStdString()},
                        {"terms_accepted_at", "2026-08-10T00:00:00Z"}};
    Json hana = accepted;
    hana["full_name"] = "김하나";
    Json dure = accepted;
    dure["full_name"] = "이두레";
    m_hanaId = m_server->backend.createUser(QStringLiteral("hana@example.com"), kPassword, hana);
    const QString dureId = m_server->backend.createUser(QStringLiteral("dure@example.com"), kPassword, dure);
    m_space = m_accounts->addSpace(QStringLiteral("우리 공간"), m_hanaId);
    m_accounts->addMember(m_space, dureId);
    m_hana = std::make_unique<Program>(*m_server, QStringLiteral("hana"));
    m_dure = std::make_unique<Program>(*m_server, QStringLiteral("dure"));
}

void TestOrselBimAppEndToEnd::cleanup()
{
    // As a person quits: with no request of either program still on its way, so nothing that a
    // program started outlives the parts it answers to.
    for (const Program* program : {m_hana.get(), m_dure.get()}) {
        if (program && program->client)
            QTRY_COMPARE_PATIENT(program->client->requestsInFlight(), 0);
    }
    m_hana.reset();
    m_dure.reset();
    m_notificationServer.reset();
    m_bus.reset();
    m_memos.reset();
    m_accounts.reset();
    setApplicationSupportFolderForTesting(QString());
    m_server.reset();
}

void TestOrselBimAppEndToEnd::startBoth(std::unique_ptr<ToastLibrary> hanaToasts)
{
    for (const auto& [program, email] : {std::pair{m_hana.get(), QStringLiteral("hana@example.com")},
                                         std::pair{m_dure.get(), QStringLiteral("dure@example.com")}}) {
        program->start(program == m_hana.get() ? std::move(hanaToasts) : nullptr);
        program->signIn(email);
        QTRY_VERIFY_PATIENT(program->inbox());
        program->inbox()->config().onSelectSpace(m_space);
        QTRY_VERIFY_PATIENT(program->showsInboxOf(m_space));
    }
}

std::vector<OutboxCommand> TestOrselBimAppEndToEnd::queuedCommands(const Program& program) const
{
    auto& factory = dynamic_cast<SupabaseMemoStoreFactory&>(program.spaceGate()->memoStoreFactory());
    return awaitTask(factory.database().pendingCommands(m_space));
}

void TestOrselBimAppEndToEnd::memoOfOneProgramReachesTheOther()
{
    startBoth();
    NewMemo memo{QStringLiteral("우유 사 오기 🥛"), {}, {}, {}};
    awaitTask(m_hana->inbox()->controller()->addMemo(std::move(memo)));
    QTRY_VERIFY_PATIENT(m_hana->shows(QStringLiteral("우유 사 오기 🥛")));
    QTRY_VERIFY_PATIENT(m_dure->shows(QStringLiteral("우유 사 오기 🥛")));
    QCOMPARE(m_dure->inbox()->controller()->memos().first()->authorName(), QStringLiteral("김하나"));
    QTRY_VERIFY_PATIENT(queuedCommands(*m_hana).empty());
}

void TestOrselBimAppEndToEnd::memoWrittenWhileTheBackendIsGoneWaitsInTheOutbox()
{
    startBoth();
    m_server->backend.stop();
    NewMemo memo{QStringLiteral("연결이 끊긴 동안 쓴 메모"), {}, {}, {}};
    awaitTask(m_hana->inbox()->controller()->addMemo(std::move(memo)));
    // Shown at once from the local database, and queued.
    QTRY_VERIFY_PATIENT(m_hana->shows(QStringLiteral("연결이 끊긴 동안 쓴 메모")));
    QVERIFY(m_server->backend.requests(QStringLiteral("/rest/v1/rpc/execute_memo_command")).isEmpty());
    QCOMPARE(queuedCommands(*m_hana).size(), 1u);
    QVERIFY(m_server->backend.rows(QStringLiteral("memos")).empty());
    // The send fails while the backend is gone and waits for its retry.
    const auto sendFailedOnce = [this] {
        const std::vector<OutboxCommand> queued = queuedCommands(*m_hana);
        return !queued.empty() && queued.front().attemptCount >= 1;
    };
    QTRY_VERIFY_PATIENT(sendFailedOnce());

    // Once the backend is back and a retry is due, the queue empties. The reader, back in front
    // after that, catches the memo up (its realtime stream stays down: the programs' timers run only
    // when the test moves their clocks).
    QVERIFY(m_server->backend.start(m_server->backend.url().port()));
    // The first send after the restart may meet the connection the stop broke, and wait once more.
    const auto deliveredAfterRetries = [this] {
        m_hana->timers.advance(std::chrono::seconds(10));
        return queuedCommands(*m_hana).empty();
    };
    m_hana->returnToForeground();
    QTRY_VERIFY_PATIENT(deliveredAfterRetries());
    QCOMPARE(m_server->backend.rows(QStringLiteral("memos")).size(), 1u);
    m_dure->returnToForeground();
    QTRY_VERIFY_PATIENT(m_dure->shows(QStringLiteral("연결이 끊긴 동안 쓴 메모")));
}

void TestOrselBimAppEndToEnd::memoOfOneProgramRaisesAToastInTheHiddenOther()
{
    m_bus = std::make_unique<PrivateSessionBus>();
    if (!m_bus->isRunning())
        QSKIP(qPrintable(QStringLiteral("no private message bus for the notification server: ") +
                         m_bus->whyNotRunning()));
    m_notificationServer = std::make_unique<FakeNotificationServer>();
    QDBusConnection desktop = m_bus->connect(QStringLiteral("desktop"));
    QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), m_notificationServer.get(),
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
    QVERIFY(m_bus->connect(QStringLiteral("hana")).isConnected());
    const QString second = m_accounts->addSpace(QStringLiteral("둘째 공간"), m_hanaId);
    startBoth(std::make_unique<FreedesktopToastLibrary>(QStringLiteral("hana")));
    m_hana->inbox()->config().onSelectSpace(second);
    QTRY_VERIFY_PATIENT(m_hana->showsInboxOf(second));
    // Hidden to the tray.
    m_hana->window->hide();

    NewMemo memo{QStringLiteral("저녁에\n장 보기"), {}, {}, {}};
    awaitTask(m_dure->inbox()->controller()->addMemo(std::move(memo)));
    QTRY_COMPARE_PATIENT(m_notificationServer->notified.size(), 1);
    const FakeNotificationServer::Notification toast = m_notificationServer->notified[0];
    QCOMPARE(toast.summary, QStringLiteral("우리 공간"));
    QCOMPARE(toast.body, QStringLiteral("저녁에 장 보기"));

    m_notificationServer->invoke(toast.id, QStringLiteral("default"));
    QTRY_VERIFY_PATIENT(m_hana->showsInboxOf(m_space));
    QTRY_VERIFY_PATIENT(m_hana->shows(QStringLiteral("저녁에\n장 보기")));
    QVERIFY(m_hana->window->isVisible());
    QCOMPARE(m_hana->reveals, 1);
    QCOMPARE(m_notificationServer->notified.size(), 1);
}

void TestOrselBimAppEndToEnd::programStartedByAToastOpensItsSpaceAfterSignIn()
{
    const QString second = m_accounts->addSpace(QStringLiteral("둘째 공간"), m_hanaId);
    auto toasts = std::make_unique<FakeToastLibrary>();
    toasts->launch = ToastLaunchDetails{true, ToastResponse{QStringLiteral(" ") + second}};
    m_hana->start(std::move(toasts));
    // Recorded before any screen exists; the space gate takes it after sign-in and terms.
    QCOMPARE(m_hana->notifications->coordinator().pendingSpaceId(), std::optional<QString>(second));

    m_hana->signIn(QStringLiteral("hana@example.com"));
    QTRY_VERIFY_PATIENT(m_hana->showsInboxOf(second));
    QVERIFY(!m_hana->notifications->coordinator().pendingSpaceId());
}

QTEST_MAIN(TestOrselBimAppEndToEnd)
#include "tst_orsel_bim_app_end_to_end.moc"
