/*
 * Runs one WebSocket for the realtime channels: it opens the socket, joins channels, routes
 * messages by topic and opens it again after a loss. join() starts the connection if needed, waits
 * for connectedChanged(), fetches the token and sends the join. onStateChanged() is the single
 * place where the end of a connection is handled, whether it was lost, dropped by the heartbeat or
 * not reached; it tells the channels and schedules another opening if one of them wants it. After
 * a wait or a signal, channels may be gone, so they are held by QPointer and tested again.
 */
#include "core/backend/realtime_client.h"

#include "core/async/next_signal.h"
#include "core/async/start_without_waiting.h"
#include "core/backend/backend_auth.h"
#include "core/backend/realtime_channel.h"
#include "core/log/debug_log.h"

#include <QUrlQuery>

#include <algorithm>

namespace orsel {
namespace {

// Upper limit of the growing wait in scheduleReconnect().
constexpr std::chrono::milliseconds kLongestReconnectDelay{30000};

}  // namespace

RealtimeClient::RealtimeClient(const BackendClientOptions& options, BackendAuth& auth, QObject* parent)
    : QObject(parent), m_options(options), m_auth(auth), m_timers(requireTimers(options.timers))
{
    connect(&m_socket, &QWebSocket::connected, this, &RealtimeClient::onConnected);
    connect(&m_socket, &QWebSocket::stateChanged, this, &RealtimeClient::onStateChanged);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &RealtimeClient::onMessage);
    connect(&m_auth, &BackendAuth::accessTokenChanged, this, &RealtimeClient::onAccessToken);
}

RealtimeClient::~RealtimeClient()
{
    // Aborting changes the socket's state. With the connections cut first, onStateChanged() does
    // not run during destruction and schedules no new opening.
    m_socket.disconnect(this);
    m_socket.abort();
}

QUrl RealtimeClient::socketUrl() const
{
    QUrl url = m_options.projectUrl;
    // Only https leads to an encrypted socket; another scheme gives ws.
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    QString path = url.path();
    // Trailing slashes are cut so that a base path "/base/" gives "/base/realtime/v1/websocket"
    // and not a double slash.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/realtime/v1/websocket"));
    QUrlQuery query;
    // QUrlQuery leaves a plus sign as it stands, which a server may read as a space; encoded
    // beforehand it travels as %2B.
    query.addQueryItem(QStringLiteral("apikey"),
                       QString::fromLatin1(QUrl::toPercentEncoding(m_options.publishableKey)));
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    url.setQuery(query);
    return url;
}

RealtimeChannel* RealtimeClient::channel(const QString& name, bool rejoinAfterLoss)
{
    // The client is the channel's QObject parent and owns it; m_channels only refers to it.
    auto* created = new RealtimeChannel(this, QStringLiteral("realtime:") + name, rejoinAfterLoss);
    m_channels.emplace_back(created);
    return created;
}

// Nothing in here waits, so the removal is complete when the call returns, except for the deletion
// itself.
QCoro::Task<> RealtimeClient::removeChannel(RealtimeChannel* channel)
{
    if (!channel)
        co_return;
    if (m_connected &&
        (channel->m_state == RealtimeChannel::State::Joined || channel->m_state == RealtimeChannel::State::Joining))
        push(channel->m_topic, QStringLiteral("phx_leave"), Json::object(), channel->m_joinRef);
    // A join() still waiting for its token finds a state other than Joining and sends nothing.
    channel->m_state = RealtimeChannel::State::Closed;
    std::erase_if(m_channels, [channel](const QPointer<RealtimeChannel>& entry) { return !entry || entry == channel; });
    // The removal can be called from one of the channel's own handlers or signals, so the object
    // must survive until control is back in the event loop.
    channel->deleteLater();
    if (m_channels.empty()) {
        // The timer goes first, or it would open the socket again with no channel left. The close
        // below finds no channel that wants to rejoin.
        m_reconnect.reset();
        m_reconnectAttempts = 0;
        if (m_socket.state() != QAbstractSocket::UnconnectedState)
            m_socket.close();
    }
}

