/*
 * Holds at most one space id, so a newer request replaces one that nobody has taken yet.
 */
#include "core/platform/push_notification_coordinator.h"

namespace orsel {

void PushNotificationCoordinator::openSpace(const QString& spaceId)
{
    if (spaceId.isEmpty() || isDisposed())
        return;
    // Stored before notifying, because a listener may take it during the call.
    m_pendingSpaceId = spaceId;
    notifyListeners();
}

std::optional<QString> PushNotificationCoordinator::takePendingSpaceId()
{
    return std::exchange(m_pendingSpaceId, std::nullopt);
}

}  // namespace orsel
