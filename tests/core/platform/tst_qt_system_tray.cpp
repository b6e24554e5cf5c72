// The tray adapter and the shell's exit path on a real X display with a tray host (Xvfb and
// IceWM, started by the test itself).

#include "await_task.h"
#include "core/async/start_without_waiting.h"
#include "core/platform/qt_screen_info.h"
#include "core/platform/qt_system_tray.h"
#include "core/platform/qt_window_manager.h"
#include "core/platform/tray_icon_file.h"
#include "core/platform/windows_shell.h"
#include "core/platform/x11_desktop.h"
#include "core/presentation/app_colors.h"
#include "core/presentation/brand_artwork.h"
#include "patient_try.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace orsel;
using namespace orsel::test;

namespace {

// The visible popup menu that holds the item of this key, once it is shown.
QMenu* shownMenuWith(const QString& key)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (menu && menu->isVisible() && menu->findChild<QAction*>(key))
            return menu;
    }
    return nullptr;
}

// The window through which the tray host shows the icon; it takes the clicks on the icon.
QWidget* trayIconWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (QByteArray(widget->metaObject()->className()) == "QSystemTrayIconSys")
            return widget;
    }
    return nullptr;
}

// Moves the pointer of the display to a point of the screen and clicks there, as a person does:
// the events come from the X server, through the tray host and Qt's own delivery.
bool clickOnScreen(QPoint point, int button)
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    return QProcess::execute(xdotool, {QStringLiteral("mousemove"), QString::number(point.x()),
                                       QString::number(point.y()), QStringLiteral("click"), QString::number(button)}) ==
           0;
}

QPoint itemCentre(QMenu* menu, const QString& key)
{
    return menu->mapToGlobal(menu->actionGeometry(menu->findChild<QAction*>(key)).center());
}

// Clicks an item of the shown menu.
void clickItem(QMenu* menu, const QString& key)
{
    QVERIFY(clickOnScreen(itemCentre(menu, key), 1));
}

}  // namespace

class TestQtSystemTray : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void showsTheIconAndReportsItsButtons();
    void aClickWhoseHandlerDestroysTheTrayIsSafe();
    void theExitItemEndsTheEventLoop();

private:
    QTemporaryDir m_temp;
    QString m_iconPath;
};

void TestQtSystemTray::initTestCase()
{
    const X11Desktop& desktop = X11Desktop::current();
    if (!desktop.isRunning())
        QSKIP(qPrintable(QStringLiteral("no X display with a tray host for the tray: ") + desktop.whyNotRunning()));
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool, which clicks on the display as a person does, is not installed (Debian package xdotool)");
    qInfo("Running on the display %s of Xvfb with IceWM's tray, clicked through xdotool",
          qPrintable(desktop.display()));
    QTRY_VERIFY_PATIENT(QSystemTrayIcon::isSystemTrayAvailable());
    m_iconPath = writeTrayIconFile(m_temp.path(), trayIconAsset());
}

void TestQtSystemTray::showsTheIconAndReportsItsButtons()
{
    QtSystemTray tray;
    QSignalSpy left(&tray, &SystemTray::iconMouseDown);
    QSignalSpy right(&tray, &SystemTray::iconRightMouseDown);
    awaitTask(tray.setIcon(m_iconPath));
    awaitTask(tray.setToolTip(QStringLiteral("오르셀빔")));
    awaitTask(tray.setContextMenu(WindowsShell::trayMenu()));
    auto* icon = tray.findChild<QSystemTrayIcon*>();
    QVERIFY(icon);
    QVERIFY(icon->isVisible());
    QCOMPARE(icon->toolTip(), QStringLiteral("오르셀빔"));
    // Docked: the tray host gave the icon its place.
    QTRY_VERIFY_PATIENT(!icon->geometry().isEmpty());
    QTRY_VERIFY_PATIENT(trayIconWindow());

    // The tray host may still be placing the icon: clicked again until a click lands on it.
    QTRY_VERIFY_PATIENT(!left.isEmpty() || (clickOnScreen(icon->geometry().center(), 1) && false));
    QTRY_VERIFY_PATIENT(!right.isEmpty() || (clickOnScreen(icon->geometry().center(), 3) && false));
    // The shell pops the menu up itself on the right button; the icon has none of its own.
    QVERIFY(!shownMenuWith(QStringLiteral("exit_app")));

    awaitTask(tray.popUpContextMenu());
    QTRY_VERIFY_PATIENT(shownMenuWith(QStringLiteral("exit_app")));
    QMenu* menu = shownMenuWith(QStringLiteral("exit_app"));
    QStringList labels;
    for (QAction* action : menu->actions())
        labels << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(labels, (QStringList{QStringLiteral("오르셀빔 열기"), QStringLiteral("창 숨기기"), QStringLiteral("-"),
                                  QStringLiteral("종료")}));
    QSignalSpy clicked(&tray, &SystemTray::menuItemClicked);
    clickItem(menu, QStringLiteral("hide_window"));
    QTRY_COMPARE_PATIENT(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), int(WindowsShell::kHideWindowItem));
}

