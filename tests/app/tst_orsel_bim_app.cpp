#include "app/orsel_bim_app.h"
#include "core/backend/backend_test_fixture.h"
#include "core/platform/app_update_gate.h"
#include "core/platform/fake_download_client.h"
#include "core/platform/fake_file_dialog.h"
#include "core/platform/preference_store_file.h"
#include "core/platform/fake_platform.h"
#include "core/platform/fake_shell.h"
#include "core/platform/platform_ports.h"
#include "core/platform/windows_desktop_layout.h"
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "features/auth/presentation/email_auth_page.h"
#include "features/auth/presentation/supabase_app_gate.h"
#include "features/memos/presentation/memo_inbox_page.h"

#include <QTest>

using namespace orsel;
using namespace orsel::test;

class TestOrselBimApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buildsTheHomeForItsEnvironment_data();
    void buildsTheHomeForItsEnvironment();
    void buildsTheGateChainWithABackend_data();
    void buildsTheGateChainWithABackend();
};

void TestOrselBimApp::buildsTheHomeForItsEnvironment_data()
{
    QTest::addColumn<bool>("development");
    QTest::addColumn<bool>("withShell");
    QTest::newRow("development with the desktop shell") << true << true;
    QTest::newRow("production with the desktop shell") << false << true;
    QTest::newRow("development without a shell") << true << false;
}

void TestOrselBimApp::buildsTheHomeForItsEnvironment()
{
    QFETCH(bool, development);
    QFETCH(bool, withShell);
    FakeShell shell;
    FakeAppLifecycle lifecycle;
    FakeTimerFactory timers;
    PlatformPorts ports;
    ports.lifecycle = &lifecycle;
    ports.timers = &timers;
    const OrselBimApp app(withShell ? shell.shell.get() : nullptr, ports, nullptr, development);
    QCOMPARE(app.title(), development ? QStringLiteral("오르셀빔 DEV") : QStringLiteral("오르셀빔"));

    QWidget window;
    RootStack* stack = app.build(&window);
    window.resize(420, 720);
    window.show();

    // Without a backend the home is the demonstration inbox, in the update gate outside development.
    auto* page = window.findChild<MemoInboxPage*>();
    QVERIFY(page);
    QVERIFY(page->ownsController());
    QCOMPARE(page->config().windowsShell, withShell ? shell.shell.get() : nullptr);
    QCOMPARE(page->tabIndex(), 0);
    QCOMPARE(stack->navigator()->depth(), 1);
    auto* gate = window.findChild<AppUpdateGate*>();
    QCOMPARE(gate != nullptr, !development);
    if (gate) {
        QCOMPARE(gate->child(), page);
        QTRY_VERIFY(gate->hasChecked());
    }
    QCOMPARE(window.findChild<WindowsDesktopLayout*>() != nullptr, withShell);
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("devBanner")) != nullptr, development);
}

void TestOrselBimApp::buildsTheGateChainWithABackend_data()
{
    QTest::addColumn<bool>("development");
    QTest::newRow("development") << true;
    QTest::newRow("production") << false;
}

void TestOrselBimApp::buildsTheGateChainWithABackend()
{
    QFETCH(bool, development);
    BackendTestFixture server;
    const std::unique_ptr<BackendClient> client = server.makeClient();
    FakeAppLifecycle lifecycle;
    FakeTimerFactory timers;
    FakeUrlLauncher browser;
    FakeFileDialog dialog;
    FakeDownloadClient downloads;
    PlatformPorts ports;
    ports.lifecycle = &lifecycle;
    ports.timers = &timers;
    ports.urlLauncher = &browser;
    OrselBimAppBackend backend{client.get(), nullptr,
                               std::make_shared<PreferenceStoreFile>(server.folder.filePath(QStringLiteral("prefs"))),
                               &dialog, &downloads};
    const OrselBimApp app(nullptr, ports, nullptr, development, backend,
                          QUrl(QStringLiteral("https://service.example")));
    QWidget window;
    app.build(&window);
    window.resize(420, 720);
    window.show();

    // Nobody is signed in: the app gate shows the sign-in page, in the update gate outside development.
    auto* gate = window.findChild<SupabaseAppGate*>();
    QVERIFY(gate);
    QVERIFY(qobject_cast<EmailAuthPage*>(gate->content()));
    QVERIFY(!window.findChild<MemoInboxPage*>());
    auto* update = window.findChild<AppUpdateGate*>();
    QCOMPARE(update != nullptr, !development);
    if (update)
        QCOMPARE(update->child(), gate);
}

QTEST_MAIN(TestOrselBimApp)
#include "tst_orsel_bim_app.moc"
