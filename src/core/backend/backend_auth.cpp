/*
 * Holds the one login of the client: signs in and out, renews the access token and sends requests
 * with it. Answers that carry a session pass through adoptSession, which replaces user and tokens,
 * plans the next refresh, saves and then tells the listeners; clearLocalSession is its
 * counterpart. At start the user comes from the snapshot at once, and token users wait until
 * restore has read the tokens. Coroutines can outlive this object or the login they began with, so
 * after a suspension they check a QPointer and, where it matters, compare m_generation, which
 * changes with every new login or sign-out.
 */
#include "core/backend/backend_auth.h"

#include "core/async/next_signal.h"
#include "core/async/start_without_waiting.h"
#include "core/backend/backend_errors.h"
#include "core/log/debug_log.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QPointer>

#include <algorithm>

namespace orsel {
namespace {

// One login per project and per login folder: two programs with their own data folders share the
// one secret store of the desktop session without taking each other's login.
QString secretKeyFor(const QUrl& projectUrl, const QString& sessionFolder)
{
    // The port is written out even when the address leaves it to the scheme, so an https address
    // without a port and the same one with 443 share a key.
    QString key = QStringLiteral("backend-login:") + projectUrl.host() + QLatin1Char(':') +
                  QString::number(projectUrl.port(projectUrl.scheme() == QLatin1String("https") ? 443 : 80));
    if (!sessionFolder.isEmpty()) {
        // Made absolute and cleaned first, so that a relative path or a trailing slash does not
        // produce a second key. The 16 hex digits are the first 8 bytes of the hash. Without a
        // folder the key ends at the port.
        const QByteArray folder = QDir::cleanPath(QDir(sessionFolder).absolutePath()).toUtf8();
        key += QLatin1Char(':') +
               QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));
    }
    return key;
}

// The auth service has answered errors in several shapes over its versions.
AuthApiError authErrorFrom(const HttpAnswer& answer, const QString& operation)
{
    const Json body = parseSmallBody(answer.body).value_or(Json(nullptr));
    QString message;
    // The first text that is not empty wins, so a readable description is preferred to the bare
    // "error" value.
    for (const char* key : {"msg", "message", "error_description", "error"}) {
        if (auto text = jsonString(body, key); text && !text->isEmpty()) {
            message = *text;
            break;
        }
    }
    // For example, "Token refresh" with status 502 and no usable text gives "Token refresh failed
    // (status 502)".
    if (message.isEmpty())
        message = operation + QStringLiteral(" failed (status ") + QString::number(answer.status) + QStringLiteral(")");
    // In OAuth answers "error" is the code and "error_description" the text, so "error" is taken
    // as the code only when a description comes with it.
    QString code = jsonString(body, "error_code").value_or(QString());
    if (code.isEmpty() && jsonString(body, "error_description"))
        code = jsonStringOr(body, "error", {});
    return AuthApiError(message, answer.status, code);
}

// Both tokens must be present and not empty, since a session without a refresh token could not be
// renewed.
SessionTokens tokensFrom(const Json& answer, qint64 nowMs)
{
    const auto access = jsonString(answer, "access_token");
    const auto refresh = jsonString(answer, "refresh_token");
    if (!access || access->isEmpty() || !refresh || refresh->isEmpty())
        throw BackendProtocolError(QStringLiteral("The auth answer holds no session"));
    // The relative lifetime is preferred because it is counted on the local clock, which nowMs
    // also uses: at 1,000,000 ms an expires_in of 3600 gives 4,600,000 ms. The absolute time is
    // the second choice, and with neither the token is taken to last one hour.
    qint64 expiresAtMs = 0;
    if (const auto expiresIn = jsonNumber(answer, "expires_in"))
        expiresAtMs = nowMs + static_cast<qint64>(*expiresIn * 1000.0);
    else if (const auto expiresAt = jsonNumber(answer, "expires_at"))
        expiresAtMs = static_cast<qint64>(*expiresAt * 1000.0);
    else
        expiresAtMs = nowMs + 3600 * 1000;
    return SessionTokens{*access, *refresh, expiresAtMs};
}

