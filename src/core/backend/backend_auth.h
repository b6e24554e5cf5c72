#pragma once

#include "core/backend/auth_session_store.h"
#include "core/backend/auth_types.h"
#include "core/backend/backend_client_options.h"
#include "core/backend/backend_http.h"

#include <QCoroTask>
#include <QObject>

#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace orsel {

class BackendAuth;

// Ends the listener when destroyed.
class AuthChangeSubscription {
public:
    ~AuthChangeSubscription();
    AuthChangeSubscription(const AuthChangeSubscription&) = delete;
    AuthChangeSubscription& operator=(const AuthChangeSubscription&) = delete;

private:
    friend class BackendAuth;
    AuthChangeSubscription(BackendAuth* auth, quint64 id);

    QPointer<BackendAuth> m_auth;
    quint64 m_id = 0;
};

// The login: current session, change stream, the auth operations, token refresh and the
// persisted login. Part of BackendClient; callers reach it through BackendClient::auth().
class BackendAuth final : public QObject {
    Q_OBJECT

public:
    BackendAuth(const BackendClientOptions& options, const BackendHttp& http, QObject* parent = nullptr);
    ~BackendAuth() override;

    [[nodiscard]] std::optional<AuthSession> currentSession() const;
    [[nodiscard]] std::optional<AuthUser> currentUser() const { return m_user; }

    // The handler first gets the latest change at once (inside this call), then every later
    // change in order, until the subscription is destroyed.
    [[nodiscard]] std::unique_ptr<AuthChangeSubscription> subscribe(std::function<void(const AuthChange&)> handler);

    QCoro::Task<AuthSession> signInWithPassword(QString email, QString password);
    QCoro::Task<SignUpResult> signUp(QString email, QString password, Json metadata);
    QCoro::Task<AuthSession> verifyOtp(QString email, QString code, OtpKind kind);
    // Mails a new sign-up code.
    QCoro::Task<> resendSignupCode(QString email);
    QCoro::Task<> sendRecoveryMail(QString email, QString redirectTo);
    QCoro::Task<AuthUser> updatePassword(QString password);
    // `metadata` becomes the whole metadata: keys it lacks are deleted on the service.
    QCoro::Task<AuthUser> updateMetadata(Json metadata);
    // Always ends the local session and emits SignedOut, even when the service cannot be told.
    QCoro::Task<> signOut();

    // For the other parts of the client: sends with the user's access token (or only the key
    // without a session); an answer that says the token expired refreshes once and is retried once.
    QCoro::Task<HttpAnswer> sendAuthorized(BackendRequest request);
    // The user's access token, refreshed first when it is about to expire; none without a session.
    QCoro::Task<std::optional<QString>> accessToken();

    [[nodiscard]] static bool isExpiredTokenAnswer(const HttpAnswer& answer);

Q_SIGNALS:
    // A new access token after sign-in or refresh (empty after sign-out); the realtime connection
    // pushes it to its channels.
    void accessTokenChanged(const QString& token);
    void refreshFinished();
    void restoreFinished();

private:
    friend class AuthChangeSubscription;

    QCoro::Task<Json> authRequest(QByteArray method, QString path, Json body, QString operation,
                                  std::optional<QString> bearer = std::nullopt);
    [[nodiscard]] BackendRequest authRequestFor(const QByteArray& method, const QString& path, const Json& body,
                                                const QString& operation) const;
    AuthSession adoptSession(const Json& answer, AuthEvent event);
    AuthUser adoptUser(const Json& answer);
    void clearLocalSession();
    QCoro::Task<> restore();
    QCoro::Task<> waitForRestore();
    QCoro::Task<bool> refresh();
    QCoro::Task<> refreshOnTimer();
    QCoro::Task<AuthUser> updateUser(Json body, QString operation);
    void scheduleRefresh();
    void schedulePersist();
    QCoro::Task<> persistLoop();
    void emitChange(AuthEvent event);
    void unsubscribe(quint64 id);
    [[nodiscard]] BackendRequest withBearer(BackendRequest request, const std::optional<QString>& token) const;
    void startRefreshTimer(std::chrono::milliseconds delay);
    [[nodiscard]] qint64 nowMs() const;

    BackendClientOptions m_options;
    const BackendHttp& m_http;
    AuthSessionStore m_store;
    std::optional<AuthUser> m_user;
    std::optional<SessionTokens> m_tokens;
    bool m_restoring = false;
    bool m_refreshing = false;
    bool m_lastRefreshOk = false;
    qint64 m_refreshDueAtMs = 0;
    quint64 m_generation = 0;
    TimerFactory& m_timers;
    Clock m_clock;
    std::unique_ptr<OneShotTimer> m_refreshTimer;
    std::unique_ptr<OneShotTimer> m_restoreTimeout;

    bool m_persisting = false;
    bool m_persistDirty = false;

    AuthChange m_latest;
    std::map<quint64, std::function<void(const AuthChange&)>> m_listeners;
    quint64 m_nextListenerId = 1;
    std::deque<AuthChange> m_pendingChanges;
    bool m_dispatching = false;
};

}  // namespace orsel
