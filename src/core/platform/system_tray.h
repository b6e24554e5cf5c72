#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace orsel {

struct TrayMenuItem {
    enum class Kind { normal, separator };
    int id = 0;
    QString key;
    QString label;
    Kind kind = Kind::normal;
};

// The system tray icon with its tooltip and context menu. Button-up events are not reported.
class SystemTray : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Each throws when the tray cannot be used.
    virtual QCoro::Task<> setIcon(QString filePath) = 0;
    virtual QCoro::Task<> setToolTip(QString toolTip) = 0;
    virtual QCoro::Task<> setContextMenu(QList<TrayMenuItem> items) = 0;
    virtual QCoro::Task<> popUpContextMenu() = 0;
    virtual QCoro::Task<> destroy() = 0;

Q_SIGNALS:
    void iconMouseDown();
    void iconRightMouseDown();
    void menuItemClicked(int id);
};

}  // namespace orsel
