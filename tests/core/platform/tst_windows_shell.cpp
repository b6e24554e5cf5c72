/*
 * Drives the Windows shell over fake ports, covering start-up, the tray, compact and maximized
 * sizes, window events and exit. The fakes log each request in calls, and the tests compare that
 * log with the shell's own flags. Control comes in by three ways: the shell's tasks, events sent
 * by the fake window, and clicks on the fake tray. Work started by an event or click may finish
 * later, so those tests wait with QTRY macros, while an awaited task can be checked at once.
 */
#include "core/platform/fake_platform.h"
#include "core/platform/fake_window_manager.h"
#include "core/platform/windows_shell.h"
#include "core/presentation/app_colors.h"
#include "core/presentation/brand_artwork.h"
#include "core/util/app_failure.h"
#include "await_task.h"

#include <QCoroTask>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orsel;
using orsel::test::awaitTask;
using namespace orsel::test;

Q_DECLARE_METATYPE(orsel::WindowEvent)

class TestWindowsShell : public QObject {
    Q_OBJECT

    struct Fixture {
        // The shell gets pointers to these fakes, so a test declares its Fixture before the shell,
        // which is then destroyed first.
        QTemporaryDir temp;
        FakeWindowManager window;
        FakeSystemTray tray;
        FakeScreenInfo screens;
        std::function<QByteArray()> icon = [] { return trayIconAsset(); };

        // Brings a shell to its normal running state. The window is shown after initialize() has
        // finished, so the logs are cleared only after that wait; otherwise "show" and "focus"
        // would turn up in a test's own expectations. Tests of the start-up calls themselves run
        // initialize() directly.
        std::unique_ptr<WindowsShell> start()
        {
            auto shell = awaitTask(WindowsShell::initialize(
                WindowsShell::Ports{&window, &tray, &screens, temp.path(), icon, color(colors::kWindowBackground)}));
            [[maybe_unused]] const bool shown = QTest::qWaitFor([this] { return window.visible; });
            window.calls.clear();
            tray.calls.clear();
            return shell;
        }
    };

private Q_SLOTS:
    void initializesTheWindowInOrder_data();
    void initializesTheWindowInOrder();
    void centresOnTheDisplayUnderThePointer_data();
    void centresOnTheDisplayUnderThePointer();
    void setsUpTheTrayAndItsFile();
    void trayFailureMakesCloseMinimize();
    void trayIconFileRefusesPlantedLinks();
    void busyGuardDropsOverlappingToggles();
    void compactAndMaximizeInterplay();
    void failedToggleClearsBusyAndPassesOn();
    void windowEventsChangeTheState_data();
    void windowEventsChangeTheState();
    void closeHidesToTrayAndTrayMenuActs();
    void closeDuringExitIsIgnored();
};

void TestWindowsShell::initializesTheWindowInOrder_data()
{
    QTest::addColumn<bool>("startsOddly");
    // The extra calls expected between hiding the title bar and setting the size, needed when the
    // window does not start in its normal state.
    QTest::addColumn<QStringList>("prelude");
    QTest::newRow("plain") << false << QStringList{};
    QTest::newRow("full screen, maximized, minimized")
        << true
        << QStringList{QStringLiteral("setFullScreen:0"), QStringLiteral("unmaximize"), QStringLiteral("restore")};
}

void TestWindowsShell::initializesTheWindowInOrder()
{
    QFETCH(bool, startsOddly);
    QFETCH(QStringList, prelude);
    Fixture f;
    // Sets the three states together, so one row covers leaving each of them and the order in
    // which that happens.
    f.window.fullScreenState = f.window.maximizedState = f.window.minimizedState = startsOddly;
    auto shell = awaitTask(WindowsShell::initialize(
        WindowsShell::Ports{&f.window, &f.tray, &f.screens, f.temp.path(), f.icon, color(colors::kWindowBackground)}));

    QStringList expected{QStringLiteral("ensureInitialized"), QStringLiteral("setPreventClose:1"),
                         QStringLiteral("waitUntilReadyToShow"), QStringLiteral("hideTitleBar")};
    expected << prelude;
    // The position centres 420x720 on the 1920x1040 display: (1920 - 420) / 2 = 750 and (1040 -
    // 720) / 2 = 160.
    expected << QStringLiteral("setSize:420x720") << QStringLiteral("setPosition:750,160")
             << QStringLiteral("setMinimumSize:360x250") << QStringLiteral("setBackgroundColor:#fffbfcfc")
             << QStringLiteral("setTitle:오르셀빔");
    QCOMPARE(f.window.calls, expected);
    // Must come before the event loop runs again, since that is what lets the window appear.
    QVERIFY(!f.window.visible);

    // Shown and focused only after the first frame.
    QTRY_VERIFY(f.window.visible);
    QCOMPARE(f.window.calls.mid(expected.size()), (QStringList{QStringLiteral("show"), QStringLiteral("focus")}));
    QVERIFY(!shell->compact());
    QVERIFY(shell->focused());
    QVERIFY(shell->visible());
}

