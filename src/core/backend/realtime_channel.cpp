/*
 * Keeps the handlers of one realtime channel, describes them to the service in the join, and hands
 * incoming changes to those that match. subscribe() lets the client open the connection and send
 * joinConfig(); the client then passes messages of this topic to handleMessage(), where the join
 * reply, changes and errors part ways. m_state ties the two classes together: the client sets
 * Joining and reads the state to decide about leaving and joining again, while this class moves it
 * to Joined or Failed. joinSettled() wakes the client's waiting join.
 */
#include "core/backend/realtime_channel.h"

#include "core/backend/backend_errors.h"
#include "core/backend/realtime_client.h"

namespace orsel {

RealtimeChannel::RealtimeChannel(RealtimeClient* client, QString topic, bool rejoinAfterLoss)
    : QObject(client), m_client(client), m_topic(std::move(topic)), m_rejoinAfterLoss(rejoinAfterLoss)
{
}

// The binding is only stored here. The service learns of it through joinConfig(), so one added
// after the join was sent is not announced until another join.
int RealtimeChannel::onPostgresChange(QString event, QString schema, QString table, std::optional<QString> filter,
                                      ChangeHandler handler)
{
    const int id = m_nextHandlerId++;
    m_bindings.push_back(Binding{id, std::move(event), std::move(schema), std::move(table), std::move(filter),
                                 std::move(handler), std::nullopt});
    return id;
}

int RealtimeChannel::onInsert(QString schema, QString table, std::function<void(const Json& row)> handler)
{
    return onPostgresChange(QStringLiteral("INSERT"), std::move(schema), std::move(table), std::nullopt,
                            [handler = std::move(handler)](const Json& change) {
                                const auto record = change.find("record");
                                // A change without a record object still calls the handler, with
                                // an empty object.
                                handler(record != change.end() && record->is_object() ? *record : Json::object());
                            });
}

void RealtimeChannel::removeHandler(int handlerId)
{
    std::erase_if(m_bindings, [handlerId](const Binding& binding) { return binding.id == handlerId; });
}

// Returns normally only when the channel is joined. The channel can be deleted during the wait, so
// self is tested before a member is read.
QCoro::Task<> RealtimeChannel::subscribe()
{
    QPointer<RealtimeChannel> self(this);
    // Set before the wait, so that the client includes this channel when it looks for channels to
    // join again after a loss.
    m_subscribed = true;
    co_await m_client->join(self);
    if (!self)
        throw RealtimeError(QStringLiteral("The realtime channel was removed while joining"));
    if (m_state != State::Joined)
        throw RealtimeError(m_lastError.isEmpty() ? QStringLiteral("The realtime channel could not be joined")
                                                  : m_lastError);
}

// The order of the array matters: handleJoinReply() gives the service's ids to the bindings by
// position.
Json RealtimeChannel::joinConfig() const
{
    Json changes = Json::array();
    for (const Binding& binding : m_bindings) {
        Json change = Json::object();
        change["event"] = binding.event.toStdString();
        change["schema"] = binding.schema.toStdString();
        change["table"] = binding.table.toStdString();
        if (binding.filter)
            change["filter"] = binding.filter->toStdString();
        changes.push_back(change);
    }
    Json config = Json::object();
    config["broadcast"] = Json{{"ack", false}, {"self", false}};
    config["presence"] = Json{{"key", ""}};
    config["postgres_changes"] = changes;
    config["private"] = false;
    return config;
}

void RealtimeChannel::handleMessage(const QString& event, const Json& payload, const QString& ref)
{
    if (event == QLatin1String("phx_reply")) {
        // The ref must be that of the latest join, so a late reply to an earlier one changes
        // nothing.
        if (m_state == State::Joining && ref == m_joinRef)
            handleJoinReply(payload);
    } else if (event == QLatin1String("postgres_changes")) {
        if (m_state == State::Joined)
            handleChange(payload);
    } else if (event == QLatin1String("system")) {
        if (jsonStringOr(payload, "status", {}) == QLatin1String("error"))
            fail(QStringLiteral("The realtime service reported: ") + jsonStringOr(payload, "message", {}));
    } else if (event == QLatin1String("phx_error")) {
        fail(QStringLiteral("The realtime channel reported an error"));
    } else if (event == QLatin1String("phx_close") && m_state == State::Joined) {
        fail(QStringLiteral("The realtime channel was closed by the service"));
    }
}

void RealtimeChannel::handleJoinReply(const Json& payload)
{
    const Json response = jsonMemberOr(payload, "response", Json::object());
    if (jsonStringOr(payload, "status", {}) != QLatin1String("ok")) {
        const QString reason = jsonStringOr(response, "reason", QStringLiteral("no reason given"));
        fail(QStringLiteral("The realtime channel was refused: ") + reason);
        return;
    }
    // The service answers the bindings in the order they were sent, each with its id.
    const Json answered = jsonMemberOr(response, "postgres_changes", Json::array());
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        // Ids of an earlier join are dropped first; a binding the reply does not cover is left
        // without one.
        m_bindings[i].serverId.reset();
        if (answered.is_array() && i < answered.size())
            m_bindings[i].serverId = jsonInteger(answered[i], "id");
    }
    // The state is set before the signals, because the code woken by joinSettled() reads it to
    // tell success from failure.
    m_state = State::Joined;
    m_lastError.clear();
    Q_EMIT joined();
    Q_EMIT joinSettled();
}

void RealtimeChannel::handleChange(const Json& payload)
{
    const Json data = jsonMemberOr(payload, "data", Json::object());
    const auto ids = payload.is_object() ? payload.find("ids") : payload.end();
    const QString type = jsonStringOr(data, "type", {});
    const QString table = jsonStringOr(data, "table", {});
    // Handlers are copied out first, because a handler may add or remove bindings and so move the
    // list. One removed during this round is still called in it.
    std::vector<ChangeHandler> handlers;
    for (const Binding& binding : m_bindings) {
        bool matches = false;
        // When the message names ids, they alone decide: with ids [7, 9] a binding with serverId 9
        // is called and one without an id is not. Without an id list, table and event decide.
        if (ids != payload.end() && ids->is_array()) {
            matches = binding.serverId && std::find(ids->begin(), ids->end(), Json(*binding.serverId)) != ids->end();
        } else {
            matches = binding.table == table && (binding.event == QLatin1String("*") || binding.event == type);
        }
        if (matches)
            handlers.push_back(binding.handler);
    }
    QPointer<RealtimeChannel> self(this);
    for (const ChangeHandler& handler : handlers) {
        // A handler may delete the channel; the remaining ones are then skipped.
        if (!self)
            return;
        handler(data);
    }
}

void RealtimeChannel::fail(const QString& message)
{
    // The first failure counts: a later one neither replaces m_lastError nor emits failed() again.
    if (m_state == State::Failed)
        return;
    const bool joining = m_state == State::Joining;
    m_state = State::Failed;
    m_lastError = message;
    Q_EMIT failed(message);
    if (joining)
        Q_EMIT joinSettled();
}

// Closed marks a channel the client may join again, Failed one that has ended. Channels that are
// already Closed or Failed keep their state.
void RealtimeChannel::connectionLost()
{
    if (m_state != State::Joined && m_state != State::Joining)
        return;
    if (m_rejoinAfterLoss)
        m_state = State::Closed;
    else
        fail(QStringLiteral("The realtime connection was lost"));
}

}  // namespace orsel
