/*
 * Shows a tray icon and a separate popup menu, and turns activations and menu clicks into signals.
 * The icon is created on first use by setIcon() or setToolTip(), which both fail where no tray is
 * available; the menu calls do not need it. Replaced or destroyed objects go through retire(), and
 * an icon set after destroy() is a new one.
 */
#include "core/platform/qt_system_tray.h"

#include "core/util/app_failure.h"

#include <QCursor>
#include <QIcon>

namespace orsel {

QtSystemTray::QtSystemTray(QObject* parent) : SystemTray(parent) {}

QtSystemTray::~QtSystemTray()
{
    // No click of the menu is running any more: what is left goes at once.
    delete m_icon.data();
    // The menu is created without a parent, so nothing else would delete it here.
    delete m_menu.data();
    // Objects the event loop has already deleted read as null, and deleting null does nothing.
    for (const QPointer<QObject>& object : std::as_const(m_retired))
        delete object.data();
}

void QtSystemTray::retire(QObject* object)
{
    // Forgets objects that are already gone, so the list does not grow with every menu change.
    m_retired.removeAll(QPointer<QObject>());
    if (!object)
        return;
    object->deleteLater();
    m_retired.append(object);
}

QSystemTrayIcon& QtSystemTray::icon()
{
    if (!m_icon) {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            throw AppFailure(QStringLiteral("no system tray is available"));
        m_icon = new QSystemTrayIcon(this);
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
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
    // The image is set before show(), since Qt warns about a tray icon shown without one.
    tray.setIcon(image);
    tray.show();
    co_return;
}

QCoro::Task<> QtSystemTray::setToolTip(QString toolTip)
{
    // Called before setIcon(), this creates the icon but leaves it unshown.
    icon().setToolTip(toolTip);
    co_return;
}

QCoro::Task<> QtSystemTray::setContextMenu(QList<TrayMenuItem> items)
{
    auto* menu = new QMenu();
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
    retire(m_menu);
    m_menu = menu;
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
    if (m_menu)
        m_menu->hide();
    // Deletion is deferred, so the members are cleared now; otherwise a later icon() would return
    // the retired object instead of building a new one.
    retire(std::exchange(m_icon, nullptr));
    retire(std::exchange(m_menu, nullptr));
    co_return;
}

}  // namespace orsel
