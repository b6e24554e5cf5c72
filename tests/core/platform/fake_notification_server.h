#pragma once

#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace orsel::test {

// The desktop notification service (org.freedesktop.Notifications) as far as a client of it
// needs: it keeps every notification it was asked for and closes them on request.
class FakeNotificationServer final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
    };

    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};
    bool refuseNotify = false;
    // A click so quick that it reaches the client before the answer to Notify.
    bool clickWhileNotifying = false;
    QList<Notification> notified;
    QList<uint> closed;

    // The server side of a click, or of closing a notification by itself.
    void invoke(uint id, const QString& actionKey) { Q_EMIT ActionInvoked(id, actionKey); }
    void expire(uint id) { Q_EMIT NotificationClosed(id, 1); }

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    uint m_nextId = 1;
};

}  // namespace orsel::test
