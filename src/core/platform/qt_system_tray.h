#pragma once

#include "core/platform/system_tray.h"

#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

namespace orsel {

// The tray over QSystemTrayIcon. The menu is not attached to the icon: the shell pops it up on
// the right button itself, as on the other platforms. Destroying the tray, or replacing the menu,
// may happen inside the menu's own click (the exit item), so the old menu and icon are deleted
// only once control is back in the event loop.
class QtSystemTray final : public SystemTray {
    Q_OBJECT

public:
    explicit QtSystemTray(QObject* parent = nullptr);
    ~QtSystemTray() override;

    QCoro::Task<> setIcon(QString filePath) override;
    QCoro::Task<> setToolTip(QString toolTip) override;
    QCoro::Task<> setContextMenu(QList<TrayMenuItem> items) override;
    QCoro::Task<> popUpContextMenu() override;
    QCoro::Task<> destroy() override;

private:
    QSystemTrayIcon& icon();
    // Hands the object to the event loop for deletion; the destructor deletes what the loop
    // did not reach (a loop that ended first).
    void retire(QObject* object);

    QPointer<QSystemTrayIcon> m_icon;
    QPointer<QMenu> m_menu;
    QList<QPointer<QObject>> m_retired;
};

}  // namespace orsel