QString otpType(OtpKind kind)
{
    return kind == OtpKind::Recovery ? QStringLiteral("recovery") : QStringLiteral("signup");
}

}  // namespace

AuthChangeSubscription::AuthChangeSubscription(BackendAuth* auth, quint64 id) : m_auth(auth), m_id(id) {}

// Destroying the handle ends the subscription, so a caller has to keep the result of subscribe for
// as long as it wants to be told.
AuthChangeSubscription::~AuthChangeSubscription()
{
    if (m_auth)
        m_auth->unsubscribe(m_id);
}

BackendAuth::BackendAuth(const BackendClientOptions& options, const BackendHttp& http, QObject* parent)
    : QObject(parent), m_options(options), m_http(http),
      m_store(options.sessionFolder, options.secretStore, secretKeyFor(options.projectUrl, options.sessionFolder)),
      m_timers(requireTimers(options.timers)), m_clock(requireClock(options.clock))
{
    m_user = m_store.readSnapshot();
    m_latest = AuthChange{AuthEvent::InitialSession, currentSession()};
    if (m_user) {
        // Set here and not in restore, so that a token request made before the queued call runs
        // waits as well.
        m_restoring = true;
        // Started from the event loop, so that the session read from the snapshot is what
        // everybody sees first, however fast the secret store answers.
        QMetaObject::invokeMethod(
            this, [this] { startWithoutWaiting(restore(), QStringLiteral("Saved login could not be restored: ")); },
            Qt::QueuedConnection);
    }
}

BackendAuth::~BackendAuth() = default;

std::optional<AuthSession> BackendAuth::currentSession() const
{
    if (!m_user)
        return std::nullopt;
    return AuthSession{*m_user};
}

std::unique_ptr<AuthChangeSubscription> BackendAuth::subscribe(std::function<void(const AuthChange&)> handler)
{
    const quint64 id = m_nextListenerId++;
    // Registered before the first call. When this happens during a dispatch, the change being
    // delivered is told once, below, because the dispatch has already collected its ids; queued
    // changes then reach the new listener through the loop.
    m_listeners.emplace(id, handler);
    std::unique_ptr<AuthChangeSubscription> subscription(new AuthChangeSubscription(this, id));
    // A copy, because the handler may change the session and with it m_latest while it still reads
    // its argument.
    const AuthChange latest = m_latest;
    handler(latest);
    return subscription;
}

void BackendAuth::unsubscribe(quint64 id)
{
    m_listeners.erase(id);
}

void BackendAuth::emitChange(AuthEvent event)
{
    // The session is captured now, so each queued change carries the state it was raised with. If
    // a listener signs out on SignedIn, the others still get SignedIn with its session and then
    // SignedOut.
    m_pendingChanges.push_back(AuthChange{event, currentSession()});
    // A listener that changes the session while being told keeps the order for everybody.
    if (m_dispatching)
        return;
    m_dispatching = true;
    // A handler may delete this object, so no member is touched after a call until self has been
    // checked.
    QPointer<BackendAuth> self(this);
    while (self && !m_pendingChanges.empty()) {
        m_latest = m_pendingChanges.front();
        m_pendingChanges.pop_front();
        const AuthChange change = m_latest;
        // Handlers may add or remove listeners, which would disturb a direct walk over the map.
        // The ids are fixed first and looked up again one by one, so a listener removed meanwhile
        // is skipped.
        std::vector<quint64> ids;
        for (const auto& entry : m_listeners)
            ids.push_back(entry.first);
        for (quint64 id : ids) {
            if (!self)
                return;
            const auto it = m_listeners.find(id);
            if (it == m_listeners.end())
                continue;
            // Called through a copy, since a handler that drops its own subscription erases the
            // map entry it would be running from.
            const auto handler = it->second;
            handler(change);
        }
    }
    if (self)
        m_dispatching = false;
}

