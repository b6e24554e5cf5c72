/*
 * Accepts local TCP connections, cuts the incoming bytes into HTTP requests and passes each to a
 * handler together with a responder for the answer. A socket belongs to the server as long as it
 * has an entry in m_buffers, which holds its bytes not yet handled; many steps check that entry
 * because a handler may drop connections. Answers return through write(), which sends them at once
 * or queues them in m_unsent while a throttle is set. WebSocket handshakes are recognised before
 * they are read, and their sockets leave this bookkeeping for the WebSocket server.
 */
#include "test_http_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>

namespace orsel::test {
namespace {

QString decodeQueryPart(QByteArray part)
{
    // Plus signs are replaced before decoding so that an encoded one survives: "a+b%2Bc" becomes
    // "a b+c".
    part.replace('+', ' ');
    return QUrl::fromPercentEncoding(part);
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 406:
        return "Not Acceptable";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

}  // namespace

// The first of several equal names wins. An absent name and an empty value both give an empty
// string.
QString TestHttpRequest::queryValue(const QString& key) const
{
    for (const auto& [name, value] : query) {
        if (name == key)
            return value;
    }
    return {};
}

void TestHttpResponder::send(int status, const QByteArray& body, const QByteArray& contentType,
                             const QList<QPair<QByteArray, QByteArray>>& headers) const
{
    // With the socket or the server gone, the answer is dropped silently, so a handler may answer
    // late.
    if (!m_socket || !m_server)
        return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!body.isEmpty() || status != 204)
        out += "Content-Type: " + contentType + "\r\n";
    // The length tells the client where the answer ends, as the connection stays open for further
    // requests.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const auto& [name, value] : headers)
        out += name + ": " + value + "\r\n";
    out += "\r\n" + body;
    m_server->write(m_socket, out);
}

TestHttpServer::TestHttpServer(Handler handler, QString webSocketPath, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)), m_webSocketPath(std::move(webSocketPath)),
      m_server(new QTcpServer(this)),
      m_webSockets(new QWebSocketServer(QStringLiteral("orsel-test-backend"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_server, &QTcpServer::newConnection, this, &TestHttpServer::onConnection);
    connect(&m_throttleTick, &QTimer::timeout, this, &TestHttpServer::onThrottleTick);
    // One signal may stand for several waiting sockets, hence the loop until none is left.
    connect(m_webSockets, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* socket = m_webSockets->nextPendingConnection())
            Q_EMIT webSocketConnected(socket);
    });
}

TestHttpServer::~TestHttpServer() = default;

// Port 0 lets the system choose a free port, which is why the actual one is read back. A failed
// attempt leaves the remembered port alone.
bool TestHttpServer::listen(quint16 port)
{
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server->serverPort();
    return true;
}

quint16 TestHttpServer::port() const
{
    // Kept while stopped, so that the address stays the one to come back on.
    return m_port;
}

// Accepting stops before the open connections are cut. Upgraded WebSockets are no longer in
// m_buffers and are not closed here.
void TestHttpServer::close()
{
    m_server->close();
    dropConnections();
}

void TestHttpServer::dropConnections()
{
    // The keys are copied because abort() emits disconnected at once, and its handler removes the
    // entry from the map.
    const auto sockets = m_buffers.keys();
    for (QTcpSocket* socket : sockets)
        socket->abort();
}

// Zero or less turns throttling off; a read buffer size of 0 then means unlimited.
void TestHttpServer::setThrottle(qint64 bytesPerTick, std::chrono::milliseconds tick)
{
    m_throttle = std::max<qint64>(0, bytesPerTick);
    // A small socket buffer makes the client wait for the server instead of handing it everything.
    for (QTcpSocket* socket : m_buffers.keys())
        socket->setReadBufferSize(m_throttle);
    if (m_throttle > 0) {
        m_throttleTick.start(tick);
        return;
    }
    m_throttleTick.stop();
    // Queued bytes go out before the reads below can produce new answers, which keeps the answers
    // on each connection in order.
    const auto unsent = m_unsent;
    m_unsent.clear();
    for (auto it = unsent.cbegin(); it != unsent.cend(); ++it)
        it.key()->write(it.value());
    // Bytes that arrived under the throttle have already had their readyRead signal, so they must
    // be fetched by hand.
    for (QTcpSocket* socket : m_buffers.keys())
        onReadyRead(socket);
}

void TestHttpServer::write(QTcpSocket* socket, const QByteArray& bytes)
{
    if (m_throttle > 0 && m_buffers.contains(socket))
        m_unsent[socket] += bytes;
    else
        socket->write(bytes);
}

