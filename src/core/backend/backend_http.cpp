#include "core/backend/backend_http.h"

#include "core/backend/backend_errors.h"
#include "core/backend/backend_network_thread.h"

#include <QCoroFuture>
#include <QNetworkRequest>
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

BackendHttp::BackendHttp(std::chrono::milliseconds timeout)
    : m_network(std::make_unique<BackendNetworkThread>()), m_timeout(timeout)
{
}

BackendHttp::~BackendHttp() = default;

QCoro::Task<HttpAnswer> BackendHttp::send(BackendRequest request) const
{
    NetworkCall call;
    call.request = QNetworkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        call.request.setRawHeader(name, value);
    // Cleartext HTTP/2 upgrades are not offered by the service; stay on HTTP/1.1 there.
    if (request.url.scheme() == QLatin1String("http"))
        call.request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    call.method = request.method;
    call.body = request.body;
    call.timeout = m_timeout;
    call.transfer = request.transfer;

    const std::weak_ptr<int> alive = m_inFlight;
    ++*m_inFlight;
    QFuture<NetworkOutcome> exchange = m_network->start(std::move(call));
    const NetworkOutcome outcome = co_await exchange;
    const std::shared_ptr<int> inFlight = alive.lock();
    if (inFlight)
        --*inFlight;
    if (outcome.cancelled || !inFlight)
        throw BackendClosedError(request.operation + QStringLiteral(": the request was cancelled"));
    if (outcome.timedOut)
        throw BackendNetworkError(request.operation + QStringLiteral(": the service did not answer in time"), true);
    if (!outcome.status) {
        // Qt's own error texts hold the address, so only the error number is kept.
        throw BackendNetworkError(request.operation +
                                      QStringLiteral(": the service could not be reached (network error ") +
                                      QString::number(outcome.networkError) + QStringLiteral(")"),
                                  false);
    }
    co_return HttpAnswer{*outcome.status, outcome.body};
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
