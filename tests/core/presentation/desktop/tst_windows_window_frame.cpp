/*
 * Checks the Windows window chrome: the resize zones at the edges, the title bar buttons, and the
 * small controls that replace the title bar in compact mode. Each widget test builds on a
 * FakeShell, sends mouse events to child widgets found by object name or type, and reads the
 * result from the shell's state or the window calls it recorded. Effects of clicks are polled with
 * QTRY macros, while changes made by a direct shell event or an awaited task are checked at once.
 * The zone arithmetic is also tested alone, through a static function and a data table.
 */
#include "core/platform/fake_shell.h"
#include "core/presentation/desktop/window_control_button.h"
#include "core/presentation/desktop/windows_desktop_layout.h"
#include "core/presentation/desktop/windows_title_bar.h"
#include "core/presentation/desktop/windows_widget_controls.h"
#include "core/presentation/desktop/windows_window_drag_area.h"
#include "core/presentation/desktop/windows_window_frame.h"
#include "await_task.h"

#include <QCoroTask>
#include <QTest>

using namespace orsel;
using orsel::test::awaitTask;
using namespace orsel::test;

class TestWindowsWindowFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resizeZones_data();
    void resizeZones();
    void zonesResizeAndGoInertWhileMaximized();
    void titleBarButtonsFollowTheShell();
    void compactModeSwapsTitleBarForControls();
};

// The rows use a 420 by 720 window with zones 7 pixels deep: x 0 to 6 is left, x 413 to 419 is
// right, y 0 to 6 is top and y 713 to 719 is bottom.
void TestWindowsWindowFrame::resizeZones_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<int>("edges");
    // Both coordinates are below 7, so two edges combine: 1 for top and 2 for left give 3.
    QTest::newRow("top left corner") << QPoint(3, 6) << false << int(Qt::TopEdge | Qt::LeftEdge);
    QTest::newRow("bottom right corner") << QPoint(419, 719) << false << int(Qt::BottomEdge | Qt::RightEdge);
    QTest::newRow("left side") << QPoint(0, 300) << false << int(Qt::LeftEdge);
    // 420 - 7 = 413 is the innermost column of the right zone; 412 would already be content.
    QTest::newRow("right side, last zone pixel") << QPoint(413, 300) << false << int(Qt::RightEdge);
    // The first pixel past both the left and the top zone, so a comparison that is off by one
    // fails here.
    QTest::newRow("just inside the content") << QPoint(7, 7) << false << 0;
    QTest::newRow("top side") << QPoint(200, 6) << false << int(Qt::TopEdge);
    // The same point in a window that is not maximized would be the top left corner.
    QTest::newRow("maximized is inert") << QPoint(0, 0) << true << 0;
    // Both values are below 7, so a test without a lower bound would take this point for a corner.
    QTest::newRow("outside") << QPoint(-1, 5) << false << 0;
}

void TestWindowsWindowFrame::resizeZones()
{
    QFETCH(QPoint, point);
    QFETCH(bool, maximized);
    QFETCH(int, edges);
    QCOMPARE(int(WindowsWindowFrame::edgesAt(QSize(420, 720), point, maximized)), edges);
}

void TestWindowsWindowFrame::zonesResizeAndGoInertWhileMaximized()
{
    FakeShell f;
    auto* content = new QWidget;
    WindowsWindowFrame frame(f.shell.get(), content);
    frame.resize(420, 720);
    frame.show();
    QCOMPARE(frame.objectName(), QStringLiteral("windowsResizeArea"));
    // The zones lie over the content without shrinking it.
    QCOMPARE(content->geometry(), QRect(0, 0, 420, 720));

    auto* left = frame.findChild<QWidget*>(QStringLiteral("windowsResizeZone-left"));
    auto* corner = frame.findChild<QWidget*>(QStringLiteral("windowsResizeZone-bottom-right"));
    auto* top = frame.findChild<QWidget*>(QStringLiteral("windowsResizeZone-top"));
    QVERIFY(left && corner && top);
    // The side starts below the top corner and ends above the bottom one: 720 - 2 * 7 = 706.
    QCOMPARE(left->geometry(), QRect(0, 7, 7, 706));
    QCOMPARE(corner->geometry(), QRect(413, 713, 7, 7));
    // The cursor's diagonal runs from top left to bottom right, the way this corner moves.
    QCOMPARE(corner->cursor().shape(), Qt::SizeFDiagCursor);

    QTest::mousePress(left, Qt::LeftButton);
    // value(0) gives an empty string while the list is still empty, so polling never indexes past
    // its end. It also requires the resize to be the first window call, which means that showing
    // the frame made none.
    QTRY_COMPARE(f.window.calls.value(0), QStringLiteral("startResizing:%1").arg(int(Qt::LeftEdge)));
    QTest::mouseDClick(top, Qt::LeftButton);
    QTRY_VERIFY(f.window.calls.contains(QStringLiteral("stretchToScreenHeight")));

    // The event goes straight to the shell and the zones must be hidden when it returns, hence no
    // polling.
    f.shell->handleWindowEvent(WindowEvent::maximize);
    QVERIFY(!left->isVisible());
    QVERIFY(!corner->isVisible());
    f.shell->handleWindowEvent(WindowEvent::unmaximize);
    QVERIFY(left->isVisible());
}

