#pragma once

#include "core/backend/backend_client_options.h"
#include "core/json/json.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWebSocket>

#include <vector>

namespace orsel {

class BackendAuth;
class RealtimeChannel;

// The one WebSocket connection to the realtime service (Phoenix channels, protocol 1.0.0, JSON):
// opened when the first channel joins, kept alive by heartbeats, closed when the last channel
// goes. Channels that join again by themselves are joined again after a lost connection.
class RealtimeClient final : public QObject {
    Q_OBJECT

public:
    RealtimeClient(const BackendClientOptions& options, BackendAuth& auth, QObject* parent = nullptr);
    ~RealtimeClient() override;

    // `rejoinAfterLoss` false: a lost connection ends the channel with failed().
    [[nodiscard]] RealtimeChannel* channel(const QString& name, bool rejoinAfterLoss = true);
    QCoro::Task<> removeChannel(RealtimeChannel* channel);

    [[nodiscard]] bool isConnected() const { return m_connected; }

Q_SIGNALS:
    void connectedChanged(bool connected);

private:
    friend class RealtimeChannel;

    // Sends one message; answers its ref.
    QString push(const QString& topic, const QString& event, const Json& payload, const QString& joinRef = {});
    QCoro::Task<> join(QPointer<RealtimeChannel> channel);
    void ensureOpen();
    void onConnected();
    void onStateChanged(QAbstractSocket::SocketState state);
    void onMessage(const QString& text);
    void onHeartbeat();
    void onAccessToken(const QString& token);
    void scheduleReconnect();
    [[nodiscard]] QUrl socketUrl() const;

    BackendClientOptions m_options;
    BackendAuth& m_auth;
    QWebSocket m_socket;
    bool m_connected = false;
    bool m_opening = false;
    std::vector<QPointer<RealtimeChannel>> m_channels;
    quint64 m_nextRef = 1;
    TimerFactory& m_timers;
    std::unique_ptr<PeriodicTimer> m_heartbeat;
    QString m_pendingHeartbeat;
    std::unique_ptr<OneShotTimer> m_reconnect;
    int m_reconnectAttempts = 0;
};

}  // namespace orsel
