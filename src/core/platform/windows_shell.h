#pragma once

#include "core/platform/desktop_window_controller.h"
#include "core/platform/system_tray.h"
#include "core/platform/window_manager.h"

#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>

namespace orsel {

class ScreenInfo;

// The desktop side of the application: prepares the one window, keeps an observable record of
// its state, offers the window operations of the title bar and the memo screens, owns the tray
// icon with its menu and turns the close button into hiding to the tray.
class WindowsShell final : public DesktopWindowController {
    Q_OBJECT

public:
    struct Ports {
        WindowManager* windowManager = nullptr;
        SystemTray* tray = nullptr;
        ScreenInfo* screenInfo = nullptr;
        // The system's temporary folder, where the tray icon file is written.
        QString temporaryFolder;
        // The tray icon's bytes (an .ico file).
        std::function<QByteArray()> loadTrayIcon;
        // The theme's window colour, shown before the first frame.
        QColor windowBackground;
    };

    static constexpr QSize kExpandedSize{420, 720};
    static constexpr QSize kCompactSize{420, 420};
    static constexpr QSize kMinimumSize{360, 250};

    enum TrayItemId { kShowWindowItem = 1, kHideWindowItem = 2, kSeparatorItem = 3, kExitAppItem = 4 };

    // Prepares the window and the tray; the window is shown and focused after the first frame.
    static QCoro::Task<std::unique_ptr<WindowsShell>> initialize(Ports ports);

    [[nodiscard]] bool alwaysOnTop() const { return m_alwaysOnTop; }
    [[nodiscard]] bool compact() const { return m_compact; }
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] bool maximized() const { return m_maximized; }
    [[nodiscard]] bool focused() const { return m_focused; }
    [[nodiscard]] bool visible() const { return m_visible; }
    [[nodiscard]] bool minimized() const { return m_minimized; }
    [[nodiscard]] bool exiting() const { return m_exiting; }
    [[nodiscard]] bool trayReady() const { return m_trayReady; }
    [[nodiscard]] QSize expandedSize() const { return m_expandedSize; }
    [[nodiscard]] QSize compactSize() const { return m_compactSize; }

    QCoro::Task<> toggleCompact();
    QCoro::Task<> toggleMaximizeWindow();
    QCoro::Task<> setAlwaysOnTop(bool value);
    QCoro::Task<> minimizeWindow();
    QCoro::Task<> requestClose();
    QCoro::Task<> startDragging();
    QCoro::Task<> startResizing(Qt::Edges edges);
    QCoro::Task<> stretchToScreenHeight();

    // Brings the window back from the tray or the task bar (a clicked toast, the tray menu).
    [[nodiscard]] std::function<void()> revealWindow();

    [[nodiscard]] static QList<TrayMenuItem> trayMenu();

    // Window and tray events; public so that tests and the adapters' signals reach them.
    void handleWindowEvent(WindowEvent event);
    void onTrayIconMouseDown();
    void onTrayIconRightMouseDown();
    void onTrayMenuItemClick(int id);

private:
    explicit WindowsShell(Ports ports);

    QCoro::Task<> configureTray();
    QCoro::Task<> applyWindowOptions();
    QCoro::Task<> showInitialWindow();
    QCoro::Task<> showWindow();
    QCoro::Task<> hideToTray();
    QCoro::Task<> exitApplication();
    QCoro::Task<> onWindowClose();
    QCoro::Task<> runSizeToggle(QCoro::Task<> (WindowsShell::*toggle)(QPointer<WindowsShell>));
    QCoro::Task<> runCompactToggle(QPointer<WindowsShell> guard);
    QCoro::Task<> runMaximizeToggle(QPointer<WindowsShell> guard);
    void listen(bool on);

    Ports m_ports;
    QSize m_expandedSize = kExpandedSize;
    QSize m_compactSize = kCompactSize;
    bool m_alwaysOnTop = false;
    bool m_compact = false;
    bool m_busy = false;
    bool m_maximized = false;
    bool m_focused = true;
    bool m_visible = true;
    bool m_minimized = false;
    bool m_exiting = false;
    bool m_trayReady = false;
    QList<QMetaObject::Connection> m_connections;
};

}  // namespace orsel