void TestWindowsWindowFrame::titleBarButtonsFollowTheShell()
{
    FakeShell f;
    WindowsTitleBar bar(f.shell.get());
    bar.resize(420, 36);
    bar.show();
    QCOMPARE(bar.objectName(), QStringLiteral("windowsTitleBar"));
    QCOMPARE(bar.height(), 36);
    auto* maximize = bar.findChild<WindowControlButton*>(QStringLiteral("windowMaximizeButton"));
    auto* minimize = bar.findChild<WindowControlButton*>(QStringLiteral("windowMinimizeButton"));
    auto* close = bar.findChild<WindowControlButton*>(QStringLiteral("windowCloseButton"));
    // Stops the test before a missing button is dereferenced.
    QVERIFY(maximize && minimize && close);
    QCOMPARE(maximize->size(), QSize(44, 36));
    QCOMPARE(maximize->accessibleName(), QStringLiteral("최대화"));
    QCOMPARE(maximize->iconCodePoint(), icons::kCropSquare);
    QVERIFY(maximize->toolTip().isEmpty());

    // Double-clicking the title bar maximizes, and the button turns into restore.
    auto* drag = bar.findChild<WindowsWindowDragArea*>();
    // 100 from the left and 18 down, half of the bar's height of 36.
    QTest::mouseDClick(drag, Qt::LeftButton, {}, QPoint(100, 18));
    QTRY_VERIFY(f.shell->maximized());
    QCOMPARE(maximize->accessibleName(), QStringLiteral("이전 크기로"));
    QCOMPARE(maximize->iconCodePoint(), icons::kFilterNone);
    // The same button must now undo the maximizing, so its action depends on the shell's state at
    // the time of the click.
    QTest::mouseClick(maximize, Qt::LeftButton);
    QTRY_VERIFY(!f.shell->maximized());

    QTest::mouseClick(minimize, Qt::LeftButton);
    QTRY_VERIFY(f.window.calls.contains(QStringLiteral("minimize")));
    // Close hides to the tray; it never ends the application.
    QTest::mouseClick(close, Qt::LeftButton);
    QTRY_VERIFY(!f.shell->visible());
    QVERIFY(!f.window.calls.contains(QStringLiteral("destroy")));
}

void TestWindowsWindowFrame::compactModeSwapsTitleBarForControls()
{
    FakeShell f;
    auto* content = new QWidget;
    WindowsDesktopLayout layout(f.shell.get(), content);
    layout.resize(420, 720);
    layout.show();
    auto* titleBar = layout.findChild<WindowsTitleBar*>();
    auto* controls = layout.findChild<WindowsWidgetControls*>(QStringLiteral("windowsWidgetControls"));
    QVERIFY(titleBar->isVisible());
    QVERIFY(!controls->isVisible());
    // The title bar takes 36 pixels from the top, which leaves 720 - 36 = 684 for the content.
    QCOMPARE(content->geometry(), QRect(0, 36, 420, 684));

    // Awaited to its end, so the swap can be checked directly below.
    awaitTask(f.shell->toggleCompact());
    QVERIFY(!titleBar->isVisible());
    QVERIFY(controls->isVisible());
    QCOMPARE(content->geometry(), QRect(0, 0, 420, 720));
    // The controls lie over the content at the right, 8 pixels from the edge: 420 - 8 - 108 = 304.
    QCOMPARE(controls->geometry(), QRect(420 - 8 - 108, 0, 108, 48));
    // findChildren also returns hidden widgets, so a count of one shows that the compact controls
    // add no drag area.
    QVERIFY(layout.findChildren<WindowsWindowDragArea*>().size() == 1);  // only the hidden title bar's

    auto* pin = controls->findChild<WindowControlButton*>(QStringLiteral("widgetPinButton"));
    QCOMPARE(pin->size(), QSize(36, 48));
    QCOMPARE(pin->accessibleName(), QStringLiteral("항상 위"));
    QCOMPARE(pin->iconStyle(), IconStyle::outlined);
    QTest::mouseClick(pin, Qt::LeftButton);
    QTRY_VERIFY(f.shell->alwaysOnTop());
    // The name tells what the next click will do, so it turns from pinning to unpinning, while the
    // filled icon shows the current state.
    QCOMPARE(pin->accessibleName(), QStringLiteral("항상 위 해제"));
    QCOMPARE(pin->iconStyle(), IconStyle::filled);
    QCOMPARE(pin->iconColor(), colors::kPrimary);

    // Leaves compact mode through the controls' own button, which must bring back the title bar
    // and its 36 pixels.
    QTest::mouseClick(controls->findChild<WindowControlButton*>(QStringLiteral("widgetExpandButton")), Qt::LeftButton);
    QTRY_VERIFY(!f.shell->compact());
    QVERIFY(titleBar->isVisible());
    QCOMPARE(content->geometry().top(), 36);
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestWindowsWindowFrame)
#include "tst_windows_window_frame.moc"
