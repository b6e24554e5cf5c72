/*
 * Checks what OrselBimApp builds into a plain QWidget: the demonstration inbox without a backend,
 * the sign-in page with one, and a development ribbon that covers no control. The tests wire fake
 * ports, build the root into a window, show it and then look up its parts by class or object name.
 * Ports, app and window are locals declared in that order, so the window is destroyed before what
 * it was built from.
 */
#include "app/orsel_bim_app.h"
#include "core/backend/backend_test_fixture.h"
#include "core/platform/fake_download_client.h"
#include "core/platform/fake_file_dialog.h"
#include "core/platform/preference_store_file.h"
#include "core/presentation/desktop/app_update_gate.h"
#include "core/platform/fake_platform.h"
#include "core/platform/fake_shell.h"
#include "core/platform/platform_ports.h"
#include "core/presentation/desktop/window_control_button.h"
#include "core/presentation/desktop/windows_desktop_layout.h"
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "features/auth/presentation/email_auth_page.h"
#include "features/auth/presentation/supabase_app_gate.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"

#include "app/dev_corner_banner.h"
#include "await_task.h"

#include <QAbstractButton>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

// QTest calls the slot ending in _data first to fill a table, then runs the slot of the same name
// once for each row, where QFETCH reads the columns by name.
class TestOrselBimApp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buildsTheHomeForItsEnvironment_data();
    void buildsTheHomeForItsEnvironment();
    void devRibbonHidesNoControl_data();
    void devRibbonHidesNoControl();
    void buildsTheGateChainWithABackend_data();
    void buildsTheGateChainWithABackend();
};

namespace {

// The platform the root is built on in these tests: the desktop shell and fake ports.
struct AppPlatform {
    FakeShell shell;
    FakeAppLifecycle lifecycle;
    FakeTimerFactory timers;
    PlatformPorts ports;

    AppPlatform()
    {
        ports.lifecycle = &lifecycle;
        ports.timers = &timers;
        ports.makeShareReceiver = FakeShareReceiver::maker();
        ports.clock = timers.localClock();
    }
};

// Where a widget paints something other than its ground, in window coordinates.
QRect paintedArea(QWidget* widget, QWidget* window)
{
    const QImage image = widget->grab().toImage();
    // The top left pixel is taken as the ground, so this suits only widgets that leave that corner
    // unpainted.
    const QRgb ground = image.pixel(0, 0);
    // Starts null, and uniting a null rectangle with a pixel gives just that pixel. A widget of a
    // single colour leaves it empty.
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != ground)
                area |= QRect(x, y, 1, 1);
        }
    }
    // The grab is in device pixels. At a ratio of 1.5, an x of 3 and a width of 10 become 2 and 7
    // logical pixels: the start is rounded down, the width up.
    const qreal ratio = image.devicePixelRatio();
    const QRect logical(qFloor(area.x() / ratio), qFloor(area.y() / ratio), qCeil(area.width() / ratio),
                        qCeil(area.height() / ratio));
    return logical.translated(widget->mapTo(window, QPoint(0, 0)));
}

}  // namespace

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
    AppPlatform platform;
    FakeShell& shell = platform.shell;
    const OrselBimApp app(withShell ? shell.shell.get() : nullptr, platform.ports, nullptr, development);
    QCOMPARE(app.title(), development ? QStringLiteral("오르셀빔 DEV") : QStringLiteral("오르셀빔"));

    QWidget window;
    // Set to the plain title beforehand, so that in development the comparison after build() shows
    // that the root changed it.
    window.setWindowTitle(QStringLiteral("오르셀빔"));
    RootStack* stack = app.build(&window);
    window.resize(420, 720);
    window.show();
    QCOMPARE(window.windowTitle(), development ? QStringLiteral("오르셀빔 DEV") : QStringLiteral("오르셀빔"));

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
        // The update check may finish later, so this runs the event loop until it has, or fails at
        // the time limit.
        QTRY_VERIFY(gate->hasChecked());
    }
    QCOMPARE(window.findChild<WindowsDesktopLayout*>() != nullptr, withShell);
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("devBanner")) != nullptr, development);
}

