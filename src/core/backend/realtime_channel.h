#pragma once

#include "core/json/json.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace orsel {

class RealtimeClient;

// One channel of the realtime connection with its postgres_changes handlers. Made by
// BackendClient::channel(); handlers are added before subscribe(). Removed only through
// BackendClient::removeChannel(), which also deletes it.
class RealtimeChannel final : public QObject {
    Q_OBJECT

public:
    using ChangeHandler = std::function<void(const Json& change)>;

    // `event` is "INSERT", "UPDATE", "DELETE" or "*"; `filter` is in the service's form
    // ("column=eq.value"). The handler gets the change's data object (type, record, old_record).
    int onPostgresChange(QString event, QString schema, QString table, std::optional<QString> filter,
                         ChangeHandler handler);
    // The handler gets each inserted row.
    int onInsert(QString schema, QString table, std::function<void(const Json& row)> handler);
    void removeHandler(int handlerId);

    // Joins the channel; throws RealtimeError when the service refuses or does not answer.
    QCoro::Task<> subscribe();
    [[nodiscard]] bool isJoined() const { return m_state == State::Joined; }

Q_SIGNALS:
    void joined();
    // The channel stopped: refused, an error of the service, or a lost connection for a channel
    // that does not join again by itself.
    void failed(const QString& message);
    // The join was answered, refused or given up.
    void joinSettled();

private:
    friend class RealtimeClient;
    enum class State { Closed, Joining, Joined, Failed };
    struct Binding {
        int id = 0;
        QString event;
        QString schema;
        QString table;
        std::optional<QString> filter;
        ChangeHandler handler;
        std::optional<qint64> serverId;
    };

    RealtimeChannel(RealtimeClient* client, QString topic, bool rejoinAfterLoss);

    [[nodiscard]] Json joinConfig() const;
    void handleMessage(const QString& event, const Json& payload, const QString& ref);
    void handleJoinReply(const Json& payload);
    void handleChange(const Json& payload);
    void fail(const QString& message);
    void connectionLost();

    RealtimeClient* m_client;
    QString m_topic;
    bool m_rejoinAfterLoss = true;
    bool m_subscribed = false;
    State m_state = State::Closed;
    QString m_joinRef;
    QString m_lastError;
    std::vector<Binding> m_bindings;
    int m_nextHandlerId = 1;
};

}  // namespace orsel