BackendRequest BackendAuth::authRequestFor(const QByteArray& method, const QString& path, const Json& body,
                                           const QString& operation) const
{
    BackendRequest request;
    request.method = method;
    request.url = serviceUrl(m_options.projectUrl, QByteArrayLiteral("/auth/v1/") + path.toUtf8());
    request.operation = operation;
    request.setHeader("apikey", m_options.publishableKey.toUtf8());
    request.setHeader("Accept", "application/json");
    // JSON null stands for no body; an empty object is still sent as one.
    if (!body.is_null()) {
        request.setHeader("Content-Type", "application/json");
        request.body = toJsonBytes(body);
    }
    return request;
}

BackendRequest BackendAuth::withBearer(BackendRequest request, const std::optional<QString>& token) const
{
    // Without a token the request goes out with the API key alone.
    if (token)
        request.setHeader("Authorization", QByteArrayLiteral("Bearer ") + token->toUtf8());
    return request;
}

QCoro::Task<Json> BackendAuth::authRequest(QByteArray method, QString path, Json body, QString operation,
                                           std::optional<QString> bearer)
{
    // Sent directly and not through sendAuthorized: refresh comes this way, and asking accessToken
    // for a due token would make it wait for its own end. Nothing after this point uses a member,
    // so the check for a deleted client is left to the callers.
    const HttpAnswer answer = co_await m_http.send(withBearer(authRequestFor(method, path, body, operation), bearer));
    if (!answer.isSuccess())
        throw authErrorFrom(answer, operation);
    Json value = co_await decodeJsonBody(answer.body, operation);
    co_return value;
}

AuthSession BackendAuth::adoptSession(const Json& answer, AuthEvent event)
{
    // Everything that can reject the answer runs before the first member changes, so a malformed
    // one leaves the current session as it was.
    SessionTokens tokens = tokensFrom(answer, nowMs());
    const auto userJson = answer.find("user");
    if (userJson == answer.end() && !m_user)
        throw BackendProtocolError(QStringLiteral("The auth answer holds no user"));
    // An answer without a user keeps the known one, as a refresh may bring tokens alone.
    AuthUser user = userJson != answer.end() ? authUserFromJson(*userJson) : *m_user;
    // A refresh continues the same login, so a user update under way stays valid; any other event
    // makes results of the earlier login stale.
    if (event != AuthEvent::TokenRefreshed)
        ++m_generation;
    m_restoring = false;
    m_user = std::move(user);
    m_tokens = std::move(tokens);
    scheduleRefresh();
    schedulePersist();
    // A listener may end the session while being told, so the answer is taken first.
    const AuthSession session{*m_user};
    // The new token is announced before the session event, so whoever keeps a copy of it has it
    // when listeners start to act.
    Q_EMIT accessTokenChanged(m_tokens->accessToken);
    emitChange(event);
    return session;
}

AuthUser BackendAuth::adoptUser(const Json& answer)
{
    const auto nested = answer.find("user");
    // The user may sit under "user" or be the answer itself.
    AuthUser user = authUserFromJson(nested != answer.end() && nested->is_object() ? *nested : answer);
    m_user = user;
    schedulePersist();
    emitChange(AuthEvent::UserUpdated);
    return user;
}

void BackendAuth::clearLocalSession()
{
    // Makes a restore, refresh or user update that is still waiting drop its result instead of
    // bringing the old login back.
    ++m_generation;
    m_restoring = false;
    m_user.reset();
    m_tokens.reset();
    m_refreshTimer.reset();
    // With the user gone, the persist loop clears the stored login instead of saving one.
    schedulePersist();
    Q_EMIT accessTokenChanged(QString());
    emitChange(AuthEvent::SignedOut);
}

