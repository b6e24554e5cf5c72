#include "core/platform/qt_system_tray.h"

#include "core/util/app_failure.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace orsel {

QtSystemTray::QtSystemTray(QObject* parent) : SystemTray(parent) {}

QtSystemTray::~QtSystemTray() = default;

QSystemTrayIcon& QtSystemTray::icon()
{
    if (!m_icon) {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            throw AppFailure(QStringLiteral("no system tray is available"));
        m_icon = std::make_unique<QSystemTrayIcon>();
        connect(m_icon.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                Q_EMIT iconMouseDown();
            else if (reason == QSystemTrayIcon::Context)
                Q_EMIT iconRightMouseDown();
        });
    }
    return *m_icon;
}

QCoro::Task<> QtSystemTray::setIcon(QString filePath)
{
    // Where no tray exists this fails before the icon is decoded, which would start the image
    // plugins for nothing.
    QSystemTrayIcon& tray = icon();
    QIcon image(filePath);
    if (image.isNull())
        throw AppFailure(QStringLiteral("tray icon file cannot be read: ") + filePath);
    tray.setIcon(image);
    tray.show();
    co_return;
}

QCoro::Task<> QtSystemTray::setToolTip(QString toolTip)
{
    icon().setToolTip(toolTip);
    co_return;
}

QCoro::Task<> QtSystemTray::setContextMenu(QList<TrayMenuItem> items)
{
    auto menu = std::make_unique<QMenu>();
    for (const TrayMenuItem& item : items) {
        if (item.kind == TrayMenuItem::Kind::separator) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.label);
        action->setObjectName(item.key);
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { Q_EMIT menuItemClicked(id); });
    }
    m_menu = std::move(menu);
    co_return;
}

QCoro::Task<> QtSystemTray::popUpContextMenu()
{
    if (m_menu)
        m_menu->popup(QCursor::pos());
    co_return;
}

QCoro::Task<> QtSystemTray::destroy()
{
    if (m_icon)
        m_icon->hide();
    m_icon.reset();
    m_menu.reset();
    co_return;
}

}  // namespace orsel
