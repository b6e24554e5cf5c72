// The window manager adapter against a real window manager: IceWM on an X display of the test's
// own (Xvfb), both started by the test. Here the window's state changes are the window manager's
// answers, which arrive later, so every check waits for them.

#include "await_task.h"
#include "core/platform/qt_window_manager.h"
#include "core/platform/x11_desktop.h"
#include "patient_try.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

Q_DECLARE_METATYPE(orsel::WindowEvent)

namespace {

QList<WindowEvent> eventsOf(const QSignalSpy& spy)
{
    QList<WindowEvent> events;
    for (const QList<QVariant>& arguments : spy)
        events << arguments.first().value<WindowEvent>();
    return events;
}

// Exposed is not yet managed: a window mapped while the window manager was still starting, or one
// it has not framed yet, loses a state change asked for now. A person meets the window framed.
bool framedByTheWindowManager(const QWidget& window)
{
    return window.frameGeometry() != window.geometry();
}

}  // namespace

class TestQtWindowManagerOnDesktop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void showsFocusesAndHides();
    void minimizesAndRestores();
    void maximizesToTheWorkAreaAndBack();
    void aCloseFromTheWindowManagerIsOnlyReported();
};

void TestQtWindowManagerOnDesktop::initTestCase()
{
    const X11Desktop& desktop = X11Desktop::current();
    if (!desktop.isRunning())
        QSKIP(qPrintable(QStringLiteral("no X display with a window manager: ") + desktop.whyNotRunning()));
    qInfo("Running on the display %s of Xvfb with IceWM", qPrintable(desktop.display()));
}

void TestQtWindowManagerOnDesktop::showsFocusesAndHides()
{
    QWidget window;
    QtWindowManager manager(&window);
    QSignalSpy events(&manager, &WindowManager::windowEvent);
    awaitTask(manager.hideTitleBar());
    awaitTask(manager.setSize(QSize(420, 720)));
    awaitTask(manager.setMinimumSize(QSize(360, 250)));
    awaitTask(manager.setTitle(QStringLiteral("오르셀빔")));
    awaitTask(manager.show());
    awaitTask(manager.focus());
    QVERIFY(QTest::qWaitForWindowExposed(&window, 60000));
    QTRY_VERIFY_PATIENT(window.isActiveWindow());
    QTRY_VERIFY_PATIENT(eventsOf(events).contains(WindowEvent::focus));
    QCOMPARE(awaitTask(manager.size()), QSize(420, 720));

    awaitTask(manager.hide());
    QTRY_VERIFY_PATIENT(!window.isVisible());
    awaitTask(manager.show());
    QVERIFY(QTest::qWaitForWindowExposed(&window, 60000));
    awaitTask(manager.setAlwaysOnTop(true));
    QTRY_VERIFY_PATIENT(window.isVisible());
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
}

void TestQtWindowManagerOnDesktop::minimizesAndRestores()
{
    QWidget window;
    QtWindowManager manager(&window);
    awaitTask(manager.setSize(QSize(420, 720)));
    awaitTask(manager.show());
    QVERIFY(QTest::qWaitForWindowExposed(&window, 60000));
    QTRY_VERIFY_PATIENT(framedByTheWindowManager(window));
    QSignalSpy events(&manager, &WindowManager::windowEvent);

    awaitTask(manager.minimize());
    QTRY_VERIFY_PATIENT(awaitTask(manager.isMinimized()));
    QTRY_VERIFY_PATIENT(eventsOf(events).contains(WindowEvent::minimize));
    awaitTask(manager.restore());
    QTRY_VERIFY_PATIENT(!awaitTask(manager.isMinimized()));
    QTRY_VERIFY_PATIENT(eventsOf(events).contains(WindowEvent::restore));
    QVERIFY(QTest::qWaitForWindowExposed(&window, 60000));
}

void TestQtWindowManagerOnDesktop::maximizesToTheWorkAreaAndBack()
{
    QWidget window;
    QtWindowManager manager(&window);
    awaitTask(manager.setSize(QSize(420, 720)));
    awaitTask(manager.show());
    QVERIFY(QTest::qWaitForWindowExposed(&window, 60000));
    QTRY_VERIFY_PATIENT(framedByTheWindowManager(window));
    QSignalSpy events(&manager, &WindowManager::windowEvent);

    awaitTask(manager.maximize());
    QTRY_VERIFY_PATIENT(awaitTask(manager.isMaximized()));
    // The window manager gives it the screen less its task bar.
    const QRect available = window.screen()->availableGeometry();
    QTRY_VERIFY_PATIENT(window.width() > 420 && window.height() > 720);
    QVERIFY(window.width() <= available.width());
    awaitTask(manager.unmaximize());
    QTRY_VERIFY_PATIENT(!awaitTask(manager.isMaximized()));
    QTRY_COMPARE_PATIENT(window.size(), QSize(420, 720));
    const QList<WindowEvent> seen = eventsOf(events);
    QVERIFY(seen.indexOf(WindowEvent::maximize) >= 0);
    QVERIFY(seen.indexOf(WindowEvent::maximize) < seen.indexOf(WindowEvent::unmaximize));
}

void TestQtWindowManagerOnDesktop::aCloseFromTheWindowManagerIsOnlyReported()
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        QSKIP("xdotool, which presses the window manager's close key, is not installed (Debian package xdotool)");
    QWidget window;
    QtWindowManager manager(&window);
    awaitTask(manager.setPreventClose(true));
    awaitTask(manager.setSize(QSize(420, 720)));
    awaitTask(manager.show());
    awaitTask(manager.focus());
    QVERIFY(QTest::qWaitForWindowExposed(&window, 60000));
    QTRY_VERIFY_PATIENT(window.isActiveWindow());
    QTRY_VERIFY_PATIENT(framedByTheWindowManager(window));
    QSignalSpy events(&manager, &WindowManager::windowEvent);

    // IceWM's close key, pressed as a person does, asks the window to close (WM_DELETE_WINDOW),
    // as its close button does.
    const QStringList closeKey{QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4")};
    QCOMPARE(QProcess::execute(xdotool, closeKey), 0);
    QTRY_VERIFY_PATIENT(eventsOf(events).contains(WindowEvent::close));
    QVERIFY(window.isVisible());

    // Once allowed, the same request closes it.
    awaitTask(manager.setPreventClose(false));
    QTRY_VERIFY_PATIENT(window.isActiveWindow());
    QCOMPARE(QProcess::execute(xdotool, closeKey), 0);
    QTRY_VERIFY_PATIENT(!window.isVisible());
}

ORSEL_X11_DESKTOP_TEST_MAIN(TestQtWindowManagerOnDesktop)
#include "tst_qt_window_manager_on_desktop.moc"
