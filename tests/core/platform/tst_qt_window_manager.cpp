/*
 * Drives the window manager and lifecycle adapters over a plain QWidget and compares what they
 * report with the widget's own state. Requests go through the adapter's tasks, each awaited before
 * the next, and the answers come back as windowEvent signals caught by a spy. Changes that may
 * need the event loop are polled with the QTRY macros.
 */
#include "core/platform/qt_app_lifecycle.h"
#include "core/platform/qt_window_manager.h"
#include "await_task.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace orsel;
using orsel::test::awaitTask;

// Lets the tests take a WindowEvent out of the QVariant arguments that a QSignalSpy records.
Q_DECLARE_METATYPE(orsel::WindowEvent)

class TestQtWindowManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void preventedCloseOnlyReportsTheEvent();
    void stateChangesBecomeWindowEvents();
    void alwaysOnTopKeepsTheWindowShown();
    void lifecycleFollowsTheWindow();
};

void TestQtWindowManager::preventedCloseOnlyReportsTheEvent()
{
    QWidget window;
    QtWindowManager manager(&window);
    QSignalSpy events(&manager, &WindowManager::windowEvent);
    awaitTask(manager.setPreventClose(true));
    awaitTask(manager.show());
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(events.count(), 1);
    QCOMPARE(events.first().first().value<WindowEvent>(), WindowEvent::close);

    // The same close() that was refused above must now succeed, so the refusal depends on this
    // switch alone.
    awaitTask(manager.setPreventClose(false));
    QVERIFY(window.close());
}

void TestQtWindowManager::stateChangesBecomeWindowEvents()
{
    QWidget window;
    QtWindowManager manager(&window);
    awaitTask(manager.setSize(QSize(420, 720)));
    awaitTask(manager.setMinimumSize(QSize(360, 250)));
    awaitTask(manager.show());
    QCOMPARE(awaitTask(manager.size()), QSize(420, 720));
    QCOMPARE(window.minimumSize(), QSize(360, 250));

    // Attached after the window is shown, so events from showing it do not enter the order checked
    // below.
    QSignalSpy events(&manager, &WindowManager::windowEvent);
    awaitTask(manager.maximize());
    QTRY_VERIFY(awaitTask(manager.isMaximized()));
    awaitTask(manager.unmaximize());
    QTRY_VERIFY(!awaitTask(manager.isMaximized()));
    QList<WindowEvent> seen;
    for (const auto& arguments : events)
        seen << arguments.first().value<WindowEvent>();
    // Both checks are needed before the order: indexOf answers -1 for a missing maximize, which
    // would pass as "earlier".
    QVERIFY(seen.contains(WindowEvent::maximize));
    QVERIFY(seen.contains(WindowEvent::unmaximize));
    QVERIFY(seen.indexOf(WindowEvent::maximize) < seen.indexOf(WindowEvent::unmaximize));
}

void TestQtWindowManager::alwaysOnTopKeepsTheWindowShown()
{
    QWidget window;
    QtWindowManager manager(&window);
    awaitTask(manager.hideTitleBar());
    awaitTask(manager.show());
    // Qt hides a visible widget when its window flags change, so the adapter has to show it again,
    // and the frameless flag set earlier must survive.
    awaitTask(manager.setAlwaysOnTop(true));
    QVERIFY(window.isVisible());
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    awaitTask(manager.setTitle(QStringLiteral("오르셀빔")));
    QCOMPARE(window.windowTitle(), QStringLiteral("오르셀빔"));
}

void TestQtWindowManager::lifecycleFollowsTheWindow()
{
    QWidget window;
    QtAppLifecycle lifecycle(&window);
    QVERIFY(!lifecycle.state());
    window.show();
    QTRY_VERIFY(lifecycle.state().has_value());
    QVERIFY(lifecycle.state() != AppLifecycleState::hidden);
    // Attached once the window is up, so the count of 1 belongs to hiding.
    QSignalSpy changes(&lifecycle, &AppLifecycle::stateChanged);
    window.hide();
    QTRY_COMPARE(lifecycle.state(), std::optional(AppLifecycleState::hidden));
    QCOMPARE(changes.count(), 1);
}

QTEST_MAIN(TestQtWindowManager)
#include "tst_qt_window_manager.moc"
