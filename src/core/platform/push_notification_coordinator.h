#pragma once

#include "core/async/change_notifier.h"

#include <QString>

#include <optional>

namespace orsel {

// Carries the space of a clicked memo toast to the space gate: the toast side records it, the
// gate takes it when it starts and on every change.
class PushNotificationCoordinator final : public ChangeNotifier {
    Q_OBJECT

public:
    using ChangeNotifier::ChangeNotifier;

    [[nodiscard]] const std::optional<QString>& pendingSpaceId() const { return m_pendingSpaceId; }
    // An empty id is ignored.
    void openSpace(const QString& spaceId);
    // The pending space, which is nobody's any more afterwards.
    [[nodiscard]] std::optional<QString> takePendingSpaceId();

private:
    std::optional<QString> m_pendingSpaceId;
};

}  // namespace orsel
