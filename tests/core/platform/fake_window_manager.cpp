/*
 * Operations write their name and arguments into one log and update the matching field, if there
 * is one. The state queries log nothing, so they do not disturb a sequence that a test expects.
 * Nothing here really waits except size(), which can be held once to let other calls run in
 * between, and setSize() can be made to fail once.
 */
#include "core/platform/fake_window_manager.h"

#include "core/util/app_failure.h"

namespace orsel::test {

QCoro::Task<> FakeWindowManager::ensureInitialized()
{
    calls << QStringLiteral("ensureInitialized");
    co_return;
}

QCoro::Task<> FakeWindowManager::setPreventClose(bool prevent)
{
    // A flag is logged as 1 or 0, for example setPreventClose:1.
    calls << QStringLiteral("setPreventClose:%1").arg(prevent);
    co_return;
}

QCoro::Task<> FakeWindowManager::waitUntilReadyToShow()
{
    calls << QStringLiteral("waitUntilReadyToShow");
    co_return;
}

QCoro::Task<> FakeWindowManager::hideTitleBar()
{
    calls << QStringLiteral("hideTitleBar");
    co_return;
}

QCoro::Task<bool> FakeWindowManager::isFullScreen()
{
    co_return fullScreenState;
}

QCoro::Task<> FakeWindowManager::setFullScreen(bool fullScreen)
{
    calls << QStringLiteral("setFullScreen:%1").arg(fullScreen);
    // Leaves maximizedState alone, so a maximized window is still maximized after full screen.
    fullScreenState = fullScreen;
    co_return;
}

QCoro::Task<bool> FakeWindowManager::isMaximized()
{
    co_return maximizedState;
}

QCoro::Task<bool> FakeWindowManager::isMinimized()
{
    co_return minimizedState;
}

QCoro::Task<> FakeWindowManager::restore()
{
    calls << QStringLiteral("restore");
    // Undoes only the minimizing: a window that was maximized before stays so, and unmaximize() is
    // needed to change that.
    minimizedState = false;
    co_return;
}

QCoro::Task<> FakeWindowManager::maximize()
{
    calls << QStringLiteral("maximize");
    maximizedState = true;
    co_return;
}

QCoro::Task<> FakeWindowManager::unmaximize()
{
    calls << QStringLiteral("unmaximize");
    maximizedState = false;
    co_return;
}

QCoro::Task<> FakeWindowManager::minimize()
{
    calls << QStringLiteral("minimize");
    // visible stays as it was, so a minimized window still counts as shown.
    minimizedState = true;
    co_return;
}

QCoro::Task<> FakeWindowManager::show()
{
    calls << QStringLiteral("show");
    // FakeShell waits for this flag before it clears the logs.
    visible = true;
    co_return;
}

QCoro::Task<> FakeWindowManager::hide()
{
    calls << QStringLiteral("hide");
    visible = false;
    co_return;
}

QCoro::Task<> FakeWindowManager::focus()
{
    calls << QStringLiteral("focus");
    co_return;
}

QCoro::Task<QSize> FakeWindowManager::size()
{
    // Reads and clears the flag in one step, so just one call is held and a second size()
    // meanwhile passes straight through.
    if (std::exchange(holdNextSize, false)) {
        // A new result for each hold, so this wait does not rest on one that was completed
        // earlier.
        m_held = PendingResult<bool>();
        co_await m_held;
    }
    // Read after the wait: if a call is held at 800x600 and setSize() makes it 400x300 before the
    // release, the held call returns 400x300.
    co_return currentSize;
}

QCoro::Task<> FakeWindowManager::setSize(QSize size)
{
    // The failing call is neither logged nor applied, and the flag is cleared, so a retry
    // succeeds.
    if (std::exchange(failNextSetSize, false))
        throw AppFailure(QStringLiteral("size refused"));
    calls << QStringLiteral("setSize:%1x%2").arg(size.width()).arg(size.height());
    currentSize = size;
    co_return;
}

QCoro::Task<> FakeWindowManager::setPosition(QPoint point)
{
    calls << QStringLiteral("setPosition:%1,%2").arg(point.x()).arg(point.y());
    position = point;
    co_return;
}

QCoro::Task<> FakeWindowManager::setMinimumSize(QSize size)
{
    calls << QStringLiteral("setMinimumSize:%1x%2").arg(size.width()).arg(size.height());
    minimumSize = size;
    co_return;
}

QCoro::Task<> FakeWindowManager::setBackgroundColor(QColor color)
{
    // HexArgb puts the alpha first, so opaque red is logged as #ffff0000.
    calls << QStringLiteral("setBackgroundColor:") + color.name(QColor::HexArgb);
    co_return;
}

QCoro::Task<> FakeWindowManager::setTitle(QString text)
{
    calls << QStringLiteral("setTitle:") + text;
    title = text;
    co_return;
}

QCoro::Task<> FakeWindowManager::setAlwaysOnTop(bool onTop)
{
    calls << QStringLiteral("setAlwaysOnTop:%1").arg(onTop);
    alwaysOnTop = onTop;
    co_return;
}

QCoro::Task<> FakeWindowManager::startDragging()
{
    calls << QStringLiteral("startDragging");
    co_return;
}

QCoro::Task<> FakeWindowManager::startResizing(Qt::Edges edges)
{
    // The edges are logged as their combined Qt value: top is 1 and left is 2, so the top left
    // corner gives startResizing:3.
    calls << QStringLiteral("startResizing:%1").arg(static_cast<int>(edges));
    co_return;
}

QCoro::Task<> FakeWindowManager::stretchToScreenHeight()
{
    // Only logged; currentSize and position do not change.
    calls << QStringLiteral("stretchToScreenHeight");
    co_return;
}

QCoro::Task<> FakeWindowManager::close()
{
    calls << QStringLiteral("close");
    // Announces the close and leaves visible alone. The event goes out whatever setPreventClose()
    // was given, since that is only logged.
    Q_EMIT windowEvent(WindowEvent::close);
    co_return;
}

QCoro::Task<> FakeWindowManager::destroy()
{
    calls << QStringLiteral("destroy");
    co_return;
}

}  // namespace orsel::test