QCoro::Task<AuthSession> BackendAuth::signInWithPassword(QString email, QString password)
{
    QPointer<BackendAuth> self(this);
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    const Json answer = co_await authRequest(QByteArray("POST"), QStringLiteral("token?grant_type=password"), body,
                                             QStringLiteral("Password sign-in"));
    // The client may be destroyed while the request runs, and adoptSession would then write to
    // freed members.
    if (!self)
        throw BackendNetworkError(QStringLiteral("Password sign-in: the client is gone"), false);
    co_return adoptSession(answer, AuthEvent::SignedIn);
}

QCoro::Task<SignUpResult> BackendAuth::signUp(QString email, QString password, Json metadata)
{
    QPointer<BackendAuth> self(this);
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    body["data"] = metadata.is_object() ? metadata : Json::object();
    const Json answer =
        co_await authRequest(QByteArray("POST"), QStringLiteral("signup"), body, QStringLiteral("Sign-up"));
    if (!self)
        throw BackendNetworkError(QStringLiteral("Sign-up: the client is gone"), false);
    // An access token in the answer marks a finished sign-up. Without one, the user is returned
    // but not adopted, and the current session stays as it is.
    if (jsonString(answer, "access_token")) {
        const AuthSession session = adoptSession(answer, AuthEvent::SignedIn);
        co_return SignUpResult{session.user, session};
    }
    const auto nested = answer.find("user");
    co_return SignUpResult{authUserFromJson(nested != answer.end() && nested->is_object() ? *nested : answer),
                           std::nullopt};
}

QCoro::Task<AuthSession> BackendAuth::verifyOtp(QString email, QString code, OtpKind kind)
{
    QPointer<BackendAuth> self(this);
    Json body = Json::object();
    body["type"] = otpType(kind).toStdString();
    body["email"] = email.toStdString();
    body["token"] = code.toStdString();
    const Json answer =
        co_await authRequest(QByteArray("POST"), QStringLiteral("verify"), body, QStringLiteral("Code check"));
    if (!self)
        throw BackendNetworkError(QStringLiteral("Code check: the client is gone"), false);
    // A recovery code opens a full session too; the separate event lets listeners tell it from an
    // ordinary sign-in.
    co_return adoptSession(answer, kind == OtpKind::Recovery ? AuthEvent::PasswordRecovery : AuthEvent::SignedIn);
}

QCoro::Task<> BackendAuth::resendSignupCode(QString email)
{
    Json body = Json::object();
    body["type"] = "signup";
    body["email"] = email.toStdString();
    co_await authRequest(QByteArray("POST"), QStringLiteral("resend"), body, QStringLiteral("Code resend"));
}

QCoro::Task<> BackendAuth::sendRecoveryMail(QString email, QString redirectTo)
{
    // Encoded because a & inside the redirect address would otherwise end the parameter early.
    const QString path =
        QStringLiteral("recover?redirect_to=") + QString::fromLatin1(QUrl::toPercentEncoding(redirectTo));
    Json body = Json::object();
    body["email"] = email.toStdString();
    co_await authRequest(QByteArray("POST"), path, body, QStringLiteral("Recovery mail"));
}

QCoro::Task<AuthUser> BackendAuth::updatePassword(QString password)
{
    Json body = Json::object();
    body["password"] = password.toStdString();
    AuthUser user = co_await updateUser(body, QStringLiteral("Password update"));
    co_return user;
}

QCoro::Task<AuthUser> BackendAuth::updateMetadata(Json metadata)
{
    // The service merges the given keys into the stored metadata, so keys that the new map no
    // longer has are sent as null, which deletes them.
    Json data = metadata.is_object() ? metadata : Json::object();
    // With {a: 1, b: 2} stored and {a: 3} given, the service is sent {a: 3, b: null}.
    if (m_user) {
        for (const auto& [key, value] : m_user->metadata.items()) {
            if (!data.contains(key))
                data[key] = nullptr;
        }
    }
    Json body = Json::object();
    body["data"] = data;
    AuthUser user = co_await updateUser(body, QStringLiteral("Profile update"));
    co_return user;
}

