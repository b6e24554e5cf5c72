#pragma once

#include "core/json/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace orsel {

class BackendNetworkThread;

// How long a transfer of a large body may take: it ends when no byte has moved for `silence`, or
// after `total` in all, however steadily the bytes flow.
struct TransferLimits {
    std::chrono::milliseconds silence{30'000};
    std::chrono::milliseconds total{1'800'000};
};

// One HTTP exchange with the service. `operation` names it in error texts instead of the
// address, which may hold a signed token.
struct BackendRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString operation;
    // Set for transfers of files, whose time depends on the link: they get limits on silence and
    // on the whole instead of the overall timeout of ordinary requests.
    std::optional<TransferLimits> transfer;

    void setHeader(const QByteArray& name, const QByteArray& value);
};

struct HttpAnswer {
    int status = 0;
    QByteArray body;

    [[nodiscard]] bool isSuccess() const { return status >= 200 && status < 300; }
};

// Sends requests with a timeout (or the transfer limits of the request), over connections on a
// thread of their own. Any HTTP status is an answer; a connection failure or timeout throws
// BackendNetworkError, and a request still open when this goes throws BackendClosedError.
class BackendHttp {
public:
    explicit BackendHttp(std::chrono::milliseconds timeout);
    ~BackendHttp();

    QCoro::Task<HttpAnswer> send(BackendRequest request) const;
    // Requests sent whose callers have not heard the answer yet.
    [[nodiscard]] int requestsInFlight() const { return *m_inFlight; }

private:
    std::unique_ptr<BackendNetworkThread> m_network;
    std::chrono::milliseconds m_timeout;
    // Goes with this: an answer that comes after is a cancelled request, whatever it said.
    std::shared_ptr<int> m_inFlight = std::make_shared<int>(0);
};

// Decodes a JSON body; an empty body is null. Large bodies are parsed off the UI thread.
// Malformed text throws BackendProtocolError naming the operation.
QCoro::Task<Json> decodeJsonBody(QByteArray body, QString operation);
// The same for small bodies, synchronously; malformed text gives none.
[[nodiscard]] std::optional<Json> parseSmallBody(const QByteArray& body);

// Every path segment percent-encoded, joined with "/"; an empty segment is kept empty.
[[nodiscard]] QByteArray encodePathSegments(const QString& path);

}  // namespace orsel

namespace orsel {

// The project address followed by an already encoded path and query.
[[nodiscard]] QUrl serviceUrl(const QUrl& projectUrl, const QByteArray& encodedPathAndQuery,
                              QUrl::ParsingMode mode = QUrl::StrictMode);

}  // namespace orsel
