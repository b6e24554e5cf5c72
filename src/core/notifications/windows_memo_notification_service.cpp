/*
 * Announces inserted memo rows as toasts and turns a click on one into opening its space. start()
 * readies the toast library, then activate() subscribes a channel for the signed-in user; an
 * activate() made while start() is still waiting for the library returns without effect. Rows from
 * the channel go through handleInsertedMemo, which puts the space id into the toast, and
 * handleNotificationResponse gets that id back on a click. The methods are coroutines, so the
 * service can be deleted or change user while one is suspended, and the state is checked again
 * after such waits.
 */
#include "core/notifications/windows_memo_notification_service.h"

#include "core/async/start_without_waiting.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/realtime_channel.h"
#include "core/log/debug_log.h"
#include "core/notifications/windows_memo_notification_data.h"
#include "core/platform/process_launcher.h"
#include "core/platform/toast_content.h"
#include "core/util/app_failure.h"

#include <exception>

namespace orsel {

namespace {

const QString kFallbackTitle = QStringLiteral("오르셀빔");

}  // namespace

WindowsMemoNotificationService::WindowsMemoNotificationService(BackendClient& client,
                                                               std::function<bool()> isAppInForeground,
                                                               std::function<void()> revealWindow, Ports ports,
                                                               QObject* parent)
    : QObject(parent), m_client(&client), m_isAppInForeground(std::move(isAppInForeground)),
      m_revealWindow(std::move(revealWindow)), m_ports(std::move(ports))
{
    Q_ASSERT(m_ports.toasts);
    // Queued: the connection's own listeners (channels joining again) finish first.
    connect(
        &client, &BackendClient::realtimeConnectionChanged, this,
        [this](bool connected) {
            if (connected)
                activateAgainIfStillWanted();
        },
        Qt::QueuedConnection);
}

void WindowsMemoNotificationService::activateAgainIfStillWanted()
{
    // Only a failed subscribe in activate() sets m_retryUserId, so a connection that comes up
    // without an earlier failure does nothing here.
    if (m_retryUserId.isEmpty() || m_active || !m_client)
        return;
    const std::optional<AuthUser> user = m_client->auth().currentUser();
    if (!user || user->id != m_retryUserId) {
        m_retryUserId.clear();
        return;
    }
    startWithoutWaiting(activate(), QStringLiteral("Push notification activation failed: "));
}

WindowsMemoNotificationService::~WindowsMemoNotificationService()
{
    // Released without dispose (the process ends): the channel must not outlive its listener.
    if (m_channel && m_client)
        startWithoutWaiting(m_client->removeChannel(m_channel.data()),
                            QStringLiteral("The memo notification channel could not be removed: "));
}

ToastSettings WindowsMemoNotificationService::toastSettings()
{
    return ToastSettings{kFallbackTitle, QStringLiteral("OrselBim.OrselBim.Desktop"),
                         QStringLiteral("9f2ce33a-0cc1-4fe9-a95c-407991ce7c8a"), std::nullopt};
}

QCoro::Task<> WindowsMemoNotificationService::start()
{
    if (m_started)
        co_return;
    // Set before the first wait, so a second call made meanwhile returns at once. It stays set
    // after a failed setup, which is then not repeated, and activate() declines from there on.
    m_started = true;
    const QPointer<WindowsMemoNotificationService> self(this);
    // The toast library outlives the service and keeps this handler, so it holds a weak pointer
    // and a late click does nothing.
    ToastLibrary::ClickHandler onClick = [self](const ToastResponse& response) {
        if (self)
            self->handleNotificationResponse(response);
    };
    const ToastSettings settings = toastSettings();
    bool ready = false;
    try {
        ready = co_await m_ports.toasts->initialize(settings, onClick);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("Memo notifications are off: ") + describeError(error));
        co_return;
    }
    if (!self)
        co_return;
    if (!ready) {
        debugLine(QStringLiteral("Memo notifications are off: the desktop's notifications cannot be used"));
        co_return;
    }
    // Set before the launch details are awaited, so activate() is already accepted while they are
    // pending.
    m_toastsReady = true;
    const ToastLaunchDetails details = co_await m_ports.toasts->launchDetails();
    if (self && details.launchedByToast)
        handleNotificationResponse(details.response);
}