QCoro::Task<AuthUser> BackendAuth::updateUser(Json body, QString operation)
{
    QPointer<BackendAuth> self(this);
    // Right after start the tokens may still be on their way from the secret store; without the
    // wait, a kept login would be reported as missing.
    co_await waitForRestore();
    if (!self || !m_tokens)
        throw AuthApiError(QStringLiteral("Auth session missing!"), 401, QStringLiteral("session_missing"));
    // Taken after the wait, so that it stands for the login whose token is about to be used.
    const quint64 generation = m_generation;
    const HttpAnswer answer =
        co_await sendAuthorized(authRequestFor(QByteArray("PUT"), QStringLiteral("user"), body, operation));
    if (!self)
        throw BackendNetworkError(operation + QStringLiteral(": the client is gone"), false);
    if (!answer.isSuccess())
        throw authErrorFrom(answer, operation);
    const Json user = co_await decodeJsonBody(answer.body, operation);
    // Decoding suspends as well, so the client is checked again. If the login changed meanwhile,
    // the answer describes the earlier user and must not replace m_user. A token refresh in
    // between does not count as a change.
    if (!self || generation != m_generation)
        throw AuthApiError(QStringLiteral("Auth session missing!"), 401, QStringLiteral("session_missing"));
    co_return adoptUser(user);
}

QCoro::Task<> BackendAuth::signOut()
{
    // Copied before the local session is cleared, because the service needs it to end the session
    // there. Clearing comes before any suspension, so signing out takes effect locally even when
    // offline.
    const std::optional<QString> token = m_tokens ? std::optional(m_tokens->accessToken) : std::nullopt;
    clearLocalSession();
    // No login, or one whose tokens have not been restored yet: there is nothing to send.
    if (!token)
        co_return;
    try {
        const HttpAnswer answer =
            co_await m_http.send(withBearer(authRequestFor(QByteArray("POST"), QStringLiteral("logout?scope=local"),
                                                           Json(nullptr), QStringLiteral("Sign-out")),
                                            token));
        // An expired or unknown session is gone on the service already.
        if (!answer.isSuccess() && answer.status != 401 && answer.status != 403 && answer.status != 404)
            debugLine(QStringLiteral("Sign-out was not confirmed by the service: ") +
                      authErrorFrom(answer, QStringLiteral("Sign-out")).message());
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("Sign-out could not reach the service: ") + describeError(error));
    }
}

QCoro::Task<> BackendAuth::waitForRestore()
{
    // The wait also ends when this object is destroyed, which is why callers check their QPointer
    // before using a member.
    if (m_restoring)
        co_await nextSignal(this, &BackendAuth::restoreFinished);
}

QCoro::Task<> BackendAuth::restore()
{
    QPointer<BackendAuth> self(this);
    const quint64 generation = m_generation;
    // A secret store that never answers must not hold every request back.
    m_restoreTimeout = m_timers.startOneShot(m_options.requestTimeout, this, [this, generation] {
        // The timer is not cancelled when the restore ends, so it first makes sure that the same
        // restore is still pending.
        if (!m_restoring || generation != m_generation)
            return;
        debugLine(QStringLiteral("The secret store did not answer in time, so the saved login is not used"));
        // This also changes the generation, so an answer that comes after the timeout is dropped
        // below.
        clearLocalSession();
        Q_EMIT restoreFinished();
    });
    const std::optional<SessionTokens> tokens = co_await m_store.readTokens();
    if (!self)
        co_return;
    // A sign-in or sign-out overtook the read, so the stored tokens are not used. The signal is
    // still needed to release those waiting in waitForRestore.
    if (generation != m_generation) {
        Q_EMIT restoreFinished();
        co_return;
    }
    // A user without tokens could not make an authorized request, so the session shown from the
    // snapshot is ended.
    if (!tokens) {
        debugLine(QStringLiteral("The saved login has no tokens any more; signing out locally"));
        clearLocalSession();
        Q_EMIT restoreFinished();
        co_return;
    }
    m_tokens = tokens;
    // Cleared before the signals, so that a slot asking for the token does not start waiting for a
    // restore that is already over.
    m_restoring = false;
    Q_EMIT accessTokenChanged(m_tokens->accessToken);
    // Sets the due time that accessToken compares with, so it comes before the waiters are
    // released.
    scheduleRefresh();
    Q_EMIT restoreFinished();
}

