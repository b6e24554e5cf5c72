/*
 * Shows toasts by calling the desktop's notification server over D-Bus and turns its signals back
 * into clicks. initialize() has to succeed first, since it stores the click handler and connects
 * the signals; show() throws before that. show() files the launch argument under the server's
 * notification id, onActionInvoked looks it up there, and closing, replacing or cancelling removes
 * it. Server calls suspend in callServer, so members are used afterwards only if a weak pointer
 * shows that the library still exists.
 */
#include "core/platform/freedesktop_toast_library.h"

#include "core/async/next_signal.h"
#include "core/log/debug_log.h"
#include "core/platform/toast_content.h"
#include "core/util/app_failure.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QVariantMap>

namespace orsel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");
// A server that does not answer must not hold up the start of the program for long.
constexpr int kCallTimeoutMs = 5000;

QDBusConnection busNamed(const QString& connectionName)
{
    return connectionName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(connectionName);
}

// The server's answer, or an error message when the call failed or the library went meanwhile.
QCoro::Task<QDBusMessage> callServer(QObject* context, QDBusConnection bus, QDBusMessage message)
{
    const QPointer<QObject> guard(context);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, kCallTimeoutMs), context);
    co_await nextSignal(watcher, &QDBusPendingCallWatcher::finished);
    // The watcher is a child of context and is destroyed with it, so it must not be touched once
    // the guard is null.
    if (!guard)
        co_return message.createErrorReply(QDBusError::Disconnected, QStringLiteral("the toast library went"));
    const QDBusMessage reply = watcher->reply();
    watcher->deleteLater();
    co_return reply;
}

QDBusMessage serverCall(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

}  // namespace

FreedesktopToastLibrary::FreedesktopToastLibrary(QString connectionName, QObject* parent)
    : QObject(parent), m_connectionName(std::move(connectionName))
{
}

FreedesktopToastLibrary::~FreedesktopToastLibrary()
{
    if (!m_ready)
        return;
    QDBusConnection bus = busNamed(m_connectionName);
    bus.disconnect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                   SLOT(onActionInvoked(uint, QString)));
    bus.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                   SLOT(onNotificationClosed(uint, uint)));
}

QCoro::Task<bool> FreedesktopToastLibrary::initialize(ToastSettings settings, ClickHandler onClick)
{
    QDBusConnection bus = busNamed(m_connectionName);
    if (!bus.isConnected()) {
        debugLine(QStringLiteral("Desktop notifications are off: no session bus"));
        co_return false;
    }
    const QPointer<FreedesktopToastLibrary> self(this);
    // This call also serves as the probe for a server: an error reply, including one for a
    // timeout, leaves toasts off.
    const QDBusMessage reply = co_await callServer(this, bus, serverCall(QStringLiteral("GetCapabilities")));
    if (!self)
        co_return false;
    if (reply.type() != QDBusMessage::ReplyMessage) {
        debugLine(QStringLiteral("Desktop notifications are off: no notification server (") + reply.errorName() +
                  QStringLiteral(")"));
        co_return false;
    }
    const QStringList capabilities = reply.arguments().value(0).toStringList();
    m_bodyIsMarkup = capabilities.contains(QStringLiteral("body-markup"));
    m_appName = settings.appName;
    m_onClick = std::move(onClick);
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(onNotificationClosed(uint, uint)));
    // Set last, once the handler and both signals are in place; the destructor disconnects only
    // when it is set.
    m_ready = true;
    co_return true;
}

QCoro::Task<ToastLaunchDetails> FreedesktopToastLibrary::launchDetails()
{
    co_return ToastLaunchDetails{};
}

