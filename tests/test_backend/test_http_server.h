#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

class QTcpServer;
#include <QTcpSocket>
#include <QTimer>
class QWebSocketServer;
class QWebSocket;

namespace orsel::test {

struct TestHttpRequest {
    QByteArray method;
    QString path;  // decoded
    QByteArray rawQuery;
    QList<QPair<QString, QString>> query;   // decoded, in order
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;

    [[nodiscard]] QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    [[nodiscard]] QString queryValue(const QString& key) const;
};

class TestHttpServer;

// Answers one request; it may be kept and used later (a delayed answer) or never.
class TestHttpResponder {
public:
    TestHttpResponder(QTcpSocket* socket, TestHttpServer* server) : m_socket(socket), m_server(server) {}

    void send(int status, const QByteArray& body, const QByteArray& contentType = "application/json",
              const QList<QPair<QByteArray, QByteArray>>& headers = {}) const;

private:
    QPointer<QTcpSocket> m_socket;
    QPointer<TestHttpServer> m_server;
};

// A small HTTP/1.1 server on 127.0.0.1 with keep-alive; WebSocket upgrades of one path go to a
// QWebSocketServer on the same port.
class TestHttpServer final : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(const TestHttpRequest&, TestHttpResponder)>;

    TestHttpServer(Handler handler, QString webSocketPath, QObject* parent = nullptr);
    ~TestHttpServer() override;

    // On 127.0.0.1; a free port when port is 0.
    bool listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const;
    // Closes every open HTTP connection (the client sees a connection failure).
    void dropConnections();
    // While bytesPerTick is above 0, every HTTP connection reads and writes at most that many bytes
    // per tick, so a transfer lasts as long as its size asks however fast the machine is.
    void setThrottle(qint64 bytesPerTick, std::chrono::milliseconds tick);
    // Writes the bytes at once, or in the throttle's pace.
    void write(QTcpSocket* socket, const QByteArray& bytes);
    // Stops listening and closes every connection; listen() may start it again.
    void close();

Q_SIGNALS:
    void webSocketConnected(QWebSocket* socket);

private:
    void onConnection();
    void onReadyRead(QTcpSocket* socket);
    void handleBuffered(QTcpSocket* socket);
    void onThrottleTick();
    enum class Upgrade { No, Incomplete, HandedOver };
    Upgrade tryUpgrade(QTcpSocket* socket);

    Handler m_handler;
    QString m_webSocketPath;
    QTcpServer* m_server = nullptr;
    QWebSocketServer* m_webSockets = nullptr;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QHash<QTcpSocket*, QByteArray> m_unsent;
    qint64 m_throttle = 0;
    QTimer m_throttleTick;
    quint16 m_port = 0;
};

}  // namespace orsel::test