void TestWindowsShell::centresOnTheDisplayUnderThePointer_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("expected");
    // Works out to 2350,140: the display's left edge at 1920 plus 430, and 140 from the top.
    // Without the left edge the window would land on the first display.
    QTest::newRow("second display") << QPoint(2500, 300) << QPoint(1920 + (1280 - 420) / 2, (1000 - 720) / 2);
    // Falls back to the 1920x1040 display, which gives 750,160.
    QTest::newRow("pointer on no display") << QPoint(-500, -500) << QPoint((1920 - 420) / 2, (1040 - 720) / 2);
}

void TestWindowsShell::centresOnTheDisplayUnderThePointer()
{
    QFETCH(QPoint, cursor);
    QFETCH(QPoint, expected);
    Fixture f;
    f.screens.displays.append(DisplayInfo{QRect(1920, 0, 1280, 1000)});
    f.screens.cursor = cursor;
    auto shell = f.start();
    QCOMPARE(f.window.position, expected);
}

void TestWindowsShell::setsUpTheTrayAndItsFile()
{
    Fixture f;
    // Not through start(), which would clear the tray calls compared below.
    auto shell = awaitTask(WindowsShell::initialize(
        WindowsShell::Ports{&f.window, &f.tray, &f.screens, f.temp.path(), f.icon, color(colors::kWindowBackground)}));
    QVERIFY(shell->trayReady());
    QCOMPARE(f.tray.calls, (QStringList{QStringLiteral("setIcon"), QStringLiteral("setToolTip:오르셀빔"),
                                        QStringLiteral("setContextMenu")}));
    QCOMPARE(f.tray.iconPath, f.temp.filePath(QStringLiteral("orsel_bim/tray_icon.ico")));
    QFile file(f.tray.iconPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), trayIconAsset());

    QStringList keys;
    QStringList labels;
    for (const TrayMenuItem& item : f.tray.menu) {
        keys << item.key;
        labels << item.label;
    }
    // The empty third entry is the separator, which has neither key nor label.
    QCOMPARE(keys, (QStringList{QStringLiteral("show_window"), QStringLiteral("hide_window"), QString(),
                                QStringLiteral("exit_app")}));
    QCOMPARE(labels, (QStringList{QStringLiteral("오르셀빔 열기"), QStringLiteral("창 숨기기"), QString(),
                                  QStringLiteral("종료")}));
    QCOMPARE(f.tray.menu.at(2).kind, TrayMenuItem::Kind::separator);

    // Rewritten at every start.
    QVERIFY(QFile::remove(f.tray.iconPath));
    auto second = f.start();
    QVERIFY(QFile::exists(f.temp.filePath(QStringLiteral("orsel_bim/tray_icon.ico"))));
}

void TestWindowsShell::trayFailureMakesCloseMinimize()
{
    Fixture f;
    // The failure does not stop the start: initialize() still returns a shell, with trayReady()
    // false.
    f.tray.failSetIcon = true;
    auto shell = f.start();
    QVERIFY(!shell->trayReady());

    // The close button never ends the program: without a tray it only minimizes, every time.
    for (int round = 0; round < 2; ++round) {
        // Cleared in each round, so the second close has to produce the same two calls by itself.
        f.window.calls.clear();
        awaitTask(shell->requestClose());
        QTRY_COMPARE(f.window.calls, (QStringList{QStringLiteral("close"), QStringLiteral("minimize")}));
        QVERIFY(!shell->exiting());
    }
    QVERIFY(!f.tray.calls.contains(QStringLiteral("destroy")));
}

