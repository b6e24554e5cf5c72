/*
 * Plays the server side of notifications: a request gets an id and is kept, a close is logged and
 * announced at once.
 */
#include "core/platform/fake_notification_server.h"

namespace orsel::test {

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& /*appIcon*/,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& /*hints*/, int /*expireTimeout*/)
{
    // A refused request uses up no id and is not kept.
    if (refuseNotify) {
        sendErrorReply(QDBusError::Failed, QStringLiteral("the server refuses"));
        return 0;
    }
    // A replacement keeps its id: two new requests and a replacement of the first give 1, 2, 1.
    const uint id = replacesId != 0 ? replacesId : m_nextId++;
    notified.append(Notification{id, appName, replacesId, summary, body, actions});
    if (clickWhileNotifying)
        Q_EMIT ActionInvoked(id, QStringLiteral("default"));
    return id;
}

void FakeNotificationServer::CloseNotification(uint id)
{
    closed.append(id);
    Q_EMIT NotificationClosed(id, 3);
}

}  // namespace orsel::test