QCoro::Task<std::optional<QString>> BackendAuth::accessToken()
{
    QPointer<BackendAuth> self(this);
    co_await waitForRestore();
    if (!self || !m_tokens)
        co_return std::nullopt;
    // Covers a timer that has not fired yet although the time has come, for example after the
    // machine slept.
    if (nowMs() >= m_refreshDueAtMs) {
        co_await refresh();
        // A refused refresh signs out and leaves no token. After a network failure the old one
        // remains and is returned, as it may still be valid within the margin.
        if (!self || !m_tokens)
            co_return std::nullopt;
    }
    // A copy: this compiler moves from a member named in co_return.
    co_return QString(m_tokens->accessToken);
}

QCoro::Task<bool> BackendAuth::refresh()
{
    QPointer<BackendAuth> self(this);
    // One refresh runs at a time, and later callers share its outcome through m_lastRefreshOk. A
    // second request with the same refresh token could be refused if the service accepts it just
    // once.
    if (m_refreshing) {
        co_await nextSignal(this, &BackendAuth::refreshFinished);
        co_return self&& m_lastRefreshOk;
    }
    if (!m_tokens)
        co_return false;
    // No suspension lies between the check above and this line, so two callers cannot both get
    // past it.
    m_refreshing = true;
    const quint64 generation = m_generation;
    bool ok = false;
    try {
        Json body = Json::object();
        body["refresh_token"] = m_tokens->refreshToken.toStdString();
        const Json answer = co_await authRequest(QByteArray("POST"), QStringLiteral("token?grant_type=refresh_token"),
                                                 body, QStringLiteral("Token refresh"));
        if (!self)
            co_return false;
        // If another login took over, the renewed tokens belong to the earlier one and are
        // dropped; the result stays false.
        if (generation == m_generation) {
            adoptSession(answer, AuthEvent::TokenRefreshed);
            ok = true;
        }
    } catch (const AuthApiError& error) {
        if (!self)
            co_return false;
        if (generation == m_generation) {
            // A 4xx status such as 400 is taken as a refusal of the refresh token, and the login
            // ends. A status such as 503 says nothing about the token, so the login stays and the
            // refresh is tried again after the delay.
            if (error.status() >= 400 && error.status() < 500) {
                debugLine(QStringLiteral("Token refresh was refused; signing out locally: ") + error.message());
                clearLocalSession();
            } else {
                debugLine(QStringLiteral("Token refresh failed: ") + error.message());
                startRefreshTimer(m_options.refreshRetryDelay);
            }
        }
    } catch (const std::exception& error) {
        if (!self)
            co_return false;
        debugLine(QStringLiteral("Token refresh failed: ") + describeError(error));
        // The due time is left as it was, so once it has passed, the next accessToken call tries
        // again without waiting for this timer.
        if (generation == m_generation)
            startRefreshTimer(m_options.refreshRetryDelay);
    }
    // Flag and outcome are set before the signal, because the waiters read the outcome once they
    // resume.
    m_refreshing = false;
    m_lastRefreshOk = ok;
    Q_EMIT refreshFinished();
    co_return ok;
}

void BackendAuth::startRefreshTimer(std::chrono::milliseconds delay)
{
    m_refreshTimer = m_timers.startOneShot(
        delay, this, [this] { startWithoutWaiting(refreshOnTimer(), QStringLiteral("Token refresh failed: ")); });
}

qint64 BackendAuth::nowMs() const
{
    return m_clock().microsecondsSinceEpoch() / 1000;
}

// Drops the bool result of refresh, since startWithoutWaiting takes a task without a value.
QCoro::Task<> BackendAuth::refreshOnTimer()
{
    co_await refresh();
}