// Moves at most m_throttle bytes each way per connection and tick: at 1000, a queued answer of
// 2500 bytes takes three ticks, with 500 in the last.
void TestHttpServer::onThrottleTick()
{
    for (QTcpSocket* socket : m_buffers.keys()) {
        // The list is a snapshot, and a handler run for an earlier socket may have closed this
        // one.
        if (!m_buffers.contains(socket))
            continue;
        if (auto unsent = m_unsent.find(socket); unsent != m_unsent.end()) {
            socket->write(unsent->left(m_throttle));
            unsent->remove(0, m_throttle);
            if (unsent->isEmpty())
                m_unsent.erase(unsent);
        }
        if (socket->bytesAvailable() == 0)
            continue;
        if (m_buffers.value(socket).isEmpty() && tryUpgrade(socket) != Upgrade::No)
            continue;
        m_buffers[socket] += socket->read(m_throttle);
        handleBuffered(socket);
    }
}

void TestHttpServer::onConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, {});
        socket->setReadBufferSize(m_throttle);
        // As servers in front of the service do: the last part of a large answer goes out at once
        // instead of waiting for the client's acknowledgement of the part before it.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_unsent.remove(socket);
            // Deletion is deferred because the socket is still emitting this signal.
            socket->deleteLater();
        });
    }
}

TestHttpServer::Upgrade TestHttpServer::tryUpgrade(QTcpSocket* socket)
{
    // The handshake must still be unread when the socket is handed over, so only peek.
    const QByteArray head = socket->peek(socket->bytesAvailable());
    const QByteArray prefix = "GET " + m_webSocketPath.toUtf8();
    // Compares only as much as has arrived, so a lone "GE" stays undecided while "POST" is ruled
    // out immediately.
    if (!head.startsWith(prefix.left(head.size())))
        return Upgrade::No;
    if (!head.contains("\r\n\r\n"))
        return Upgrade::Incomplete;
    // A plain GET on the WebSocket path has no upgrade header and is served as ordinary HTTP.
    if (!head.startsWith(prefix) || !head.toLower().contains("upgrade: websocket"))
        return Upgrade::No;
    // The server's own slots must be cut off first, or they would go on reading and finally delete
    // a socket that now belongs to the WebSocket server.
    disconnect(socket, nullptr, this, nullptr);
    m_buffers.remove(socket);
    socket->setParent(nullptr);
    m_webSockets->handleConnection(socket);
    return Upgrade::HandedOver;
}

void TestHttpServer::onReadyRead(QTcpSocket* socket)
{
    // Throttled connections are read by the tick, a slice at a time.
    if (m_throttle > 0)
        return;
    // The check is made only between requests, when the buffer is empty. An incomplete handshake
    // stays unread until more bytes arrive.
    if (m_buffers.value(socket).isEmpty() && tryUpgrade(socket) != Upgrade::No)
        return;
    m_buffers[socket] += socket->readAll();
    handleBuffered(socket);
}

// Loops because one read may bring several requests; a partial one stays buffered and is parsed
// again from its start later.
void TestHttpServer::handleBuffered(QTcpSocket* socket)
{
    while (true) {
        QByteArray& buffer = m_buffers[socket];
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        TestHttpRequest request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        const QByteArray target = requestLine.value(1);
        const qsizetype queryStart = target.indexOf('?');
        request.path = QUrl::fromPercentEncoding(queryStart < 0 ? target : target.left(queryStart));
        request.rawQuery = queryStart < 0 ? QByteArray() : target.mid(queryStart + 1);
        for (const QByteArray& pair : request.rawQuery.split('&')) {
            if (pair.isEmpty())
                continue;
            const qsizetype equals = pair.indexOf('=');
            request.query.append({decodeQueryPart(equals < 0 ? pair : pair.left(equals)),
                                  equals < 0 ? QString() : decodeQueryPart(pair.mid(equals + 1))});
        }
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const qsizetype length = request.header("content-length").toLongLong();
        // With the header end at 100 and a length of 20, 124 bytes are needed. A length that is
        // absent or not a number counts as 0.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        // The request leaves the buffer before the handler runs, because a handler that lifts the
        // throttle re-enters this method and would otherwise handle it twice.
        buffer.remove(0, headerEnd + 4 + length);
        m_handler(request, TestHttpResponder(socket, this));
        // Going on after the handler closed the connection would create a new buffer entry for a
        // dead socket.
        if (!m_buffers.contains(socket))
            return;
    }
}

}  // namespace orsel::test
