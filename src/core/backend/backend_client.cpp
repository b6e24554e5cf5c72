/*
 * Turns remote procedures and table reads into REST requests, and builds the auth, storage and
 * realtime objects over one shared HTTP object. rpc() and select() encode a path and pass it to
 * restRequest(), which sends through the auth object, throws PostgrestError for a status outside
 * 200 to 299 and decodes what remains. selectMaybeSingle() narrows the rows of select(). The parts
 * receive references to one another, so their order of creation and destruction matters.
 */
#include "core/backend/backend_client.h"

#include "core/backend/backend_auth.h"
#include "core/backend/backend_errors.h"
#include "core/backend/backend_http.h"
#include "core/backend/backend_storage.h"
#include "core/backend/realtime_client.h"
#include "core/backend/row_stream.h"

namespace orsel {
namespace {

// A body that is not valid JSON counts as null, so both fallbacks apply: a plain-text 502 on table
// "jobs" gives code "502" and "Table read jobs failed (status 502)".
PostgrestError postgrestErrorFrom(const HttpAnswer& answer, const QString& operation)
{
    const Json body = parseSmallBody(answer.body).value_or(Json(nullptr));
    QString code = jsonStringOr(body, "code", {});
    if (code.isEmpty())
        code = QString::number(answer.status);
    QString message = jsonStringOr(body, "message", {});
    if (message.isEmpty())
        message = operation + QStringLiteral(" failed (status ") + QString::number(answer.status) + QStringLiteral(")");
    return PostgrestError(code, message, answer.status);
}

}  // namespace

// The timeout comes from m_options because `options` is already moved from; this needs m_options
// declared before m_http.
BackendClient::BackendClient(BackendClientOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_http(std::make_unique<BackendHttp>(m_options.requestTimeout))
{
    m_auth = std::make_unique<BackendAuth>(m_options, *m_http);
    m_storage = std::make_unique<BackendStorage>(
        m_options.projectUrl, m_options.publishableKey, *m_auth, *m_http,
        TransferLimits{m_options.storageSilenceTimeout, m_options.storageTotalTimeout});
    m_realtime = std::make_unique<RealtimeClient>(m_options, *m_auth);
    connect(m_realtime.get(), &RealtimeClient::connectedChanged, this, &BackendClient::realtimeConnectionChanged);
}

int BackendClient::requestsInFlight() const
{
    return m_http->requestsInFlight();
}

BackendClient::~BackendClient()
{
    // The parts go before the network, so that requests cancelled by its end find them gone.
    m_realtime.reset();
    m_storage.reset();
    m_auth.reset();
    // Blocks until the network thread has ended its open exchanges as cancelled and stopped.
    m_http.reset();
}

QCoro::Task<Json> BackendClient::restRequest(QByteArray method, QByteArray encodedPathAndQuery, QByteArray body,
                                             QString operation)
{
    BackendRequest request;
    request.method = method;
    request.url = serviceUrl(m_options.projectUrl, "/rest/v1/" + encodedPathAndQuery);
    request.operation = operation;
    request.setHeader("apikey", m_options.publishableKey.toUtf8());
    request.setHeader("Accept", "application/json");
    // Null, not empty, means no body: select() passes QByteArray() and so sends no Content-Type.
    if (!body.isNull()) {
        request.setHeader("Content-Type", "application/json");
        request.body = body;
    }
    const HttpAnswer answer = co_await m_auth->sendAuthorized(request);
    if (!answer.isSuccess())
        throw postgrestErrorFrom(answer, operation);
    // A success with an empty body, such as a 204, decodes to null.
    Json value = co_await decodeJsonBody(answer.body, operation);
    co_return value;
}

QCoro::Task<Json> BackendClient::rpc(QString name, std::optional<Json> params)
{
    // Parameters that are not a JSON object, such as a list, are replaced by {}.
    const Json body = params && params->is_object() ? *params : Json::object();
    // A slash in the name is encoded too ("a/b" becomes "a%2Fb"), so it stays one path segment.
    const QByteArray path = "rpc/" + QUrl::toPercentEncoding(name);
    Json value =
        co_await restRequest(QByteArray("POST"), path, toJsonBytes(body), QStringLiteral("Remote procedure ") + name);
    co_return value;
}

QCoro::Task<std::vector<Json>> BackendClient::select(TableQuery query)
{
    const QString operation = QStringLiteral("Table read ") + query.table();
    const QByteArray path = QUrl::toPercentEncoding(query.table()) + '?' + query.encodedQuery();
    Json rows = co_await restRequest(QByteArray("GET"), path, QByteArray(), operation);
    // Also rejects the null of an empty body; no matching rows must arrive as [].
    if (!rows.is_array())
        throw BackendProtocolError(operation + QStringLiteral(": the answer is not a list of rows"));
    std::vector<Json> result;
    result.reserve(rows.size());
    for (Json& row : rows)
        result.push_back(std::move(row));
    co_return result;
}

QCoro::Task<std::optional<Json>> BackendClient::selectMaybeSingle(TableQuery query)
{
    std::vector<Json> rows = co_await select(std::move(query));
    // The request itself succeeded; the 406 is set here, after all returned rows were decoded.
    if (rows.size() > 1)
        throw PostgrestError(QStringLiteral("PGRST116"),
                             QStringLiteral("JSON object requested, multiple (or no) rows returned"), 406);
    if (rows.empty())
        co_return std::nullopt;
    co_return std::move(rows.front());
}

RealtimeChannel* BackendClient::channel(const QString& name)
{
    return m_realtime->channel(name);
}

QCoro::Task<> BackendClient::removeChannel(RealtimeChannel* channel)
{
    co_await m_realtime->removeChannel(channel);
}

std::unique_ptr<RowStream> BackendClient::streamRows(RowStreamOptions options)
{
    return std::make_unique<RowStream>(*this, *m_realtime, std::move(options));
}

}  // namespace orsel
