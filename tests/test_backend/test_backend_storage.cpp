// The storage service of the test backend: objects per bucket and signed download addresses.
#include "test_backend.h"

#include "core/util/uuid.h"

#include <QDateTime>
#include <QUrl>

namespace orsel::test {
namespace {

// The status code in the body is text and separate from the HTTP status. Every refusal in
// handleStorage goes out as HTTP 400, so a missing object is recognised by the "404" in the body.
QByteArray storageError(const char* statusCode, const char* error, const QString& message)
{
    return toJsonBytes(Json{{"statusCode", statusCode}, {"error", error}, {"message", message.toStdString()}});
}

// Segments are encoded one at a time so that the slashes between them survive: "a b/c" becomes
// "a%20b/c".
QByteArray encodedObjectPath(const QString& key)
{
    QByteArray encoded;
    const QStringList segments = key.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < segments.size(); ++i)
        encoded += (i > 0 ? "/" : "") + QUrl::toPercentEncoding(segments[i]);
    return encoded;
}

}  // namespace

// Objects are stored under "bucket/path", the same form the request handler cuts from the address.
// None means absent, which differs from an object with empty content.
std::optional<QByteArray> TestBackend::object(const QString& bucket, const QString& path) const
{
    const auto it = m_objects.find(bucket + QLatin1Char('/') + path);
    return it == m_objects.end() ? std::nullopt : std::optional(it->second.content);
}

QString TestBackend::objectContentType(const QString& bucket, const QString& path) const
{
    const auto it = m_objects.find(bucket + QLatin1Char('/') + path);
    return it == m_objects.end() ? QString() : it->second.contentType;
}

// Overwrites an existing object without the duplicate check that an upload request goes through.
void TestBackend::putObject(const QString& bucket, const QString& path, QByteArray content, const QString& contentType)
{
    m_objects[bucket + QLatin1Char('/') + path] = StoredObject{std::move(content), contentType};
}

// A signed download is handled first because its token takes the place of the apikey and bearer
// checks, which all other requests must pass.
void TestBackend::handleStorage(const TestHttpRequest& request, const TestHttpResponder& responder)
{
    const QString resource = request.path.mid(12);
    const QString signPrefix = QStringLiteral("object/sign/");
    if (request.method == "GET" && resource.startsWith(signPrefix)) {
        const QString key = resource.mid(signPrefix.size());
        const auto it = m_signedTokens.constFind(request.queryValue(QStringLiteral("token")));
        // A token opens just the object it was issued for, and it has already expired when the
        // current time equals its expiry.
        if (it == m_signedTokens.constEnd() || it->key != key ||
            it->expiresAtMs <= QDateTime::currentMSecsSinceEpoch()) {
            responder.send(400, storageError("400", "InvalidSignature", QStringLiteral("The signature is invalid")));
            return;
        }
        // The object can have been deleted since the address was signed, so a valid token does not
        // prove that it exists.
        const auto object = m_objects.find(key);
        if (object == m_objects.end()) {
            responder.send(400, storageError("404", "not_found", QStringLiteral("Object not found")));
            return;
        }
        responder.send(200, object->second.content, object->second.contentType.toUtf8());
        return;
    }

    if (request.header("apikey") != publishableKey().toUtf8()) {
        responder.send(400, storageError("400", "InvalidJWT", QStringLiteral("No apikey header")));
        return;
    }
    const TokenRefusal refusal = bearerUser(request).refusal;
    if (refusal == TokenRefusal::expired) {
        responder.send(400,
                       storageError("403", "Unauthorized", QStringLiteral("\"exp\" claim timestamp check failed")));
        return;
    }
    if (refusal == TokenRefusal::userGone) {
        responder.send(400, storageError("403", "Unauthorized", kUserGoneMessage));
        return;
    }
    // Uploads carry raw content here, so a body that is not JSON is no error and simply becomes an
    // empty object.
    const Json body = parseJson(request.body).value_or(Json::object());
    // This has to stand before the upload branch, whose "object/" prefix also matches
    // "object/sign/".
    if (request.method == "POST" && resource.startsWith(signPrefix)) {
        const QString key = resource.mid(signPrefix.size());
        if (!m_objects.contains(key)) {
            responder.send(400, storageError("404", "not_found", QStringLiteral("Object not found")));
            return;
        }
        // The lifetime is in seconds, 60 by default, and becomes milliseconds below: 60 adds 60000
        // to the current time.
        const qint64 seconds = jsonInteger(body, "expiresIn").value_or(60);
        const QString token = QStringLiteral("st-") + newUuidV4();
        m_signedTokens.insert(token, SignedToken{key, QDateTime::currentMSecsSinceEpoch() + seconds * 1000});
        const QByteArray signedPath = "/object/sign/" + encodedObjectPath(key) + "?token=" + token.toUtf8();
        responder.send(200, toJsonBytes(Json{{"signedURL", signedPath.toStdString()}}));
        return;
    }
    const QString objectPrefix = QStringLiteral("object/");
    if (request.method == "POST" && resource.startsWith(objectPrefix)) {
        const QString key = resource.mid(objectPrefix.size());
        // The slash separates the bucket from the path, so a key without one names no object.
        if (!key.contains(QLatin1Char('/'))) {
            responder.send(400, storageError("400", "InvalidKey", QStringLiteral("Invalid key")));
            return;
        }
        // Replacing an object requires the x-upsert header to be exactly "true".
        if (m_objects.contains(key) && request.header("x-upsert") != "true") {
            responder.send(400, storageError("409", "Duplicate", QStringLiteral("The resource already exists")));
            return;
        }
        m_objects[key] = StoredObject{request.body, QString::fromUtf8(request.header("content-type"))};
        responder.send(200, toJsonBytes(Json{{"Key", key.toStdString()}, {"Id", newUuidV4().toStdString()}}));
        return;
    }
    if (request.method == "DELETE" && resource.startsWith(objectPrefix)) {
        const QString bucket = resource.mid(objectPrefix.size());
        Json removed = Json::array();
        for (const Json& prefix : body.value("prefixes", Json::array())) {
            if (!prefix.is_string())
                continue;
            // Despite the member's name, each entry is a full path: "x/y" in bucket "b" removes
            // only "b/x/y".
            const QString key = bucket + QLatin1Char('/') + QString::fromStdString(prefix.get<std::string>());
            // Only objects actually erased are listed. Unknown paths are skipped, and a path given
            // twice appears once.
            if (m_objects.erase(key) > 0)
                removed.push_back(Json{{"name", prefix}, {"bucket_id", bucket.toStdString()}});
        }
        responder.send(200, toJsonBytes(removed));
        return;
    }
    responder.send(400, storageError("400", "InvalidRequest", QStringLiteral("Unsupported storage request")));
}

}  // namespace orsel::test
