/*
 * Turns window commands into direct calls on one QWidget, and that widget's events back into
 * windowEvent signals. The calls are made before the task is returned; once the widget is gone
 * they are skipped, and queries answer false or an invalid size. Full-screen and maximize changes
 * go through setState, and eventFilter reports what became of them, so a change made by the user
 * is announced in the same way as one asked for here. The flags set by setPreventClose and destroy
 * decide in the filter whether a close goes through.
 */
#include "core/platform/qt_window_manager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>

namespace orsel {

QtWindowManager::QtWindowManager(QWidget* window) : WindowManager(window), m_window(window)
{
    // The window must not be null here. Without the filter no windowEvent would be sent and
    // setPreventClose would have no effect.
    window->installEventFilter(this);
}

QCoro::Task<> QtWindowManager::ensureInitialized()
{
    // Nothing is left to wait for: the constructor has already installed the filter.
    co_return;
}

QCoro::Task<> QtWindowManager::setPreventClose(bool prevent)
{
    m_preventClose = prevent;
    co_return;
}

QCoro::Task<> QtWindowManager::waitUntilReadyToShow()
{
    co_return;
}

QCoro::Task<> QtWindowManager::hideTitleBar()
{
    if (m_window)
        m_window->setWindowFlag(Qt::FramelessWindowHint, true);
    co_return;
}

QCoro::Task<bool> QtWindowManager::isFullScreen()
{
    co_return m_window && m_window->isFullScreen();
}

QCoro::Task<> QtWindowManager::setFullScreen(bool fullScreen)
{
    // Only the full-screen bit changes, so a maximized window keeps its maximized bit and goes
    // back to that state afterwards.
    if (m_window)
        setState(fullScreen ? (m_window->windowState() | Qt::WindowFullScreen)
                            : (m_window->windowState() & ~Qt::WindowFullScreen));
    co_return;
}

QCoro::Task<bool> QtWindowManager::isMaximized()
{
    co_return m_window && m_window->isMaximized();
}

QCoro::Task<bool> QtWindowManager::isMinimized()
{
    co_return m_window && m_window->isMinimized();
}

QCoro::Task<> QtWindowManager::restore()
{
    // Clears the minimized bit alone, so a window minimized while maximized comes back maximized.
    if (m_window)
        setState(m_window->windowState() & ~Qt::WindowMinimized);
    co_return;
}

QCoro::Task<> QtWindowManager::maximize()
{
    // The minimized bit has to go as well, or the window would stay minimized with the maximized
    // bit merely noted.
    if (m_window)
        setState((m_window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    co_return;
}

QCoro::Task<> QtWindowManager::unmaximize()
{
    if (m_window)
        setState(m_window->windowState() & ~Qt::WindowMaximized);
    co_return;
}

QCoro::Task<> QtWindowManager::minimize()
{
    // Unlike setState, showMinimized also makes a hidden window visible in the task bar sense, as
    // a minimized one.
    if (m_window)
        m_window->showMinimized();
    co_return;
}

QCoro::Task<> QtWindowManager::show()
{
    if (m_window)
        m_window->show();
    co_return;
}

QCoro::Task<> QtWindowManager::hide()
{
    if (m_window)
        m_window->hide();
    co_return;
}

QCoro::Task<> QtWindowManager::focus()
{
    // Raising changes only the stacking order; activating is what asks for keyboard focus.
    if (m_window) {
        m_window->raise();
        m_window->activateWindow();
    }
    co_return;
}

QCoro::Task<QSize> QtWindowManager::size()
{
    // QSize() is -1 by -1, so isValid() tells a missing window from a real size.
    co_return m_window ? m_window->size() : QSize();
}

QCoro::Task<> QtWindowManager::setSize(QSize size)
{
    if (m_window)
        m_window->resize(size);
    co_return;
}

QCoro::Task<> QtWindowManager::setPosition(QPoint position)
{
    if (m_window)
        m_window->move(position);
    co_return;
}

QCoro::Task<> QtWindowManager::setMinimumSize(QSize size)
{
    if (m_window)
        m_window->setMinimumSize(size);
    co_return;
}

QCoro::Task<> QtWindowManager::setBackgroundColor(QColor color)
{
    if (m_window) {
        QPalette palette = m_window->palette();
        palette.setColor(QPalette::Window, color);
        m_window->setPalette(palette);
        // Makes Qt fill the widget with the palette's Window colour before it paints.
        m_window->setAutoFillBackground(true);
    }
    co_return;
}

QCoro::Task<> QtWindowManager::setTitle(QString title)
{
    if (m_window)
        m_window->setWindowTitle(title);
    co_return;
}

QCoro::Task<> QtWindowManager::setAlwaysOnTop(bool onTop)
{
    if (m_window) {
        // Changing window flags hides a shown window; show it again in place.
        const bool wasVisible = m_window->isVisible();
        m_window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        if (wasVisible)
            m_window->show();
    }
    co_return;
}

QCoro::Task<> QtWindowManager::startDragging()
{
    // windowHandle() is null until the native window has been created, and only a native window
    // can be moved by the system.
    if (m_window && m_window->windowHandle())
        m_window->windowHandle()->startSystemMove();
    co_return;
}

QCoro::Task<> QtWindowManager::startResizing(Qt::Edges edges)
{
    if (m_window && m_window->windowHandle())
        m_window->windowHandle()->startSystemResize(edges);
    co_return;
}

QCoro::Task<> QtWindowManager::stretchToScreenHeight()
{
    if (m_window && m_window->screen()) {
        // Left edge and width stay. QRect::bottom() is top + height - 1, so an area with top 0 and
        // height 1040 gives bottom 1039 and a window 1040 high.
        const QRect area = m_window->screen()->availableGeometry();
        QRect frame = m_window->geometry();
        frame.setTop(area.top());
        frame.setBottom(area.bottom());
        m_window->setGeometry(frame);
    }
    co_return;
}

QCoro::Task<> QtWindowManager::close()
{
    // This sends an ordinary close event, so under setPreventClose(true) the window stays open and
    // windowEvent(close) is emitted instead.
    if (m_window)
        m_window->close();
    co_return;
}

QCoro::Task<> QtWindowManager::destroy()
{
    // The process lives as long as its window: destroying the window ends the application.
    m_destroying = true;
    if (m_window)
        m_window->hide();
    // Only asks the event loop to return 0; the code now running still finishes first.
    QCoreApplication::exit(0);
    co_return;
}

bool QtWindowManager::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return WindowManager::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        // Returning true keeps the event from the widget, and ignore() makes the close count as
        // refused. The listener decides what happens next and can call destroy(), whose flag lets
        // later close events pass.
        if (m_preventClose && !m_destroying) {
            event->ignore();
            Q_EMIT windowEvent(WindowEvent::close);
            return true;
        }
        break;
    case QEvent::WindowActivate:
        Q_EMIT windowEvent(WindowEvent::focus);
        break;
    case QEvent::WindowDeactivate:
        Q_EMIT windowEvent(WindowEvent::blur);
        break;
    case QEvent::WindowStateChange: {
        // Each signal needs its bit to differ between the old and new state. Minimizing a
        // maximized window keeps the maximized bit and sends just minimize; going from minimized
        // to maximized sends restore, then maximize. A change of the full-screen bit alone sends
        // nothing.
        const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        const Qt::WindowStates after = m_window->windowState();
        if (!(before & Qt::WindowMinimized) && (after & Qt::WindowMinimized))
            Q_EMIT windowEvent(WindowEvent::minimize);
        if ((before & Qt::WindowMinimized) && !(after & Qt::WindowMinimized))
            Q_EMIT windowEvent(WindowEvent::restore);
        if (!(before & Qt::WindowMaximized) && (after & Qt::WindowMaximized))
            Q_EMIT windowEvent(WindowEvent::maximize);
        if ((before & Qt::WindowMaximized) && !(after & Qt::WindowMaximized))
            Q_EMIT windowEvent(WindowEvent::unmaximize);
        break;
    }
    default:
        break;
    }
    return WindowManager::eventFilter(watched, event);
}

void QtWindowManager::setState(Qt::WindowStates state)
{
    if (!m_window)
        return;
    // A hidden window only records the state, which takes effect when it is next shown; calling
    // show() there would reveal it unasked.
    if (m_window->isVisible()) {
        m_window->setWindowState(state);
        m_window->show();
    } else {
        m_window->setWindowState(state);
    }
}

}  // namespace orsel
