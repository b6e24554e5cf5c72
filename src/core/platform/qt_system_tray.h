#pragma once

#include "core/platform/system_tray.h"

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace orsel {

// The tray over QSystemTrayIcon. The menu is not attached to the icon: the shell pops it up on
// the right button itself, as on the other platforms.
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

    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
};

}  // namespace orsel