// The ref is counted up for each message; replies carry it back. Without a join ref the member is
// sent as null, as for heartbeats.
QString RealtimeClient::push(const QString& topic, const QString& event, const Json& payload, const QString& joinRef)
{
    const QString ref = QString::number(m_nextRef++);
    Json message = Json::object();
    message["topic"] = topic.toStdString();
    message["event"] = event.toStdString();
    message["payload"] = payload;
    message["ref"] = ref.toStdString();
    message["join_ref"] = joinRef.isEmpty() ? Json(nullptr) : Json(joinRef.toStdString());
    m_socket.sendTextMessage(toJsonText(message));
    return ref;
}

// Several joins can ask at once; m_opening keeps them to one opening. onConnected() and
// onStateChanged() clear it.
void RealtimeClient::ensureOpen()
{
    if (m_connected || m_opening)
        return;
    m_opening = true;
    m_socket.open(socketUrl());
}

QCoro::Task<> RealtimeClient::join(QPointer<RealtimeChannel> channel)
{
    QPointer<RealtimeClient> self(this);
    if (!channel)
        co_return;
    // Set before the wait for the connection: onConnected() starts only Closed channels, so one
    // that already waits here is not joined a second time.
    channel->m_state = RealtimeChannel::State::Joining;
    ensureOpen();
    if (!m_connected) {
        const bool changed = co_await nextSignal(this, &RealtimeClient::connectedChanged, m_options.channelJoinTimeout);
        if (!self || !channel)
            co_return;
        // The signal also comes with false when an opening fails, so its arrival alone does not
        // prove a connection.
        if (!changed || !m_connected) {
            channel->fail(QStringLiteral("The realtime service could not be reached"));
            co_return;
        }
    }
    const std::optional<QString> token = co_await m_auth.accessToken();
    // While the token was fetched, the connection may have been lost or the channel removed; both
    // take the channel out of Joining.
    if (!self || !channel || !m_connected || channel->m_state != RealtimeChannel::State::Joining)
        co_return;
    Json payload = Json::object();
    payload["config"] = channel->joinConfig();
    if (token)
        payload["access_token"] = token->toStdString();
    // The join's own ref is the join ref of every later message of this channel.
    const QString ref = QString::number(m_nextRef);
    // push() takes the same number from m_nextRef, since no other message is sent in between: at
    // 7, ref and join_ref are both "7". It is stored first because handleMessage() compares the
    // reply with it.
    channel->m_joinRef = ref;
    push(channel->m_topic, QStringLiteral("phx_join"), payload, ref);

    // The result is not needed: a channel still in Joining afterwards had no answer in time.
    co_await nextSignal(channel.data(), &RealtimeChannel::joinSettled, m_options.channelJoinTimeout);
    if (self && channel && channel->m_state == RealtimeChannel::State::Joining)
        channel->fail(QStringLiteral("The realtime channel did not answer the join in time"));
}

void RealtimeClient::onConnected()
{
    m_opening = false;
    m_connected = true;
    m_reconnectAttempts = 0;
    // A heartbeat left open by an earlier connection must not count against this one.
    m_pendingHeartbeat.clear();
    m_heartbeat = m_timers.startPeriodic(m_options.heartbeatInterval, this, [this] { onHeartbeat(); });
    Q_EMIT connectedChanged(true);
    // A copy is walked, because starting a join runs code that may change m_channels.
    const auto channels = m_channels;
    for (const QPointer<RealtimeChannel>& channel : channels) {
        if (channel && channel->m_state == RealtimeChannel::State::Closed && channel->m_rejoinAfterLoss &&
            channel->m_subscribed)
            startWithoutWaiting(join(channel), QStringLiteral("Realtime channel could not join again: "));
    }
}

