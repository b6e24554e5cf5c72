#pragma once

#include "core/platform/toast_library.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace orsel {

// Toasts through the desktop notification service of the session bus
// (org.freedesktop.Notifications): each toast is one notification with a default action, whose
// invocation is the click. A process is never started by a click here.
class FreedesktopToastLibrary final : public QObject, public ToastLibrary {
    Q_OBJECT

public:
    // connectionName names a connection made with QDBusConnection::connectToBus; empty is the
    // session bus.
    explicit FreedesktopToastLibrary(QString connectionName = {}, QObject* parent = nullptr);
    ~FreedesktopToastLibrary() override;

    QCoro::Task<bool> initialize(ToastSettings settings, ClickHandler onClick) override;
    QCoro::Task<ToastLaunchDetails> launchDetails() override;
    QCoro::Task<> show(QString xml, int id) override;
    QCoro::Task<> cancelAll() override;

private Q_SLOTS:
    void onActionInvoked(uint notificationId, const QString& actionKey);
    void onNotificationClosed(uint notificationId, uint reason);

private:
    void forget(uint notificationId);

    QString m_connectionName;
    QString m_appName;
    ClickHandler m_onClick;
    bool m_ready = false;
    // The server reads the body as markup when it says so.
    bool m_bodyIsMarkup = false;
    // Toast id to the server's notification id, and the launch argument of each shown one.
    QHash<int, uint> m_notificationOfToast;
    QHash<uint, QString> m_launchArguments;
    // Clicks on notifications not known yet: the click can overtake the answer to Notify. Kept
    // only while a Notify is unanswered.
    int m_notifyCallsInFlight = 0;
    QList<uint> m_earlyClicks;
};

}  // namespace orsel
