// The realtime service of the test backend: Phoenix channels (protocol 1.0.0, JSON) that push
// the table changes matching their postgres_changes bindings.
#include "test_backend.h"

#include <QDateTime>
#include <QUrlQuery>
#include <QWebSocket>

namespace orsel::test {

// Takes over the socket: it is deleted here on a wrong key, or once it disconnects. A refused
// socket never enters m_peers, so it is neither counted nor sent any changes.
void TestBackend::onWebSocket(QWebSocket* socket)
{
    const QUrlQuery query(socket->requestUrl());
    if (query.queryItemValue(QStringLiteral("apikey")) != publishableKey()) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("apikey required"));
        socket->deleteLater();
        return;
    }
    // Registered before the signals are connected, because onSocketMessage() ignores sockets that
    // are not in m_peers.
    m_peers.insert(socket, Peer{socket, {}});
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& text) { onSocketMessage(socket, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        m_peers.remove(socket);
        // Deletion is deferred because this runs inside a signal of the very socket being deleted.
        socket->deleteLater();
    });
}

QList<Json> TestBackend::webSocketMessages(const QString& event) const
{
    QList<Json> matching;
    for (const Json& message : m_socketLog) {
        if (jsonStringOr(message, "event", {}) == event)
            matching.append(message);
    }
    return matching;
}

// Counts connections that passed the key check, whether or not they have joined a channel.
int TestBackend::webSocketCount() const
{
    return static_cast<int>(m_peers.size());
}

void TestBackend::dropWebSockets()
{
    // Works on a copy of the keys: abort() can emit disconnected at once, and that handler removes
    // the socket from m_peers during the loop.
    const auto sockets = m_peers.keys();
    for (QWebSocket* socket : sockets)
        socket->abort();
}

void TestBackend::refuseNextJoins(int count, const QString& reason)
{
    // Replaces what is left of an earlier count rather than adding to it; 0 ends the refusals.
    m_refuseJoins = count;
    m_refuseReason = reason;
}

void TestBackend::sendToSocket(QWebSocket* socket, const QString& topic, const QString& event, const Json& payload,
                               const Json& ref, const Json& joinRef)
{
    Json message{{"topic", topic.toStdString()}, {"event", event.toStdString()}, {"payload", payload}};
    // "ref" is present in every message, as null in those that answer no request, while "join_ref"
    // is left out when there is none.
    message["ref"] = ref;
    if (!joinRef.is_null())
        message["join_ref"] = joinRef;
    socket->sendTextMessage(toJsonText(message));
}

void TestBackend::onSocketMessage(QWebSocket* socket, const QString& text)
{
    const std::optional<Json> message = parseJson(text);
    // The membership test also protects the indexing of m_peers below, which would otherwise add
    // an entry for a socket that is already gone.
    if (!message || !message->is_object() || !m_peers.contains(socket))
        return;
    m_socketLog.append(*message);
    const QString topic = jsonStringOr(*message, "topic", {});
    const QString event = jsonStringOr(*message, "event", {});
    const Json ref = message->value("ref", Json(nullptr));
    const Json joinRef = message->value("join_ref", Json(nullptr));
    const Json payload = message->value("payload", Json::object());
    Peer& peer = m_peers[socket];
    // Replies echo the ref and join_ref of the request, which is how the client pairs them with
    // what it sent.
    const auto reply = [&](const char* status, const Json& response) {
        sendToSocket(socket, topic, QStringLiteral("phx_reply"), Json{{"status", status}, {"response", response}}, ref,
                     joinRef);
    };

    if (topic == QLatin1String("phoenix") && event == QLatin1String("heartbeat")) {
        if (m_answerHeartbeats)
            reply("ok", Json::object());
        return;
    }
    if (event == QLatin1String("phx_join")) {
        // Comes before the token and filter checks, so a planned refusal is used up even by a join
        // that would have failed anyway.
        if (m_refuseJoins > 0) {
            --m_refuseJoins;
            reply("error", Json{{"reason", m_refuseReason.toStdString()}});
            return;
        }
        Channel channel;
        channel.topic = topic;
        // A join without a token is accepted and leaves the channel without a user; row policies
        // are then asked with none.
        if (const auto token = jsonString(payload, "access_token")) {
            const TokenCheck check = checkAccessToken(*token);
            if (check.refusal != TokenRefusal::none) {
                const QString reason = check.refusal == TokenRefusal::userGone ? kUserGoneMessage
                                                                               : QStringLiteral("Token has expired");
                reply("error", Json{{"reason", (QStringLiteral("InvalidJWTToken: ") + reason).toStdString()}});
                return;
            }
            channel.userId = check.userId;
        }
        Json bindings = Json::array();
        const Json config = payload.value("config", Json::object());
        for (const Json& change : config.value("postgres_changes", Json::array())) {
            Binding binding;
            // The counter is shared by all sockets and channels and is never reset, so an id names
            // one binding across the whole backend. A join refused further down still uses up its
            // ids.
            binding.id = m_nextBindingId++;
            binding.event = jsonStringOr(change, "event", QStringLiteral("*"));
            binding.schema = jsonStringOr(change, "schema", QStringLiteral("public"));
            binding.table = jsonStringOr(change, "table", {});
            const QString filter = jsonStringOr(change, "filter", {});
            if (!filter.isEmpty()) {
                // "room=eq.7" gives equals = 4 and the expression "eq.7", hence the column "room"
                // and the value "7".
                const qsizetype equals = filter.indexOf(QLatin1Char('='));
                const QString expression = filter.mid(equals + 1);
                // Catches a filter without "=" (-1) and one with an empty column name (0). One bad
                // filter refuses the whole join, and nothing of it remains because the channel is
                // stored only after the loop.
                if (equals <= 0 || !expression.startsWith(QLatin1String("eq."))) {
                    reply("error", Json{{"reason", "invalid filter"}});
                    return;
                }
                binding.filterColumn = filter.left(equals);
                binding.filterValue = expression.mid(3);
            }
            // The client gets its own entries back with the ids added, so it can match them to the
            // "ids" of later change messages.
            Json echoed = change;
            echoed["id"] = binding.id;
            bindings.push_back(echoed);
            channel.bindings.push_back(binding);
        }
        // Joining a topic again on the same socket replaces the earlier channel with its bindings
        // and user.
        peer.channels[topic] = channel;
        reply("ok", Json{{"postgres_changes", bindings}});
        sendToSocket(socket, topic, QStringLiteral("system"),
                     Json{{"channel", topic.mid(9).toStdString()},
                          {"extension", "postgres_changes"},
                          {"message", "Subscribed to PostgreSQL"},
                          {"status", "ok"}},
                     nullptr);
        // Emitted last, when the channel is stored and both messages are sent, so a slot can
        // change rows at once and have them reach this channel.
        Q_EMIT channelJoined(topic);
        return;
    }
    if (event == QLatin1String("access_token")) {
        const auto it = peer.channels.find(topic);
        if (it != peer.channels.end()) {
            // A token that is not accepted leaves the channel's previous user in place, and no
            // reply is sent in either case.
            if (const auto user = userForAccessToken(jsonStringOr(payload, "access_token", {})))
                it->second.userId = user;
        }
        return;
    }
    if (event == QLatin1String("phx_leave")) {
        peer.channels.erase(topic);
        reply("ok", Json::object());
        return;
    }
    // Any other event is acknowledged without effect, so the client is not left waiting for a
    // reply.
    reply("ok", Json::object());
}

