#pragma once

#include "core/backend/auth_types.h"
#include "core/platform/secret_store.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace orsel {

struct SessionTokens {
    QString accessToken;
    QString refreshToken;
    // Local wall-clock time in milliseconds since the epoch at which the access token expires.
    qint64 expiresAtMs = 0;
};

// Keeps the login between runs: the tokens in the secret store only, and a non-secret snapshot
// of the user in a file so that the session is known at start without the network.
class AuthSessionStore {
public:
    AuthSessionStore(QString folder, std::shared_ptr<SecretStore> secretStore, QString secretKey);

    [[nodiscard]] std::optional<AuthUser> readSnapshot() const;
    // None when no login is kept or the store cannot be read (a debug line says which).
    QCoro::Task<std::optional<SessionTokens>> readTokens();
    // The snapshot is written only after the secret store took the tokens.
    QCoro::Task<> save(AuthUser user, SessionTokens tokens);
    QCoro::Task<> clear();

private:
    [[nodiscard]] QString snapshotPath() const;
    void removeSnapshot() const;

    QString m_folder;
    std::shared_ptr<SecretStore> m_secretStore;
    QString m_secretKey;
    // The secret store refused the login once already; said once, not at every token refresh.
    bool m_reportedUnkept = false;
};

}  // namespace orsel