QCoro::Task<> FreedesktopToastLibrary::show(QString xml, int id)
{
    if (!m_ready)
        throw AppFailure(QStringLiteral("desktop notifications are not set up"));
    // The server takes separate fields rather than toast XML, so title, body and launch argument
    // are read back out of it.
    const std::optional<ToastContent> content = readToastXml(xml);
    if (!content)
        throw AppFailure(QStringLiteral("the toast is not well-formed"));
    QDBusMessage notify = serverCall(QStringLiteral("Notify"));
    // If toast 7 is on screen as notification 42, showing 7 again sends 42 and asks for a
    // replacement; an unknown toast sends 0, which asks for a new notification.
    const uint replaces = m_notificationOfToast.value(id, 0);
    // The label of the default action is not shown by most servers; clicking the body invokes it.
    const QStringList actions{kDefaultAction, QStringLiteral("열기")};
    // A server that reads markup gets "R&D" as "R&amp;D" and so displays the text as written;
    // others get it unchanged.
    const QString body = m_bodyIsMarkup ? content->body.toHtmlEscaped() : content->body;
    // Notify expects exactly this order and these types; the closing -1 leaves the expiry time to
    // the server.
    notify << m_appName << replaces << QString() << content->title << body << actions << QVariantMap() << -1;
    const QPointer<FreedesktopToastLibrary> self(this);
    // Counted before suspending, so that a click arriving ahead of the reply is kept in
    // m_earlyClicks.
    ++m_notifyCallsInFlight;
    const QDBusMessage reply = co_await callServer(this, busNamed(m_connectionName), notify);
    if (!self)
        co_return;
    const bool answered = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
    const bool clickedEarly = answered && m_earlyClicks.removeAll(reply.arguments().constFirst().toUInt()) > 0;
    // Refused calls are counted down too, before the throw below. Ids left over are dropped only
    // when no Notify is pending, because until then they may belong to another call.
    if (--m_notifyCallsInFlight == 0)
        m_earlyClicks.clear();
    if (!answered)
        throw AppFailure(QStringLiteral("the notification server refused the toast: ") + reply.errorMessage());
    const uint notificationId = reply.arguments().constFirst().toUInt();
    // The server may answer with a new id despite the replacement: if 42 was sent and 57 comes
    // back, the entries of 42 go.
    if (replaces != 0 && replaces != notificationId)
        forget(replaces);
    m_notificationOfToast.insert(id, notificationId);
    m_launchArguments.insert(notificationId, content->launchArgument);
    // Replayed only after the launch argument is stored, because onActionInvoked looks it up by
    // this id.
    if (clickedEarly)
        onActionInvoked(notificationId, kDefaultAction);
}

QCoro::Task<> FreedesktopToastLibrary::cancelAll()
{
    // The ids are copied and both maps emptied before the first wait, so toasts shown while the
    // old ones are being closed keep their entries.
    const QList<uint> shown = m_launchArguments.keys();
    m_notificationOfToast.clear();
    m_launchArguments.clear();
    const QPointer<FreedesktopToastLibrary> self(this);
    for (const uint notificationId : shown) {
        QDBusMessage close = serverCall(QStringLiteral("CloseNotification"));
        close << notificationId;
        const QDBusMessage reply = co_await callServer(this, busNamed(m_connectionName), close);
        if (!self)
            co_return;
        // One failed close is only logged, and the remaining notifications are still closed.
        if (reply.type() != QDBusMessage::ReplyMessage)
            debugLine(QStringLiteral("A desktop notification could not be closed: ") + reply.errorMessage());
    }
}

void FreedesktopToastLibrary::onActionInvoked(uint notificationId, const QString& actionKey)
{
    if (actionKey != kDefaultAction)
        return;
    const auto found = m_launchArguments.constFind(notificationId);
    if (found == m_launchArguments.cend()) {
        // An unknown id may belong to another program's notification or to a Notify still
        // unanswered; only in the second case is it worth keeping, and show() later picks out its
        // own.
        if (m_notifyCallsInFlight > 0)
            m_earlyClicks.append(notificationId);
        return;
    }
    if (m_onClick)
        m_onClick(ToastResponse{*found});
}

void FreedesktopToastLibrary::onNotificationClosed(uint notificationId, uint /*reason*/)
{
    forget(notificationId);
}

void FreedesktopToastLibrary::forget(uint notificationId)
{
    m_launchArguments.remove(notificationId);
    // This map is keyed by toast id, so the entry has to be found by its value.
    m_notificationOfToast.removeIf([notificationId](const auto& entry) { return entry.value() == notificationId; });
}

}  // namespace orsel