void TestOrselBimApp::devRibbonHidesNoControl_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("compact");
    QTest::newRow("normal window") << 420 << false;
    QTest::newRow("narrowest window") << 360 << false;
    // Compact also makes the window 420 high instead of 720.
    QTest::newRow("compact window") << 420 << true;
}

void TestOrselBimApp::devRibbonHidesNoControl()
{
    QFETCH(int, width);
    QFETCH(bool, compact);
    AppPlatform platform;
    FakeShell& shell = platform.shell;
    const OrselBimApp app(shell.shell.get(), platform.ports, nullptr, true);
    QWidget window;
    app.build(&window);
    window.resize(width, compact ? 420 : 720);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (compact) {
        // Toggled once the window is up, then sized again, so that everything below is measured at
        // 420 by 420 in the compact state.
        awaitTask(shell.shell->toggleCompact());
        window.resize(width, 420);
    }
    auto* banner = window.findChild<DevCornerBanner*>();
    QVERIFY(banner);
    // Lets pending layout and paint events run before positions are read.
    QTest::qWait(30);
    // Moved from the banner's coordinates to the window's, which paintedArea uses too. The check
    // for emptiness matters because an empty polygon intersects nothing and would let every
    // comparison below pass.
    const QPolygonF ribbon = banner->ribbonArea().translated(banner->mapTo(&window, QPoint(0, 0)));
    QVERIFY(!ribbon.isEmpty());

    QList<QWidget*> controls;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // Bottom destinations are matched by object name, so they count whether or not they are
        // buttons.
        const bool control = qobject_cast<QAbstractButton*>(widget) ||
                             widget->objectName().startsWith(QLatin1String("bottomDestination-"));
        // A control clipped out of view has an empty visible region, and the ribbon cannot hide
        // it.
        if (control && widget->isVisible() && !widget->visibleRegion().isEmpty())
            controls.append(widget);
    }
    // Keeps the loop below from passing merely because few or no controls were found.
    QVERIFY(controls.size() >= 5);
    for (QWidget* control : controls) {
        const QRect painted = paintedArea(control, &window);
        // Only painted parts count here: a control's blank margin may lie under the ribbon.
        QVERIFY2(painted.isEmpty() || !ribbon.intersects(QPolygonF(QRectF(painted))),
                 qPrintable(control->objectName() + QStringLiteral(" is under the ribbon")));
    }
    // The title bar's buttons light up whole under the pointer: the bar leaves the corner to the
    // ribbon. (The compact controls keep their place; their icons stay clear of it.)
    if (compact)
        return;
    const QList<WindowControlButton*> buttons = window.findChildren<WindowControlButton*>();
    QVERIFY(buttons.size() >= 3);
    for (WindowControlButton* button : buttons) {
        if (!button->isVisible())
            continue;
        const QRectF box(button->mapTo(&window, QPoint(0, 0)), QSizeF(button->size()));
        QVERIFY2(!ribbon.intersects(QPolygonF(box)),
                 qPrintable(button->objectName() + QStringLiteral(" is under the ribbon")));
    }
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
    ports.downloads = &downloads;
    ports.makeShareReceiver = FakeShareReceiver::maker();
    ports.clock = timers.localClock();
    // The null is the notification service, which this test does without. The preferences file
    // lies in the fixture's folder.
    OrselBimAppBackend backend{client.get(), nullptr,
                               std::make_shared<PreferenceStoreFile>(server.folder.filePath(QStringLiteral("prefs"))),
                               &dialog};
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
    // Rules out the demonstration inbox, which is the home when no backend is given.
    QVERIFY(!window.findChild<MemoInboxPage*>());
    auto* update = window.findChild<AppUpdateGate*>();
    QCOMPARE(update != nullptr, !development);
    // The update gate holds the app gate as its child, so in production it stands in front of the
    // sign-in page.
    if (update)
        QCOMPARE(update->child(), gate);
}

// Creates the QApplication that widgets need and runs the test slots. The moc include after it is
// needed because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestOrselBimApp)
#include "tst_orsel_bim_app.moc"