void TestWindowsShell::trayIconFileRefusesPlantedLinks()
{
    {
        // A link planted at the file's name is replaced; its target stays untouched.
        Fixture f;
        const QString victim = f.temp.filePath(QStringLiteral("victim.txt"));
        QFile target(victim);
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write("keep");
        target.close();
        // Made in advance so that the link can lie inside it; the shell has to accept this folder,
        // as it is a real one.
        QVERIFY(QDir(f.temp.path()).mkdir(QStringLiteral("orsel_bim")));
        QVERIFY(QFile::link(victim, f.temp.filePath(QStringLiteral("orsel_bim/tray_icon.ico"))));
        auto shell = f.start();
        QVERIFY(shell->trayReady());
        // Opening the planted name for writing would follow the link and overwrite "keep". The two
        // checks together show that the link was replaced and not written through.
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("keep"));
        QVERIFY(!QFileInfo(f.tray.iconPath).isSymLink());
    }
    {
        // A folder that is a link elsewhere is not used at all.
        Fixture f;
        QTemporaryDir elsewhere;
        // Here the folder's own name is the link. The shell gives up the tray instead of writing,
        // so closing minimizes as it does after a failed icon.
        QVERIFY(QFile::link(elsewhere.path(), f.temp.filePath(QStringLiteral("orsel_bim"))));
        auto shell = f.start();
        QVERIFY(!shell->trayReady());
        QVERIFY(!QFile::exists(QDir(elsewhere.path()).filePath(QStringLiteral("tray_icon.ico"))));
    }
}

void TestWindowsShell::busyGuardDropsOverlappingToggles()
{
    Fixture f;
    auto shell = f.start();
    f.window.currentSize = QSize(500, 800);
    // Makes the fake suspend the next toggle before its setSize is logged, which keeps the shell
    // busy while the others arrive.
    f.window.holdNextSize = true;

    // Not awaited: a QCoro task runs at once up to its first suspension, so busy() is already true
    // when this call returns.
    auto first = shell->toggleCompact();
    QVERIFY(shell->busy());
    // Overlapping calls finish without doing anything and are not queued. A queued second toggle
    // would run after the release and switch compact off again.
    awaitTask(shell->toggleCompact());
    awaitTask(shell->toggleMaximizeWindow());
    QVERIFY(f.window.calls.isEmpty());

    f.window.releaseHeld();
    awaitTask(std::move(first));
    QVERIFY(!shell->busy());
    QVERIFY(shell->compact());
    QCOMPARE(f.window.calls, QStringList{QStringLiteral("setSize:420x420")});
    // The size before the toggle is kept for the way back.
    QCOMPARE(shell->expandedSize(), QSize(500, 800));
}

void TestWindowsShell::compactAndMaximizeInterplay()
{
    Fixture f;
    auto shell = f.start();
    QSignalSpy changed(shell.get(), &ChangeNotifier::changed);

    // Entering compact from a maximized window unmaximizes first and remembers that size.
    f.window.maximizedState = true;
    f.window.currentSize = QSize(1920, 1040);
    awaitTask(shell->toggleCompact());
    // The window has to leave the maximized state before it can take the compact size.
    QCOMPARE(f.window.calls, (QStringList{QStringLiteral("unmaximize"), QStringLiteral("setSize:420x420")}));
    QVERIFY(shell->compact());
    QVERIFY(!shell->maximized());
    QCOMPARE(shell->expandedSize(), QSize(1920, 1040));

    // Leaving compact remembers the compact size the user dragged to.
    f.window.currentSize = QSize(400, 380);
    f.window.calls.clear();
    awaitTask(shell->toggleCompact());
    QCOMPARE(f.window.calls, QStringList{QStringLiteral("setSize:1920x1040")});
    QCOMPARE(shell->compactSize(), QSize(400, 380));
    // The third toggle uses the stored 400x380 and not the first compact size of 420x420.
    awaitTask(shell->toggleCompact());
    QCOMPARE(f.window.currentSize, QSize(400, 380));

    // Maximizing from compact stores the compact size, restores the expanded one, then maximizes.
    f.window.currentSize = QSize(410, 390);
    f.window.calls.clear();
    awaitTask(shell->toggleMaximizeWindow());
    // The expanded size goes first because a desktop returns to the size from before maximizing;
    // otherwise unmaximizing would lead back to 410x390.
    QCOMPARE(f.window.calls, (QStringList{QStringLiteral("setSize:1920x1040"), QStringLiteral("maximize")}));
    QVERIFY(!shell->compact());
    QVERIFY(shell->maximized());
    QCOMPARE(shell->compactSize(), QSize(410, 390));

    // Unmaximizing afterwards leaves compact mode off.
    awaitTask(shell->toggleMaximizeWindow());
    QVERIFY(!shell->maximized());
    QVERIFY(!shell->compact());

    // A maximize from the system switches compact off without restoring the expanded size.
    awaitTask(shell->toggleCompact());
    f.window.calls.clear();
    // Comes from the window and not from a shell method, so the shell may update its flags but
    // must not send requests back.
    f.window.emitEvent(WindowEvent::maximize);
    QVERIFY(!shell->compact());
    QVERIFY(shell->maximized());
    QVERIFY(f.window.calls.isEmpty());
    // A lower bound, which leaves open how many notifications one toggle sends.
    QVERIFY(changed.count() >= 6);
}