QCoro::Task<> WindowsMemoNotificationService::activate()
{
    if (!m_client || !m_client->auth().currentSession())
        co_return;
    const std::optional<AuthUser> user = m_client->auth().currentUser();
    // With user "a" active, a second call for "a" stops here, while a call for "b" goes on and
    // swaps the channel. Once start() was called, activation also needs its setup to have
    // succeeded.
    if (!user || (m_active && m_userId == user->id) || (m_started && !m_toastsReady))
        co_return;
    const QPointer<WindowsMemoNotificationService> self(this);
    // Another user signed in without a sign-out between: the old user's channel goes first.
    if (m_active)
        co_await removeChannel();
    if (!self || !m_client)
        co_return;
    // Set before subscribe() suspends: a repeated activate() for the same user returns early, and
    // rows that arrive meanwhile are not dropped as inactive.
    m_active = true;
    m_userId = user->id;
    RealtimeChannel* channel = m_client->channel(kChannelPrefix + user->id);
    m_channel = channel;
    // No filter: the backend's access rules decide which rows reach the user.
    channel->onInsert(QStringLiteral("public"), QStringLiteral("memos"), [self](const Json& row) {
        if (self)
            startWithoutWaiting(self->handleInsertedMemo(row), QStringLiteral("Windows memo notification failed: "));
    });
    // A catch block cannot contain co_await, so the exception is kept and the channel is removed
    // after the handler.
    std::exception_ptr failure;
    try {
        co_await channel->subscribe();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        if (self)
            m_retryUserId.clear();
        co_return;
    }
    // A refused channel leaves the service inactive, so that the next activation tries again.
    if (self && m_channel == channel) {
        // Reached only while this call's channel is still the current one. If deactivate() or
        // another activation ran during the wait, m_channel differs and the state is no longer
        // this call's to reset.
        m_active = false;
        m_userId.clear();
        m_retryUserId = user->id;
        co_await removeChannel();
    }
    // The caller still gets the failure after the cleanup; the automatic retry reports it through
    // startWithoutWaiting.
    std::rethrow_exception(failure);
}

QCoro::Task<> WindowsMemoNotificationService::deactivate()
{
    // Cleared before the wait, so a space lookup still running in handleInsertedMemo finds the
    // service inactive and shows nothing.
    m_active = false;
    m_userId.clear();
    m_retryUserId.clear();
    co_await removeChannel();
}

QCoro::Task<> WindowsMemoNotificationService::removeChannel()
{
    // The member is emptied before suspending, so an overlapping call finds null and does not
    // remove the same channel twice, and a channel stored during the wait is left alone.
    const QPointer<RealtimeChannel> channel = std::exchange(m_channel, nullptr);
    if (channel && m_client)
        co_await m_client->removeChannel(channel.data());
}

QCoro::Task<> WindowsMemoNotificationService::clearNotifications()
{
    if (m_toastsReady)
        co_await m_ports.toasts->cancelAll();
}

bool WindowsMemoNotificationService::canOpenNotificationSettings() const
{
    return m_ports.launcher && m_ports.settingsCommand.has_value();
}

void WindowsMemoNotificationService::openNotificationSettings()
{
    const std::optional<ProgramCommand>& command = m_ports.settingsCommand;
    if (!command) {
        debugLine(QStringLiteral("No notification settings page is known for this desktop"));
        return;
    }
    if (!m_ports.launcher || !m_ports.launcher->startDetached(command->program, command->arguments))
        debugLine(QStringLiteral("The notification settings could not be opened: ") + command->program);
}

QCoro::Task<> WindowsMemoNotificationService::dispose()
{
    const QPointer<WindowsMemoNotificationService> self(this);
    co_await deactivate();
    if (self)
        m_coordinator.dispose();
}

// Takes the row by value, because the coroutine still runs after the channel's callback, which
// only lent a reference, has returned.
QCoro::Task<> WindowsMemoNotificationService::handleInsertedMemo(Json row)
{
    if (!m_active || !m_toastsReady || !m_client)
        co_return;
    if (m_isAppInForeground && m_isAppInForeground())
        co_return;
    const std::optional<AuthUser> user = m_client->auth().currentUser();
    if (!user)
        co_return;
    const std::optional<WindowsMemoNotificationData> data = windowsMemoNotificationFromRecord(row, user->id);
    if (!data)
        co_return;
    const QPointer<WindowsMemoNotificationService> self(this);
    // Remembered for the check after the lookup. If "a" signs out and "b" signs in meanwhile,
    // m_active is true again and only the differing id drops the toast meant for "a".
    const QString userId = m_userId;
    try {
        TableQuery query(QStringLiteral("spaces"));
        query.select(QStringLiteral("name")).eq(QStringLiteral("id"), data->spaceId);
        const std::optional<Json> space = co_await m_client->selectMaybeSingle(query);
        // Answers that come after a sign-out, or after another user signed in, are dropped.
        if (!self || !m_active || m_userId != userId)
            co_return;
        // A space that is not found, has no name or has a name of blanks only gives an empty
        // title, which the fallback replaces.
        QString title = space ? jsonStringOr(*space, "name", {}).trimmed() : QString();
        if (title.isEmpty())
            title = kFallbackTitle;
        const ToastContent content{title, data->body, data->spaceId};
        const QString xml = toastXml(content);
        // The toast id is derived from the memo id, so a library that tracks toasts by id can
        // replace an earlier toast of the same memo.
        co_await m_ports.toasts->show(xml, windowsNotificationId(data->memoId));
    } catch (const std::exception& error) {
        debugLineWithStack(QStringLiteral("Windows memo notification failed: ") + describeError(error));
    }
}

void WindowsMemoNotificationService::handleNotificationResponse(const ToastResponse& response)
{
    // A missing or blank payload counts as no space: nothing is opened and the window is not
    // revealed.
    const QString spaceId = response.payload.value_or(QString()).trimmed();
    if (spaceId.isEmpty())
        return;
    m_coordinator.openSpace(spaceId);
    if (m_revealWindow)
        m_revealWindow();
}

}  // namespace orsel
