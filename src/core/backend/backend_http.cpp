#include "core/backend/backend_http.h"

#include "core/async/next_signal.h"
#include "core/backend/backend_errors.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace orsel {
namespace {

// Bodies from this size on are parsed on a pool thread: a page of a few hundred rows would hold
// the UI thread for milliseconds, while the hand-off costs tens of microseconds.
constexpr qsizetype kLargeBody = 16 * 1024;

}  // namespace

void BackendRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

BackendHttp::BackendHttp(QNetworkAccessManager* network, std::chrono::milliseconds timeout)
    : m_network(network), m_timeout(timeout)
{
}

QCoro::Task<HttpAnswer> BackendHttp::send(BackendRequest request) const
{
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // Cleartext HTTP/2 upgrades are not offered by the service; stay on HTTP/1.1 there.
    if (request.url.scheme() == QLatin1String("http"))
        networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    QPointer<QNetworkReply> reply = m_network->sendCustomRequest(networkRequest, request.method, request.body);
    // A request with a body is handed to the network thread by a call queued on this thread, behind
    // whatever waits there already (a repaint, a page of rows to convert): hand it over now.
    QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    auto timedOut = std::make_shared<bool>(false);
    const auto stop = [reply, timedOut] {
        *timedOut = true;
        if (reply)
            reply->abort();
    };
    if (request.transfer) {
        // Timers owned by the reply end with it; every byte that moves either way restarts the silence.
        auto* silence = new QTimer(reply);
        silence->setSingleShot(true);
        QObject::connect(silence, &QTimer::timeout, reply, stop);
        const auto moved = [silence] { silence->start(); };
        QObject::connect(reply, &QNetworkReply::uploadProgress, silence, moved);
        QObject::connect(reply, &QNetworkReply::downloadProgress, silence, moved);
        silence->start(request.transfer->silence);
        QTimer::singleShot(request.transfer->total, reply, stop);
    } else {
        QTimer::singleShot(m_timeout, reply, stop);
    }
    if (!reply->isFinished())
        co_await nextSignal(reply.data(), &QNetworkReply::finished);
    if (!reply)
        throw BackendClosedError(request.operation + QStringLiteral(": the request was cancelled"));
    reply->deleteLater();
    if (*timedOut)
        throw BackendNetworkError(request.operation + QStringLiteral(": the service did not answer in time"), true);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        // Qt's own error texts hold the address, so only the error number is kept.
        throw BackendNetworkError(request.operation +
                                      QStringLiteral(": the service could not be reached (network error ") +
                                      QString::number(reply->error()) + QStringLiteral(")"),
                                  false);
    }
    co_return HttpAnswer{status.toInt(), reply->readAll()};
}

std::optional<Json> parseSmallBody(const QByteArray& body)
{
    if (body.trimmed().isEmpty())
        return Json(nullptr);
    return parseJson(body);
}

QCoro::Task<Json> decodeJsonBody(QByteArray body, QString operation)
{
    std::optional<Json> value;
    if (body.size() < kLargeBody)
        value = parseSmallBody(body);
    else {
        // The tree comes back behind a pointer and is moved out: a future hands its result over by
        // copy, which for a page of rows costs as much as the parse.
        QFuture<std::shared_ptr<std::optional<Json>>> parsing = QtConcurrent::run(
            [body] { return std::make_shared<std::optional<Json>>(parseSmallBody(body)); });
        const std::shared_ptr<std::optional<Json>> parsed = co_await parsing;
        value = std::move(*parsed);
    }
    if (!value)
        throw BackendProtocolError(operation + QStringLiteral(": the answer is not valid JSON"));
    co_return std::move(*value);
}

QByteArray encodePathSegments(const QString& path)
{
    QByteArray encoded;
    const QStringList segments = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0)
            encoded += '/';
        encoded += QUrl::toPercentEncoding(segments[i]);
    }
    return encoded;
}

}  // namespace orsel

namespace orsel {

QUrl serviceUrl(const QUrl& projectUrl, const QByteArray& encodedPathAndQuery, QUrl::ParsingMode mode)
{
    QByteArray base = projectUrl.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (base.endsWith('/'))
        base.chop(1);
    return QUrl::fromEncoded(base + encodedPathAndQuery, mode);
}

}  // namespace orsel
