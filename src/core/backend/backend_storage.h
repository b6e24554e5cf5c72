#pragma once

#include "core/backend/backend_http.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace orsel {

class BackendAuth;
class BackendHttp;
struct HttpAnswer;
struct BackendRequest;

struct StorageUploadOptions {
    QString cacheControl = QStringLiteral("3600");
    bool overwrite = false;
    std::optional<QString> contentType;
};

// File storage of the service. Failures are StorageError (status, message); the signed address
// is a secret and never appears in a text.
class BackendStorage {
public:
    // transfer: the limits of uploads and downloads of objects.
    BackendStorage(QUrl projectUrl, QString publishableKey, BackendAuth& auth, const BackendHttp& http,
                   TransferLimits transfer);

    QCoro::Task<> upload(QString bucket, QString path, QString localFile, StorageUploadOptions options);
    QCoro::Task<> remove(QString bucket, QStringList paths);
    QCoro::Task<QUrl> createSignedUrl(QString bucket, QString path, int expiresInSeconds);
    // A plain download of an address, such as a signed one; no login is sent along.
    QCoro::Task<QByteArray> download(QUrl address);

private:
    [[nodiscard]] BackendRequest objectRequest(const QByteArray& method, const QByteArray& encodedPath,
                                               const QByteArray& contentType, QByteArray body, QString operation) const;
    // Sends with the login; a refusal throws StorageError.
    QCoro::Task<HttpAnswer> sendChecked(BackendRequest request);

    QUrl m_projectUrl;
    QString m_publishableKey;
    BackendAuth& m_auth;
    const BackendHttp& m_http;
    TransferLimits m_transfer;
};

}  // namespace orsel
