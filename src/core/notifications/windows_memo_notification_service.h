#pragma once

#include "core/json/json.h"
#include "core/platform/memo_notification_service.h"
#include "core/platform/notification_settings_command.h"
#include "core/platform/push_notification_coordinator.h"
#include "core/platform/toast_library.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace orsel {

class BackendClient;
class ProcessLauncher;
class RealtimeChannel;

// Announces, as toasts, the memos that other members add while the window is not in the
// foreground, and turns a click on one into opening that memo's space through the coordinator.
// It listens on a realtime channel of its own, apart from the memo sync.
class WindowsMemoNotificationService final : public QObject, public MemoNotificationService {
    Q_OBJECT

public:
    struct Ports {
        // The one toast library of the process; outlives the service.
        ToastLibrary* toasts = nullptr;
        ProcessLauncher* launcher = nullptr;
        // What opens the system's notification settings; none where no such page is known.
        std::optional<ProgramCommand> settingsCommand;
    };

    static inline const QString kChannelPrefix = QStringLiteral("windows-memo-notifications:");

    // isAppInForeground: the window is focused, visible and not minimized. revealWindow brings it
    // to the front.
    WindowsMemoNotificationService(BackendClient& client, std::function<bool()> isAppInForeground,
                                   std::function<void()> revealWindow, Ports ports, QObject* parent = nullptr);
    ~WindowsMemoNotificationService() override;

    [[nodiscard]] static ToastSettings toastSettings();

    // Sets the toast library up once and takes the space of a toast whose click started the
    // program. Desktop notifications that cannot be used leave the service without toasts, with
    // a debug line that says why; the program goes on.
    QCoro::Task<> start();

    QCoro::Task<> activate() override;
    QCoro::Task<> deactivate() override;
    QCoro::Task<> clearNotifications() override;
    [[nodiscard]] bool canOpenNotificationSettings() const override;
    void openNotificationSettings() override;
    QCoro::Task<> dispose() override;
    [[nodiscard]] PushNotificationCoordinator& coordinator() override { return m_coordinator; }

    [[nodiscard]] bool isActive() const { return m_active; }
    [[nodiscard]] bool toastsReady() const { return m_toastsReady; }

private:
    void activateAgainIfStillWanted();
    QCoro::Task<> handleInsertedMemo(Json row);
    void handleNotificationResponse(const ToastResponse& response);
    QCoro::Task<> removeChannel();

    QPointer<BackendClient> m_client;
    std::function<bool()> m_isAppInForeground;
    std::function<void()> m_revealWindow;
    Ports m_ports;
    PushNotificationCoordinator m_coordinator;
    QPointer<RealtimeChannel> m_channel;
    // The user whose channel is open.
    QString m_userId;
    // The user whose activation failed: activated again when the realtime connection comes up
    // (the memo sync keeps trying to reach the service), so toasts come back without a restart.
    QString m_retryUserId;
    bool m_started = false;
    bool m_toastsReady = false;
    bool m_active = false;
};

}  // namespace orsel