void TestWindowsShell::failedToggleClearsBusyAndPassesOn()
{
    Fixture f;
    auto shell = f.start();
    f.window.failNextSetSize = true;
    // Awaited inside a coroutine: waitFor itself does not return when the task throws.
    bool failed = false;
    // The shell and the flag are parameters because a coroutine keeps those in its own frame,
    // while captures stay in the lambda object. The flag is a reference to the local above, which
    // outlives the awaited task.
    awaitTask([](WindowsShell* shell, bool& failed) -> QCoro::Task<> {
        try {
            co_await shell->toggleCompact();
        } catch (const AppFailure& error) {
            // Comparing the message makes sure that the fake's error came through unchanged, and
            // not another AppFailure.
            failed = error.message() == QLatin1String("size refused");
        }
    }(shell.get(), failed));
    QVERIFY(failed);
    // A busy flag left set would drop every later toggle. The mode must not have changed either,
    // so the next toggle enters compact instead of leaving it.
    QVERIFY(!shell->busy());
    QVERIFY(!shell->compact());
    awaitTask(shell->toggleCompact());
    QVERIFY(shell->compact());
}

namespace {

// Joins the flags that are set in a fixed order, so one comparison covers all five and a failure
// shows the whole state. With none set the result is empty.
QString flags(const WindowsShell& shell)
{
    QStringList on;
    if (shell.focused())
        on << QStringLiteral("focused");
    if (shell.visible())
        on << QStringLiteral("visible");
    if (shell.maximized())
        on << QStringLiteral("maximized");
    if (shell.minimized())
        on << QStringLiteral("minimized");
    if (shell.compact())
        on << QStringLiteral("compact");
    return on.join(QLatin1Char(' '));
}

}  // namespace

void TestWindowsShell::windowEventsChangeTheState_data()
{
    // Steps that bring a freshly started shell, which is focused and visible, to the state in
    // "before".
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<WindowEvent>("event");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Hiding clears both flags, and a focus event sets both again, since a window with focus must
    // be on screen.
    QTest::newRow("focus after hiding") << QStringList{QStringLiteral("hide")} << WindowEvent::focus << QString()
                                        << QStringLiteral("focused visible");
    QTest::newRow("blur") << QStringList{} << WindowEvent::blur << QStringLiteral("focused visible")
                          << QStringLiteral("visible");
    QTest::newRow("maximize ends compact")
        << QStringList{QStringLiteral("compact")} << WindowEvent::maximize << QStringLiteral("focused visible compact")
        << QStringLiteral("focused visible maximized");
    QTest::newRow("unmaximize") << QStringList{QStringLiteral("maximize")} << WindowEvent::unmaximize
                                << QStringLiteral("focused visible maximized") << QStringLiteral("focused visible");
    // Minimizing takes the focus but leaves the window counted as visible; hiding is a separate
    // state.
    QTest::newRow("minimize") << QStringList{} << WindowEvent::minimize << QStringLiteral("focused visible")
                              << QStringLiteral("visible minimized");
    // Hiding does not clear minimized. Restoring does, and makes the window visible, but focus
    // waits for an event of its own.
    QTest::newRow("restore after hiding")
        << QStringList{QStringLiteral("minimize"), QStringLiteral("hide")} << WindowEvent::restore
        << QStringLiteral("minimized") << QStringLiteral("visible");
    QTest::newRow("other is ignored") << QStringList{} << WindowEvent::other << QStringLiteral("focused visible")
                                      << QStringLiteral("focused visible");
}

