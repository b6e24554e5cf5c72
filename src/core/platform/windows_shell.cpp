/*
 * Runs the application's window and tray icon through the ports it is given. initialize() prepares
 * both, connects their signals and schedules the first showing; after that, window events, tray
 * clicks and direct calls start coroutines that drive the window manager and update the state
 * flags. Listeners are told after the flags have changed. The shell may be destroyed while a
 * coroutine is suspended, so code that touches members after a co_await first checks a QPointer
 * guard. Two flags steer closing: m_trayReady chooses between hiding and minimizing, and m_exiting
 * turns close events off.
 */
#include "core/platform/windows_shell.h"

#include "core/async/start_without_waiting.h"
#include "core/log/debug_log.h"
#include "core/platform/screen_info.h"
#include "core/platform/tray_icon_file.h"
#include "core/async/after_next_frame.h"
#include "core/util/app_failure.h"

namespace orsel {
namespace {

// A pointer that lies in no display's visible area, for example over a strip that the area leaves
// out, falls back to the primary display.
QRect displayUnderPointer(const ScreenInfo& screens)
{
    const QPoint pointer = screens.cursorPosition();
    for (const DisplayInfo& display : screens.allDisplays()) {
        if (display.visibleArea.contains(pointer))
            return display.visibleArea;
    }
    return screens.primaryDisplay().visibleArea;
}

}  // namespace

WindowsShell::WindowsShell(Ports ports) : m_ports(std::move(ports)) {}

QCoro::Task<std::unique_ptr<WindowsShell>> WindowsShell::initialize(Ports ports)
{
    co_await ports.windowManager->ensureInitialized();
    // The constructor is private, so std::make_unique could not reach it. `ports` is moved from
    // here on; later steps go through shell->m_ports.
    std::unique_ptr<WindowsShell> shell(new WindowsShell(std::move(ports)));
    // Connected before the remaining steps, so that window events arriving while they are
    // suspended already update the flags.
    shell->listen(true);
    co_await shell->m_ports.windowManager->setPreventClose(true);
    co_await shell->configureTray();
    co_await shell->applyWindowOptions();
    // The caller owns the shell once this coroutine returns and may destroy it before the next
    // frame comes.
    QPointer<WindowsShell> guard(shell.get());
    afterNextFrame(shell.get(), [guard] {
        if (guard)
            startWithoutWaiting(guard->showInitialWindow(), QStringLiteral("Window could not be shown: "));
    });
    co_return shell;
}

// Clicks come back as ids, and onTrayMenuItemClick() looks the id up here to get the key it acts
// on. A changed key must therefore be changed there too.
QList<TrayMenuItem> WindowsShell::trayMenu()
{
    return {
        TrayMenuItem{kShowWindowItem, QStringLiteral("show_window"), QStringLiteral("오르셀빔 열기")},
        TrayMenuItem{kHideWindowItem, QStringLiteral("hide_window"), QStringLiteral("창 숨기기")},
        TrayMenuItem{kSeparatorItem, QString(), QString(), TrayMenuItem::Kind::separator},
        TrayMenuItem{kExitAppItem, QStringLiteral("exit_app"), QStringLiteral("종료")},
    };
}

void WindowsShell::listen(bool on)
{
    // The list is emptied as it is read, so calling listen(true) twice replaces the connections
    // rather than doubling them, which would handle each event twice.
    for (const auto& connection : std::exchange(m_connections, {}))
        disconnect(connection);
    if (!on)
        return;
    m_connections.append(
        connect(m_ports.windowManager, &WindowManager::windowEvent, this, &WindowsShell::handleWindowEvent));
    m_connections.append(connect(m_ports.tray, &SystemTray::iconMouseDown, this, &WindowsShell::onTrayIconMouseDown));
    m_connections.append(
        connect(m_ports.tray, &SystemTray::iconRightMouseDown, this, &WindowsShell::onTrayIconRightMouseDown));
    m_connections.append(connect(m_ports.tray, &SystemTray::menuItemClicked, this, &WindowsShell::onTrayMenuItemClick));
}

// A failure is logged and not passed on, so the window still comes up without a tray icon.
// m_trayReady then stays false, and closing minimizes the window instead of hiding it.
QCoro::Task<> WindowsShell::configureTray()
{
    QPointer<WindowsShell> guard(this);
    try {
        if (!m_ports.loadTrayIcon)
            throw AppFailure(QStringLiteral("no tray icon asset"));
        const QByteArray bytes = m_ports.loadTrayIcon();
        if (bytes.isEmpty())
            throw AppFailure(QStringLiteral("the tray icon asset is empty"));
        const QString path = writeTrayIconFile(m_ports.temporaryFolder, bytes);
        co_await m_ports.tray->setIcon(path);
        if (!guard)
            co_return;
        co_await m_ports.tray->setToolTip(QStringLiteral("오르셀빔"));
        if (!guard)
            co_return;
        co_await m_ports.tray->setContextMenu(trayMenu());
        if (!guard)
            co_return;
        // Set last, once icon, tooltip and menu are all in place: from now on the close button
        // hides the window and relies on the tray to bring it back.
        m_trayReady = true;
    } catch (const std::exception& error) {
        debugLineWithStack(QStringLiteral("Tray initialization failed: ") + describeError(error));
    }
}

// Runs only within initialize(), whose local pointer holds the shell meanwhile. Full screen,
// maximized and minimized states are left first, so that the size and position apply to a normal
// window.
QCoro::Task<> WindowsShell::applyWindowOptions()
{
    WindowManager* window = m_ports.windowManager;
    co_await window->waitUntilReadyToShow();
    co_await window->hideTitleBar();
    if (co_await window->isFullScreen())
        co_await window->setFullScreen(false);
    if (co_await window->isMaximized())
        co_await window->unmaximize();
    if (co_await window->isMinimized())
        co_await window->restore();
    co_await window->setSize(kExpandedSize);
    const QRect area = displayUnderPointer(*m_ports.screenInfo);
    // Centres the window in the area. For an area at (1920, 0) of 1920 by 1040, x is 1920 + (1920
    // - 420) / 2 = 2670 and y is 0 + (1040 - 720) / 2 = 160.
    co_await window->setPosition(QPoint(area.x() + (area.width() - kExpandedSize.width()) / 2,
                                        area.y() + (area.height() - kExpandedSize.height()) / 2));
    co_await window->setMinimumSize(kMinimumSize);
    co_await window->setBackgroundColor(m_ports.windowBackground);
    co_await window->setTitle(QStringLiteral("오르셀빔"));
}

// Changes no flags: m_visible and m_focused already start out true.
QCoro::Task<> WindowsShell::showInitialWindow()
{
    QPointer<WindowsShell> guard(this);
    WindowManager* window = m_ports.windowManager;
    co_await window->show();
    if (!guard)
        co_return;
    co_await window->focus();
}

// Restores a minimized window before showing and focusing it. The flags are set only after all
// steps have succeeded; if one throws, they keep their values apart from what window events
// report.
QCoro::Task<> WindowsShell::showWindow()
{
    QPointer<WindowsShell> guard(this);
    WindowManager* window = m_ports.windowManager;
    if (co_await window->isMinimized()) {
        if (!guard)
            co_return;
        co_await window->restore();
    }
    if (!guard)
        co_return;
    co_await window->show();
    if (!guard)
        co_return;
    co_await window->focus();
    if (!guard)
        co_return;
    m_visible = true;
    m_minimized = false;
    m_focused = true;
    notifyListeners();
}

// Flags and listeners are updated before the await, so no member is touched after it and no guard
// is needed.
QCoro::Task<> WindowsShell::hideToTray()
{
    m_visible = false;
    m_focused = false;
    notifyListeners();
    co_await m_ports.windowManager->hide();
}

// The returned function may outlive the shell; called after that, it does nothing.
std::function<void()> WindowsShell::revealWindow()
{
    QPointer<WindowsShell> guard(this);
    return [guard] {
        if (guard)
            startWithoutWaiting(guard->showWindow(), QStringLiteral("Window could not be shown: "));
    };
}

QCoro::Task<> WindowsShell::onWindowClose()
{
    // During an exit the window is about to be destroyed, so a close event must not hide or
    // minimize it.
    if (m_exiting)
        co_return;
    if (m_trayReady) {
        co_await hideToTray();
        co_return;
    }
    // Hidden without a tray icon, the window could not be brought back; the task bar can.
    co_await minimizeWindow();
}

QCoro::Task<> WindowsShell::exitApplication()
{
    QPointer<WindowsShell> guard(this);
    // Set before the first await, so that a close event arriving while the tray is being removed
    // is already ignored.
    m_exiting = true;
    if (m_trayReady) {
        co_await m_ports.tray->destroy();
        if (!guard)
            co_return;
    }
    // Disconnected before the window is destroyed, so its last events no longer reach this object.
    listen(false);
    co_await m_ports.windowManager->destroy();
}

// Keeps the flags in step with changes made outside this class, such as by the user or the system.
// Close and other events return early because they change no flag here.
void WindowsShell::handleWindowEvent(WindowEvent event)
{
    switch (event) {
    case WindowEvent::close:
        startWithoutWaiting(onWindowClose(), QStringLiteral("Window close failed: "));
        return;
    case WindowEvent::focus:
        m_focused = true;
        m_visible = true;
        break;
    case WindowEvent::blur:
        m_focused = false;
        break;
    case WindowEvent::maximize:
        m_maximized = true;
        // A maximized window no longer counts as compact, so the next compact toggle enters
        // compact mode again.
        m_compact = false;
        break;
    case WindowEvent::unmaximize:
        m_maximized = false;
        break;
    case WindowEvent::minimize:
        m_minimized = true;
        m_focused = false;
        break;
    case WindowEvent::restore:
        m_minimized = false;
        m_visible = true;
        break;
    case WindowEvent::other:
        return;
    }
    notifyListeners();
}

void WindowsShell::onTrayIconMouseDown()
{
    startWithoutWaiting(showWindow(), QStringLiteral("Window could not be shown: "));
}

void WindowsShell::onTrayIconRightMouseDown()
{
    startWithoutWaiting(m_ports.tray->popUpContextMenu(), QStringLiteral("Tray menu failed: "));
}

void WindowsShell::onTrayMenuItemClick(int id)
{
    const QList<TrayMenuItem> menu = trayMenu();
    const auto item = std::find_if(menu.begin(), menu.end(), [id](const TrayMenuItem& i) { return i.id == id; });
    // Unknown ids are ignored here. The separator is found, but its empty key matches none of the
    // branches below.
    if (item == menu.end())
        return;
    if (item->key == QLatin1String("show_window"))
        startWithoutWaiting(showWindow(), QStringLiteral("Window could not be shown: "));
    else if (item->key == QLatin1String("hide_window"))
        startWithoutWaiting(hideToTray(), QStringLiteral("Window could not be hidden: "));
    else if (item->key == QLatin1String("exit_app"))
        startWithoutWaiting(exitApplication(), QStringLiteral("Exit failed: "));
}

QCoro::Task<> WindowsShell::toggleCompact()
{
    co_await runSizeToggle(&WindowsShell::runCompactToggle);
}

// Wraps both size toggles, which differ only in the member function passed in. m_busy is released
// on success and on failure alike; left set, it would block every later toggle. The guard is
// checked first, as the shell may have gone while the toggle was suspended.
QCoro::Task<> WindowsShell::runSizeToggle(QCoro::Task<> (WindowsShell::*toggle)(QPointer<WindowsShell>))
{
    // One size change at a time: a toggle arriving meanwhile is dropped, not queued.
    if (m_busy)
        co_return;
    m_busy = true;
    QPointer<WindowsShell> guard(this);
    try {
        co_await (this->*toggle)(guard);
    } catch (...) {
        if (guard)
            m_busy = false;
        throw;
    }
    if (guard)
        m_busy = false;
}

// Swaps between two remembered sizes, saving the current one before leaving it. Starting at 420 by
// 720, the first toggle stores that as expanded and sets 420 by 420. If the user then resizes to
// 420 by 500, the next toggle stores 420 by 500 as compact and goes back to 420 by 720.
QCoro::Task<> WindowsShell::runCompactToggle(QPointer<WindowsShell> guard)
{
    WindowManager* window = m_ports.windowManager;
    // Decided once, because a maximize event during an await may clear m_compact halfway through.
    const bool entering = !m_compact;
    if (entering) {
        const bool maximized = co_await window->isMaximized();
        if (!guard)
            co_return;
        // Unmaximized before measuring; otherwise the full-screen-sized window would be stored as
        // the expanded size.
        if (maximized) {
            co_await window->unmaximize();
            if (!guard)
                co_return;
            m_maximized = false;
        }
    }
    const QSize current = co_await window->size();
    if (!guard)
        co_return;
    if (entering)
        m_expandedSize = current;
    else
        m_compactSize = current;
    co_await window->setSize(entering ? m_compactSize : m_expandedSize);
    if (!guard)
        co_return;
    m_compact = entering;
    notifyListeners();
}

QCoro::Task<> WindowsShell::toggleMaximizeWindow()
{
    co_await runSizeToggle(&WindowsShell::runMaximizeToggle);
}

QCoro::Task<> WindowsShell::runMaximizeToggle(QPointer<WindowsShell> guard)
{
    WindowManager* window = m_ports.windowManager;
    // Asks the window itself rather than trusting m_maximized.
    const bool maximized = co_await window->isMaximized();
    if (!guard)
        co_return;
    if (maximized) {
        co_await window->unmaximize();
        if (!guard)
            co_return;
        m_maximized = false;
    } else {
        // A compact window first goes back to its expanded size, so maximizing starts from that
        // one. The compact size is kept for the next compact toggle.
        if (m_compact) {
            const QSize current = co_await window->size();
            if (!guard)
                co_return;
            m_compactSize = current;
            co_await window->setSize(m_expandedSize);
            if (!guard)
                co_return;
            m_compact = false;
        }
        co_await window->maximize();
        if (!guard)
            co_return;
        m_maximized = true;
    }
    notifyListeners();
}

QCoro::Task<> WindowsShell::setAlwaysOnTop(bool value)
{
    QPointer<WindowsShell> guard(this);
    co_await m_ports.windowManager->setAlwaysOnTop(value);
    if (!guard)
        co_return;
    // Recorded after the window manager has finished, so if it throws, the old value stays.
    m_alwaysOnTop = value;
    notifyListeners();
}

// Leaves m_minimized to the minimize event, which handleWindowEvent() records.
QCoro::Task<> WindowsShell::minimizeWindow()
{
    co_await m_ports.windowManager->minimize();
}

// Does not exit: with close prevented this produces a close event, which ends in onWindowClose()
// like a click on the close button.
QCoro::Task<> WindowsShell::requestClose()
{
    co_await m_ports.windowManager->close();
}

QCoro::Task<> WindowsShell::startDragging()
{
    co_await m_ports.windowManager->startDragging();
}

QCoro::Task<> WindowsShell::startResizing(Qt::Edges edges)
{
    co_await m_ports.windowManager->startResizing(edges);
}

QCoro::Task<> WindowsShell::stretchToScreenHeight()
{
    co_await m_ports.windowManager->stretchToScreenHeight();
}

}  // namespace orsel
