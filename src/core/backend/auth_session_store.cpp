/*
 * Keeps a login in two halves: the tokens as one JSON text in the secret store, the user as a JSON
 * file in the folder. The snapshot can be read at once, while the tokens must be awaited. Saving
 * writes the tokens first and the file second, and clearing removes the file first, so that a
 * snapshot does not outlast its tokens. Failures that the secret store reports are caught here and
 * become a debug line.
 */
#include "core/backend/auth_session_store.h"

#include "core/backend/backend_errors.h"
#include "core/log/debug_log.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace orsel {
namespace {

const QString kSnapshotFile = QStringLiteral("backend_user.json");

}  // namespace

AuthSessionStore::AuthSessionStore(QString folder, std::shared_ptr<SecretStore> secretStore, QString secretKey)
    : m_folder(std::move(folder)), m_secretStore(std::move(secretStore)), m_secretKey(std::move(secretKey))
{
}

QString AuthSessionStore::snapshotPath() const
{
    // An empty folder yields an empty path, which the callers take to mean that no snapshot is
    // kept.
    return m_folder.isEmpty() ? QString() : QDir(m_folder).filePath(kSnapshotFile);
}

std::optional<AuthUser> AuthSessionStore::readSnapshot() const
{
    // Without a secret store the tokens cannot be read back, so the user is not reported either.
    if (!m_secretStore || snapshotPath().isEmpty())
        return std::nullopt;
    QFile file(snapshotPath());
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        debugLine(QStringLiteral("Saved login snapshot could not be opened: ") + file.errorString());
        return std::nullopt;
    }
    const std::optional<Json> json = parseJson(file.readAll());
    try {
        // Throws when the user has no id; that case then shares the log line below with text that
        // does not parse.
        if (json)
            return authUserFromJson(*json);
    } catch (const BackendProtocolError&) {
    }
    debugLine(QStringLiteral("Saved login snapshot is unreadable and is ignored"));
    return std::nullopt;
}

QCoro::Task<std::optional<SessionTokens>> AuthSessionStore::readTokens()
{
    if (!m_secretStore)
        co_return std::nullopt;
    std::optional<QString> secret;
    try {
        secret = co_await m_secretStore->readSecret(m_secretKey);
    } catch (const SecretStoreError& error) {
        debugLine(QStringLiteral("Saved login could not be read from the secret store: ") + error.message());
        co_return std::nullopt;
    }
    if (!secret)
        co_return std::nullopt;
    const std::optional<Json> json = parseJson(*secret);
    const auto refreshToken = json ? jsonString(*json, "refresh_token") : std::nullopt;
    // The refresh token alone decides whether the login is usable. A missing access token becomes
    // empty and a missing expiry 0, which counts as long expired and makes a refresh due at once.
    if (!refreshToken || refreshToken->isEmpty()) {
        debugLine(QStringLiteral("Saved login in the secret store is unreadable and is ignored"));
        co_return std::nullopt;
    }
    co_return SessionTokens{jsonStringOr(*json, "access_token", {}), *refreshToken,
                            jsonInteger(*json, "expires_at_ms").value_or(0)};
}

QCoro::Task<> AuthSessionStore::save(AuthUser user, SessionTokens tokens)
{
    if (!m_secretStore) {
        debugLine(QStringLiteral("No secret store: the login is not kept"));
        co_return;
    }
    Json secret = Json::object();
    secret["access_token"] = tokens.accessToken.toStdString();
    secret["refresh_token"] = tokens.refreshToken.toStdString();
    secret["expires_at_ms"] = tokens.expiresAtMs;
    try {
        co_await m_secretStore->writeSecret(m_secretKey, toJsonText(secret));
    } catch (const SecretStoreError& error) {
        // Signs in again on the next start; the tokens never go to a plain file instead.
        if (!m_reportedUnkept)
            debugLine(QStringLiteral("The secret store did not take the login, so it is not kept: ") + error.message());
        m_reportedUnkept = true;
        // An older snapshot would otherwise name a user at the next start whose tokens were not
        // stored.
        removeSnapshot();
        co_return;
    }
    if (snapshotPath().isEmpty())
        co_return;
    QDir().mkpath(m_folder);
    // QSaveFile writes to a temporary file and replaces the old snapshot at commit, so a failed
    // write leaves the previous one whole.
    QSaveFile file(snapshotPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(toJsonBytes(authUserToJson(user))) < 0 || !file.commit())
        debugLine(QStringLiteral("Login snapshot could not be written: ") + file.errorString());
}

QCoro::Task<> AuthSessionStore::clear()
{
    // Done before the first suspension: even if deleting the secret fails, the next start finds no
    // user.
    removeSnapshot();
    if (!m_secretStore)
        co_return;
    try {
        co_await m_secretStore->deleteSecret(m_secretKey);
    } catch (const SecretStoreError& error) {
        debugLine(QStringLiteral("Saved login could not be deleted from the secret store: ") + error.message());
    }
}

void AuthSessionStore::removeSnapshot() const
{
    if (!snapshotPath().isEmpty())
        QFile::remove(snapshotPath());
}

}  // namespace orsel