// Sends at most one message per channel, listing the ids of all its matching bindings: two
// bindings that both fit a row give one message with two ids. For a delete the row is taken from
// oldRecord, otherwise from record.
void TestBackend::publishChange(const QString& table, const QString& type, const Json& record, const Json& oldRecord)
{
    const auto tableIt = m_tables.find(table);
    // Only the key columns of the old row are sent, and none for an insert.
    Json oldKeys = Json::object();
    if (type != QLatin1String("INSERT") && tableIt != m_tables.end()) {
        for (const QString& column : tableIt->second.keyColumns) {
            if (oldRecord.contains(column.toStdString()))
                oldKeys[column.toStdString()] = oldRecord.at(column.toStdString());
        }
    }
    // Deletes are matched against the deleted row, which the service still knows.
    const Json& matched = type == QLatin1String("DELETE") ? oldRecord : record;
    const auto peers = m_peers.keys();
    for (QWebSocket* socket : peers) {
        for (const auto& [topic, channel] : m_peers[socket].channels) {
            Json ids = Json::array();
            for (const Binding& binding : channel.bindings) {
                if (binding.table != table || binding.schema != QLatin1String("public"))
                    continue;
                if (binding.event != QLatin1String("*") && binding.event != type)
                    continue;
                // An update is compared by its new values: when "room" changes from 7 to 8, a
                // binding on "room=eq.7" is not told and one on "room=eq.8" is.
                if (!binding.filterColumn.isEmpty() && columnText(matched, binding.filterColumn) != binding.filterValue)
                    continue;
                // The policy is asked with the channel's current user and the new row. Deletes
                // skip it; their message has an empty record and just the old keys.
                if (type != QLatin1String("DELETE") && tableIt != m_tables.end() && tableIt->second.policy &&
                    !tableIt->second.policy(channel.userId, record))
                    continue;
                ids.push_back(binding.id);
            }
            if (ids.empty())
                continue;
            Json data{{"schema", "public"},
                      {"table", table.toStdString()},
                      {"commit_timestamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString()},
                      {"type", type.toStdString()},
                      {"columns", Json::array()},
                      {"record", type == QLatin1String("DELETE") ? Json::object() : record},
                      {"old_record", oldKeys},
                      {"errors", nullptr}};
            sendToSocket(socket, topic, QStringLiteral("postgres_changes"), Json{{"data", data}, {"ids", ids}},
                         nullptr);
        }
    }
}

// Bypasses bindings and row policies. A socket with two joined channels gets the message twice,
// once per topic, and one without channels gets nothing.
void TestBackend::sendToChannels(const QString& event, const Json& payload)
{
    for (QWebSocket* socket : m_peers.keys()) {
        for (const auto& [topic, channel] : m_peers[socket].channels)
            sendToSocket(socket, topic, event, payload, nullptr);
    }
}

// Adds no envelope, so the text need not be valid JSON, and sockets that have not joined a channel
// receive it too.
void TestBackend::sendRawToWebSockets(const QString& text)
{
    for (QWebSocket* socket : m_peers.keys())
        socket->sendTextMessage(text);
}

}  // namespace orsel::test