void BackendAuth::scheduleRefresh()
{
    if (!m_tokens) {
        m_refreshTimer.reset();
        return;
    }
    const qint64 now = nowMs();
    // An expired token counts as 0 left and is refreshed at once. With a margin of 60 s, say, 3600
    // s left gives a delay of 3540 s and 40 s left gives 20 s; the half is the larger value up to
    // 120 s.
    const qint64 remaining = std::max<qint64>(0, m_tokens->expiresAtMs - now);
    // Short-lived tokens (shorter than the margin) are refreshed half-way instead of at once.
    const qint64 delay = std::max<qint64>(remaining - m_options.refreshMargin.count(), remaining / 2);
    // Kept beside the timer so that accessToken can tell by the clock that a refresh is due.
    m_refreshDueAtMs = now + delay;
    startRefreshTimer(std::chrono::milliseconds(delay));
}

QCoro::Task<HttpAnswer> BackendAuth::sendAuthorized(BackendRequest request)
{
    QPointer<BackendAuth> self(this);
    const std::optional<QString> token = co_await accessToken();
    HttpAnswer answer = co_await m_http.send(withBearer(request, token));
    // A request that went out without a token is not retried, and neither is an answer that fails
    // for a reason other than expiry.
    if (!self || !token || !isExpiredTokenAnswer(answer))
        co_return answer;
    // Another request may have refreshed meanwhile; then its token is used without a second refresh.
    if (m_tokens && m_tokens->accessToken == *token)
        co_await refresh();
    // When the refresh ended the login, the caller gets the first answer with its original error.
    if (!self || !m_tokens)
        co_return answer;
    // Built from the request without its old token. There is one retry at most: its answer is
    // returned even if it reports expiry again.
    const BackendRequest retry = withBearer(request, m_tokens->accessToken);
    HttpAnswer retried = co_await m_http.send(retry);
    co_return retried;
}

bool BackendAuth::isExpiredTokenAnswer(const HttpAnswer& answer)
{
    if (answer.status != 400 && answer.status != 401 && answer.status != 403)
        return false;
    const Json body = parseSmallBody(answer.body).value_or(Json(nullptr));
    QString text;
    // The fields are joined with spaces so that a match cannot arise across the border of two of
    // them.
    for (const char* key : {"code", "error_code", "error", "msg", "message"})
        text += jsonStringOr(body, key, {}) + QLatin1Char(' ');
    text = text.toLower();
    // These codes contain "expired" too but concern a mailed code or a login flow, which a new
    // access token would not help; hence they are ruled out before the general test.
    if (text.contains(QLatin1String("otp_expired")) || text.contains(QLatin1String("flow_state_expired")))
        return false;
    return text.contains(QLatin1String("expired")) || text.contains(QLatin1String("\"exp\" claim"));
}

void BackendAuth::schedulePersist()
{
    // A single loop does the saving, so two writes cannot overlap and the latest state is written
    // last.
    if (m_persisting) {
        m_persistDirty = true;
        return;
    }
    startWithoutWaiting(persistLoop(), QStringLiteral("Login could not be saved: "));
}

QCoro::Task<> BackendAuth::persistLoop()
{
    QPointer<BackendAuth> self(this);
    // The task starts eagerly and reaches this line before schedulePersist returns, so the next
    // call already sees the flag.
    m_persisting = true;
    do {
        // Reset before the save, so that a change arriving during it leads to another round. A
        // refresh and a sign-out during one save cost one more round, which clears the store.
        m_persistDirty = false;
        // A user without tokens is still being restored; neither branch runs then, and the stored
        // login stays untouched.
        if (m_user && m_tokens)
            co_await m_store.save(*m_user, *m_tokens);
        else if (!m_user)
            co_await m_store.clear();
        if (!self)
            co_return;
    } while (m_persistDirty);
    m_persisting = false;
}

}  // namespace orsel
