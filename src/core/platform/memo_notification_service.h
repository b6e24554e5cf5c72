#pragma once

#include <QCoroTask>

namespace orsel {

class PushNotificationCoordinator;

// The memo toasts as the gate chain drives them: on for the signed-in user, off at sign-out,
// cleared once a new memo was seen. The entry creates the service; the app gate releases it.
class MemoNotificationService {
public:
    virtual ~MemoNotificationService() = default;

    // Listens for other members' new memos of the signed-in user; nothing without a session.
    virtual QCoro::Task<> activate() = 0;
    virtual QCoro::Task<> deactivate() = 0;
    // Removes every shown toast of the application.
    virtual QCoro::Task<> clearNotifications() = 0;
    // Whether this desktop has a notification settings page the service can open; the settings
    // screen offers its row only then.
    [[nodiscard]] virtual bool canOpenNotificationSettings() const = 0;
    virtual void openNotificationSettings() = 0;
    // Deactivates, then releases the coordinator; the last call.
    virtual QCoro::Task<> dispose() = 0;
    [[nodiscard]] virtual PushNotificationCoordinator& coordinator() = 0;
};

}  // namespace orsel