void TestWindowsShell::windowEventsChangeTheState()
{
    QFETCH(QStringList, setup);
    QFETCH(WindowEvent, event);
    QFETCH(QString, before);
    QFETCH(QString, after);
    Fixture f;
    auto shell = f.start();
    for (const QString& step : setup) {
        if (step == QLatin1String("hide")) {
            // The tray click starts work that finishes later, hence the wait. The maximize and
            // minimize steps call the handler directly, which changes the flags before it returns.
            f.tray.clickMenuItem(WindowsShell::kHideWindowItem);
            QTRY_VERIFY(!shell->visible());
        } else if (step == QLatin1String("compact")) {
            awaitTask(shell->toggleCompact());
        } else if (step == QLatin1String("maximize")) {
            shell->handleWindowEvent(WindowEvent::maximize);
        } else if (step == QLatin1String("minimize")) {
            shell->handleWindowEvent(WindowEvent::minimize);
        }
    }
    // Proves the setup first, so that "after" can be put down to the one event.
    QCOMPARE(flags(*shell), before);
    // Attached after the setup, whose own notifications would spoil the exact count.
    QSignalSpy changed(shell.get(), &ChangeNotifier::changed);
    f.window.emitEvent(event);
    QCOMPARE(flags(*shell), after);
    // One event gives one notification even if several flags change; an ignored event gives none.
    QCOMPARE(changed.count(), event == WindowEvent::other ? 0 : 1);
}

void TestWindowsShell::closeHidesToTrayAndTrayMenuActs()
{
    Fixture f;
    auto shell = f.start();
    QVERIFY(shell->trayReady());
    QSignalSpy changed(shell.get(), &ChangeNotifier::changed);

    awaitTask(shell->requestClose());
    QTRY_VERIFY(f.window.calls.contains(QStringLiteral("hide")));
    QVERIFY(!shell->visible());
    QVERIFY(!shell->focused());
    // With a tray the close button hides the window, and the program goes on running.
    QVERIFY(!f.window.calls.contains(QStringLiteral("destroy")));

    // Show from the tray restores a minimized window first.
    f.window.minimizedState = true;
    f.window.calls.clear();
    f.tray.clickMenuItem(WindowsShell::kShowWindowItem);
    QTRY_VERIFY(shell->visible());
    QCOMPARE(f.window.calls, (QStringList{QStringLiteral("restore"), QStringLiteral("show"), QStringLiteral("focus")}));
    QVERIFY(shell->focused());
    QVERIFY(!shell->minimized());

    f.tray.clickMenuItem(WindowsShell::kHideWindowItem);
    QTRY_VERIFY(!shell->visible());
    // A plain press on the icon shows the hidden window, while the right button opens the menu.
    f.tray.pressIcon();
    QTRY_VERIFY(shell->visible());
    f.tray.pressIconRight();
    QTRY_VERIFY(f.tray.calls.contains(QStringLiteral("popUpContextMenu")));

    f.window.calls.clear();
    f.tray.clickMenuItem(WindowsShell::kExitAppItem);
    QTRY_VERIFY(f.window.calls.contains(QStringLiteral("destroy")));
    // Checked without waiting: by the time the window is destroyed, the tray icon must be gone
    // too.
    QVERIFY(f.tray.calls.contains(QStringLiteral("destroy")));
    QVERIFY(shell->exiting());
}

void TestWindowsShell::closeDuringExitIsIgnored()
{
    Fixture f;
    auto shell = f.start();
    f.tray.clickMenuItem(WindowsShell::kExitAppItem);
    QTRY_VERIFY(shell->exiting());
    f.window.calls.clear();
    // The tray works in this fixture, so outside an exit this event would hide the window.
    shell->handleWindowEvent(WindowEvent::close);
    // Gives work started by the event a chance to run; checked at once, the empty log would prove
    // little.
    QTest::qWait(10);
    QVERIFY(f.window.calls.isEmpty());
}

QTEST_MAIN(TestWindowsShell)
#include "tst_windows_shell.moc"