void TestQtSystemTray::aClickWhoseHandlerDestroysTheTrayIsSafe()
{
    QtSystemTray tray;
    awaitTask(tray.setIcon(m_iconPath));
    awaitTask(tray.setContextMenu(WindowsShell::trayMenu()));
    QPointer<QSystemTrayIcon> icon = tray.findChild<QSystemTrayIcon*>();
    awaitTask(tray.popUpContextMenu());
    QTRY_VERIFY_PATIENT(shownMenuWith(QStringLiteral("exit_app")));
    QPointer<QMenu> menu = shownMenuWith(QStringLiteral("exit_app"));
    // As the shell's exit does: the menu's own click destroys the tray. The menu is still
    // delivering that click, so neither it nor the icon may be deleted yet; the icon leaves the
    // tray at once.
    int clicks = 0;
    bool menuLivedThroughTheClick = false;
    bool iconLeftTheTray = false;
    connect(&tray, &SystemTray::menuItemClicked, &tray, [&](int) {
        ++clicks;
        startWithoutWaiting(tray.destroy(), QStringLiteral("Tray could not be destroyed: "));
        menuLivedThroughTheClick = !menu.isNull() && !icon.isNull();
        iconLeftTheTray = icon && !icon->isVisible();
    });

    clickItem(menu, QStringLiteral("exit_app"));
    QTRY_COMPARE_PATIENT(clicks, 1);
    QVERIFY(menuLivedThroughTheClick);
    QVERIFY(iconLeftTheTray);
    // Deleted once the click is over.
    QTRY_VERIFY(menu.isNull());
    QTRY_VERIFY(icon.isNull());

    // A second destroy, and a menu set again on the destroyed tray, are harmless.
    awaitTask(tray.destroy());
    awaitTask(tray.setContextMenu(WindowsShell::trayMenu()));
}

void TestQtSystemTray::theExitItemEndsTheEventLoop()
{
    QWidget window;
    QtWindowManager windowManager(&window);
    QtSystemTray tray;
    QtScreenInfo screens;
    QTemporaryDir folder;
    WindowsShell::Ports ports{&windowManager,
                              &tray,
                              &screens,
                              folder.path(),
                              [] { return trayIconAsset(); },
                              color(colors::kWindowBackground)};
    std::unique_ptr<WindowsShell> shell = awaitTask(WindowsShell::initialize(std::move(ports)));
    QVERIFY(shell->trayReady());
    QTRY_VERIFY_PATIENT(window.isVisible());
    QTRY_VERIFY_PATIENT(trayIconWindow());

    // The right button on the icon opens the menu; "종료" is clicked from inside the event loop,
    // as a person does, and the loop must end with code 0 and nothing touched after its deletion.
    QPointer<QSystemTrayIcon> icon = tray.findChild<QSystemTrayIcon*>();
    QTRY_VERIFY_PATIENT(!icon->geometry().isEmpty());
    QTRY_VERIFY_PATIENT(shownMenuWith(QStringLiteral("exit_app")) ||
                        (clickOnScreen(icon->geometry().center(), 3) && false));
    QPointer<QMenu> menu = shownMenuWith(QStringLiteral("exit_app"));
    // A click that a busy display delivers before the menu has its pointer grab goes nowhere, so
    // it is clicked again while the menu stays open.
    QTimer clicker;
    connect(&clicker, &QTimer::timeout, qApp, [menu, &shell] {
        if (menu && menu->isVisible() && !shell->exiting())
            clickItem(menu, QStringLiteral("exit_app"));
    });
    clicker.start(500);
    QTimer::singleShot(0, menu, [menu] { clickItem(menu, QStringLiteral("exit_app")); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, qApp, [] { QCoreApplication::exit(2); });
    watchdog.start(120000);
    QCOMPARE(QApplication::exec(), 0);

    QVERIFY(shell->exiting());
    QVERIFY(!window.isVisible());
    // The loop's end delivers the deletions that waited for the click to finish.
    QVERIFY(menu.isNull());
    QVERIFY(icon.isNull());
}

ORSEL_X11_DESKTOP_TEST_MAIN(TestQtSystemTray)
#include "tst_qt_system_tray.moc"