void RealtimeClient::onStateChanged(QAbstractSocket::SocketState state)
{
    if (state != QAbstractSocket::UnconnectedState)
        return;
    // The old flags are kept for the signal below: it also reports an opening that failed, so that
    // waiting joins end before their time limit.
    const bool wasConnected = m_connected;
    const bool wasOpening = m_opening;
    m_connected = false;
    m_opening = false;
    m_heartbeat.reset();
    m_pendingHeartbeat.clear();
    if (wasConnected || wasOpening)
        Q_EMIT connectedChanged(false);
    const auto channels = m_channels;
    bool rejoin = false;
    for (const QPointer<RealtimeChannel>& channel : channels) {
        if (!channel)
            continue;
        // This can emit failed(), and a listener may remove the channel at once. Hence the copied
        // list and the second test of the pointer.
        channel->connectionLost();
        // A channel left Closed by an earlier loss counts too, so a failed attempt leads to the
        // next one.
        if (channel && channel->m_rejoinAfterLoss && channel->m_subscribed &&
            channel->m_state == RealtimeChannel::State::Closed)
            rejoin = true;
    }
    if (rejoin)
        scheduleReconnect();
}

void RealtimeClient::scheduleReconnect()
{
    // The wait doubles with each attempt. With a reconnectDelay of 1000 ms it runs 1000, 2000,
    // 4000, 8000, 16000 and then 30000, where the limit holds. The exponent stops at 10, which
    // keeps the shift in range.
    const qint64 factor = qint64(1) << std::min(m_reconnectAttempts, 10);
    const auto delay = std::min<std::chrono::milliseconds>(m_options.reconnectDelay * factor, kLongestReconnectDelay);
    debugLine(QStringLiteral("Realtime connection lost; opening it again in ") + QString::number(delay.count()) +
              QStringLiteral(" ms"));
    m_reconnect = m_timers.startOneShot(delay, this, [this] {
        // Counted when the timer fires; a successful connection sets it back to zero.
        ++m_reconnectAttempts;
        ensureOpen();
    });
}

void RealtimeClient::onMessage(const QString& text)
{
    const std::optional<Json> message = parseJson(text);
    if (!message || !message->is_object()) {
        debugLine(QStringLiteral("Realtime message is not valid JSON and is ignored"));
        return;
    }
    const QString topic = jsonStringOr(*message, "topic", {});
    const QString event = jsonStringOr(*message, "event", {});
    const Json payload = jsonMemberOr(*message, "payload", Json::object());
    QString ref = jsonStringOr(*message, "ref", {});
    // The ref may come as a number; it is turned into text because the comparisons use text.
    if (ref.isEmpty()) {
        if (const auto number = jsonInteger(*message, "ref"))
            ref = QString::number(*number);
    }
    // This topic belongs to the connection itself and carries the heartbeat replies, so no channel
    // is asked.
    if (topic == QLatin1String("phoenix")) {
        if (event == QLatin1String("phx_reply") && ref == m_pendingHeartbeat)
            m_pendingHeartbeat.clear();
        return;
    }
    const auto channels = m_channels;
    for (const QPointer<RealtimeChannel>& channel : channels) {
        if (channel && channel->m_topic == topic && channel->m_state != RealtimeChannel::State::Failed)
            channel->handleMessage(event, payload, ref);
    }
}

// Each tick checks the heartbeat of the tick before: one without an answer after a full interval
// ends the connection. The abort leads to onStateChanged(), which arranges the new opening.
void RealtimeClient::onHeartbeat()
{
    if (!m_connected)
        return;
    if (!m_pendingHeartbeat.isEmpty()) {
        debugLine(QStringLiteral("Realtime heartbeat was not answered; the connection is dropped"));
        m_socket.abort();
        return;
    }
    m_pendingHeartbeat = push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), Json::object());
}

// Passes a renewed token to joined channels. Those that join later fetch theirs in join().
void RealtimeClient::onAccessToken(const QString& token)
{
    if (!m_connected || token.isEmpty())
        return;
    Json payload = Json::object();
    payload["access_token"] = token.toStdString();
    for (const QPointer<RealtimeChannel>& channel : m_channels) {
        if (channel && channel->m_state == RealtimeChannel::State::Joined)
            push(channel->m_topic, QStringLiteral("access_token"), payload, channel->m_joinRef);
    }
}

}  // namespace orsel
