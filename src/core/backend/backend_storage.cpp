/*
 * Sends uploads, removals, signings and downloads of stored objects as HTTP requests and turns
 * refused answers into StorageError. The three calls on a bucket build their request with
 * objectRequest() and pass it to sendChecked(), which sends it through m_auth and throws on a
 * refusal. A download goes straight to m_http with the address as given, so it works with what
 * createSignedUrl() returns. The object holds references to the login and the HTTP layer, so both
 * must outlive it and its running tasks.
 */
#include "core/backend/backend_storage.h"

#include "core/backend/backend_auth.h"
#include "core/backend/backend_errors.h"
#include "core/backend/backend_http.h"

#include <QCoroFuture>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

namespace orsel {
namespace {

// The status comes from the body if it names one, as text or as a number, and otherwise from HTTP:
// a body with "statusCode": "404" in an answer of HTTP status 400 gives "404". If neither has one,
// the error carries no status.
StorageError storageErrorFrom(const HttpAnswer& answer, const QString& operation)
{
    // A body that is not JSON becomes null, so the lookups below find nothing and the HTTP status
    // and the general text are used.
    const Json body = parseSmallBody(answer.body).value_or(Json(nullptr));
    std::optional<QString> status = jsonString(body, "statusCode");
    if (!status) {
        if (const auto number = jsonInteger(body, "statusCode"))
            status = QString::number(*number);
        else if (answer.status > 0)
            status = QString::number(answer.status);
    }
    QString message = jsonStringOr(body, "message", jsonStringOr(body, "error", {}));
    // A removal answered with status 500 and no text reads "Storage removal failed (status 500)".
    if (message.isEmpty())
        message = operation + QStringLiteral(" failed (status ") + QString::number(answer.status) + QStringLiteral(")");
    return StorageError(status, message);
}

// Nothing means that the file could not be opened; an empty file gives an empty byte array, which
// upload() sends as an empty object.
std::optional<QByteArray> readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

}  // namespace

BackendStorage::BackendStorage(QUrl projectUrl, QString publishableKey, BackendAuth& auth, const BackendHttp& http,
                               TransferLimits transfer)
    : m_projectUrl(std::move(projectUrl)), m_publishableKey(std::move(publishableKey)), m_auth(auth), m_http(http),
      m_transfer(transfer)
{
}

// The path goes into the address as it comes, so callers encode bucket and object path first. The
// service key is set here; the login is left to sendChecked().
BackendRequest BackendStorage::objectRequest(const QByteArray& method, const QByteArray& encodedPath,
                                             const QByteArray& contentType, QByteArray body, QString operation) const
{
    BackendRequest request;
    request.method = method;
    request.url = serviceUrl(m_projectUrl, "/storage/v1/" + encodedPath);
    request.operation = std::move(operation);
    request.setHeader("apikey", m_publishableKey.toUtf8());
    request.setHeader("Content-Type", contentType);
    request.body = std::move(body);
    return request;
}

QCoro::Task<HttpAnswer> BackendStorage::sendChecked(BackendRequest request)
{
    // The request is a parameter by value and so lives in the coroutine's frame: its operation can
    // still be read after the wait.
    HttpAnswer answer = co_await m_auth.sendAuthorized(request);
    if (!answer.isSuccess())
        throw storageErrorFrom(answer, request.operation);
    co_return answer;
}

QCoro::Task<> BackendStorage::upload(QString bucket, QString path, QString localFile, StorageUploadOptions options)
{
    // The file is read on a pool thread, so a large one does not hold up the calling thread. The
    // whole content is in memory before the request is built.
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run(readWholeFile, localFile);
    std::optional<QByteArray> content = co_await reading;
    if (!content)
        throw AppFailure(QStringLiteral("The file to upload could not be read: ") + localFile);
    // The bucket is encoded as one piece, so a slash in its name becomes %2F and cannot start a
    // new path segment.
    BackendRequest request =
        objectRequest("POST", "object/" + QUrl::toPercentEncoding(bucket) + '/' + encodePathSegments(path),
                      options.contentType.value_or(QStringLiteral("application/octet-stream")).toUtf8(),
                      std::move(*content), QStringLiteral("Storage upload"));
    request.setHeader("cache-control", "max-age=" + options.cacheControl.toUtf8());
    request.setHeader("x-upsert", options.overwrite ? "true" : "false");
    request.transfer = m_transfer;
    co_await sendChecked(request);
}

QCoro::Task<> BackendStorage::remove(QString bucket, QStringList paths)
{
    // The paths travel as plain text in the JSON body and need no URL encoding. An empty list
    // still sends a request, with an empty array.
    Json prefixes = Json::array();
    for (const QString& path : paths)
        prefixes.push_back(path.toStdString());
    Json body = Json::object();
    body["prefixes"] = prefixes;
    const BackendRequest request =
        objectRequest("DELETE", "object/" + QUrl::toPercentEncoding(bucket), "application/json", toJsonBytes(body),
                      QStringLiteral("Storage removal"));
    co_await sendChecked(request);
}

QCoro::Task<QUrl> BackendStorage::createSignedUrl(QString bucket, QString path, int expiresInSeconds)
{
    Json body = Json::object();
    body["expiresIn"] = expiresInSeconds;
    const BackendRequest request =
        objectRequest("POST", "object/sign/" + QUrl::toPercentEncoding(bucket) + '/' + encodePathSegments(path),
                      "application/json", toJsonBytes(body), QStringLiteral("Storage signing"));
    const HttpAnswer answer = co_await sendChecked(request);
    const Json signedAnswer = co_await decodeJsonBody(answer.body, request.operation);
    // Both spellings of the member are accepted, "signedURL" first.
    const QString signedPath = jsonStringOr(signedAnswer, "signedURL", jsonStringOr(signedAnswer, "signedUrl", {}));
    if (signedPath.isEmpty())
        throw StorageError(std::nullopt, QStringLiteral("The signing answer holds no address"));
    if (signedPath.startsWith(QLatin1String("http://")) || signedPath.startsWith(QLatin1String("https://")))
        co_return QUrl(signedPath);
    // A relative answer may or may not carry the service's prefix: "/object/sign/a/b" gets
    // "/storage/v1" put in front, while "/storage/v1/object/sign/a/b" stays as it is.
    const QByteArray prefix = signedPath.startsWith(QLatin1String("/storage/v1/")) ? QByteArray() : "/storage/v1";
    // The service answers the address already encoded; tolerant parsing encodes only what it left raw.
    co_return serviceUrl(m_projectUrl, prefix + signedPath.toUtf8(), QUrl::TolerantMode);
}

QCoro::Task<QByteArray> BackendStorage::download(QUrl address)
{
    // No header is set here, neither the key nor a content type.
    BackendRequest request;
    request.url = std::move(address);
    request.operation = QStringLiteral("Storage download");
    request.transfer = m_transfer;
    const HttpAnswer answer = co_await m_http.send(request);
    if (!answer.isSuccess())
        throw storageErrorFrom(answer, request.operation);
    co_return answer.body;
}

}  // namespace orsel
