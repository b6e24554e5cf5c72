// The auth service of the test backend: users, mailed codes, tokens with expiry and rotation.
#include "test_backend.h"

#include "core/util/uuid.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace orsel::test {
namespace {

// Callers pass the same status here and to the responder, so the number in the body's "code"
// agrees with the HTTP status.
QByteArray authError(int status, const char* errorCode, const QString& message)
{
    return toJsonBytes(Json{{"code", status}, {"error_code", errorCode}, {"msg", message.toStdString()}});
}

QString randomToken(const char* prefix)
{
    return QString::fromLatin1(prefix) + newUuidV4().remove(QLatin1Char('-'));
}

}  // namespace

// Does not check whether the address is taken, so callers do that first, as sign-up does with
// userByEmail(). The address is stored trimmed and in lower case because the lookups normalise
// theirs the same way before comparing.
QString TestBackend::createUser(const QString& email, const QString& password, Json metadata, bool confirmed)
{
    // Metadata that is not an object becomes an empty one, since the "user" update later sets and
    // erases keys in it by name.
    TestUser user{newUuidV4(), email.trimmed().toLower(), password, confirmed,
                  metadata.is_object() ? std::move(metadata) : Json::object()};
    m_users.insert(user.id, user);
    return user.id;
}

void TestBackend::deleteUser(const QString& userId)
{
    const auto user = m_users.constFind(userId);
    if (user == m_users.constEnd())
        return;
    // Copied before the erase, which ends the life of the entry the iterator points to; the mails
    // are matched by this address further down.
    const QString email = user->email;
    m_users.erase(user);
    // Its access tokens stay known, so that a call with one is told the account is gone rather
    // than that the token expired, which would only send the program to refresh it.
    for (auto it = m_refreshTokens.begin(); it != m_refreshTokens.end();)
        it = *it == userId ? m_refreshTokens.erase(it) : std::next(it);
    // A code mailed to the old account must not confirm or recover a new one at the same address.
    m_mails.removeIf([&](const MailedCode& mail) { return mail.email == email; });
}

std::optional<TestUser> TestBackend::user(const QString& userId) const
{
    const auto it = m_users.constFind(userId);
    return it == m_users.constEnd() ? std::nullopt : std::optional(*it);
}

// Scans all users because the hash is keyed by id. The result is a copy: to change the account, go
// through m_users with its id, as the "verify" branch does.
std::optional<TestUser> TestBackend::userByEmail(const QString& email) const
{
    const QString wanted = email.trimmed().toLower();
    for (const TestUser& user : m_users) {
        if (user.email == wanted)
            return user;
    }
    return std::nullopt;
}

std::optional<QString> TestBackend::lastCode(const QString& email, const QString& kind) const
{
    const QString wanted = email.trimmed().toLower();
    // Walks from the newest mail back, so after a second mail of the same kind only the later code
    // counts: with 111111 mailed first and 222222 next, the answer is 222222.
    for (auto it = m_mails.crbegin(); it != m_mails.crend(); ++it) {
        if (it->email == wanted && it->kind == kind)
            return it->code;
    }
    return std::nullopt;
}

void TestBackend::expireAccessTokens()
{
    // The entries stay in the hash with an expiry in the distant past, and sessions issued later
    // get an expiry of their own.
    for (AccessToken& token : m_accessTokens)
        token.expiresAtMs = 0;
}

void TestBackend::revokeRefreshTokens()
{
    m_refreshTokens.clear();
}

Json TestBackend::userJson(const TestUser& user)
{
    Json json{{"id", user.id.toStdString()},
              {"aud", "authenticated"},
              {"role", "authenticated"},
              {"email", user.email.toStdString()},
              {"app_metadata", Json{{"provider", "email"}, {"providers", Json::array({"email"})}}},
              {"user_metadata", user.metadata}};
    // A confirmed user carries a fixed time, since only its presence tells the two states apart;
    // an unconfirmed one has null.
    json["email_confirmed_at"] = user.confirmed ? Json("2026-01-01T00:00:00Z") : Json(nullptr);
    return json;
}

// Adds a new token pair without touching earlier ones, so one user can hold several sessions at
// once.
Json TestBackend::issueSession(const TestUser& user)
{
    const QString access = randomToken("at-");
    const QString refresh = randomToken("rt-");
    // The lifetime is read at this moment, so changing it later affects only tokens issued after
    // the change.
    const qint64 expiresAtMs = QDateTime::currentMSecsSinceEpoch() + m_tokenLifetime.count();
    m_accessTokens.insert(access, AccessToken{user.id, expiresAtMs});
    m_refreshTokens.insert(refresh, user.id);
    // The answer counts whole seconds, rounded down, while the stored expiry keeps milliseconds: a
    // lifetime of 1500 ms is reported as expires_in 1, and one of 500 ms as 0.
    return Json{{"access_token", access.toStdString()},         {"token_type", "bearer"},
                {"expires_in", m_tokenLifetime.count() / 1000}, {"expires_at", expiresAtMs / 1000},
                {"refresh_token", refresh.toStdString()},       {"user", userJson(user)}};
}

QString TestBackend::mailCode(const QString& email, const QString& kind, const QString& redirectTo)
{
    // The upper bound is exclusive, so codes run from 100000 to 999999 and have six digits with no
    // leading zero.
    const QString code = QString::number(QRandomGenerator::global()->bounded(100000, 1000000));
    // Stored before the signal goes out, so a directly connected slot already finds the code
    // through lastCode().
    m_mails.append(MailedCode{email.trimmed().toLower(), kind, code, redirectTo});
    Q_EMIT mailSent(m_mails.last());
    return code;
}

// Works in two stages. Sign-up, token, verify, resend and recover need no login and return from
// their own branch; whatever is left must pass the bearer check before "user" and "logout" are
// tried. An unknown endpoint, or a known one with the wrong method, is therefore answered 401
// without a login and 404 only with one.
void TestBackend::handleAuth(const TestHttpRequest& request, const TestHttpResponder& responder)
{
    // Drops the nine characters of "/auth/v1/", so "/auth/v1/token" becomes "token".
    const QString endpoint = request.path.mid(9);
    // A body that does not parse counts as an empty object, so its fields take their defaults and
    // the branches refuse it by their usual checks.
    const Json body = parseJson(request.body).value_or(Json::object());
    const QString email = jsonStringOr(body, "email", {}).trimmed().toLower();

    if (endpoint == QLatin1String("signup") && request.method == "POST") {
        const QString password = jsonStringOr(body, "password", {});
        if (!email.contains(QLatin1Char('@'))) {
            responder.send(400, authError(400, "validation_failed",
                                          QStringLiteral("Unable to validate email address: invalid format")));
            return;
        }
        if (password.size() < 6) {
            responder.send(
                422, authError(422, "weak_password", QStringLiteral("Password should be at least 6 characters.")));
            return;
        }
        if (userByEmail(email)) {
            responder.send(422, authError(422, "user_already_exists", QStringLiteral("User already registered")));
            return;
        }
        // With confirmation switched off the account starts out confirmed and the answer is a full
        // session; otherwise the answer is the bare user without tokens, and a session has to come
        // from "verify" or a later sign-in.
        const QString id = createUser(email, password, body.value("data", Json::object()), !m_confirmationRequired);
        if (m_confirmationRequired) {
            mailCode(email, QStringLiteral("signup"));
            responder.send(200, toJsonBytes(userJson(m_users.value(id))));
        } else {
            responder.send(200, toJsonBytes(issueSession(m_users.value(id))));
        }
        return;
    }
    if (endpoint == QLatin1String("token") && request.method == "POST") {
        const QString grant = request.queryValue(QStringLiteral("grant_type"));
        if (grant == QLatin1String("password")) {
            const auto user = userByEmail(email);
            // An unknown address and a wrong password get the same answer. The password is
            // compared before the confirmation state, so "email_not_confirmed" is seen only by a
            // caller who has the right password.
            if (!user || user->password != jsonStringOr(body, "password", {})) {
                responder.send(400, authError(400, "invalid_credentials", QStringLiteral("Invalid login credentials")));
            } else if (!user->confirmed) {
                responder.send(400, authError(400, "email_not_confirmed", QStringLiteral("Email not confirmed")));
            } else {
                responder.send(200, toJsonBytes(issueSession(*user)));
            }
            return;
        }
        if (grant == QLatin1String("refresh_token")) {
            const QString token = jsonStringOr(body, "refresh_token", {});
            const auto it = m_refreshTokens.constFind(token);
            if (it == m_refreshTokens.constEnd() || !m_users.contains(*it)) {
                responder.send(400, authError(400, "refresh_token_not_found",
                                              QStringLiteral("Invalid Refresh Token: Refresh Token Not Found")));
                return;
            }
            // The id is copied first because removing the token invalidates the iterator it is
            // read through.
            const QString userId = *it;
            m_refreshTokens.remove(token);  // rotation: every refresh token works once
            responder.send(200, toJsonBytes(issueSession(m_users.value(userId))));
            return;
        }
        responder.send(400, authError(400, "validation_failed", QStringLiteral("Unsupported grant type")));
        return;
    }
    if (endpoint == QLatin1String("verify") && request.method == "POST") {
        const QString type = jsonStringOr(body, "type", {});
        // Any type other than "recovery", a missing one included, is checked against the sign-up
        // code.
        const QString kind = type == QLatin1String("recovery") ? QStringLiteral("recovery") : QStringLiteral("signup");
        const QString code = jsonStringOr(body, "token", {});
        const auto expected = lastCode(email, kind);
        const auto user = userByEmail(email);
        // All causes of failure share one answer, and a failed attempt leaves the mailed code in
        // place, so the right code still works afterwards.
        if (!expected || code.isEmpty() || *expected != code || !user) {
            responder.send(403, authError(403, "otp_expired", QStringLiteral("Token has expired or is invalid")));
            return;
        }
        // Removes every code of this kind for the address, not just the one used; otherwise
        // lastCode() would fall back to an older mail and that code would become valid. Codes of
        // the other kind stay.
        m_mails.erase(std::remove_if(m_mails.begin(), m_mails.end(),
                                     [&](const MailedCode& mail) { return mail.email == email && mail.kind == kind; }),
                      m_mails.end());
        // Recovery confirms the address too. The flag is set before the user is read again below,
        // so the session already shows it.
        m_users[user->id].confirmed = true;
        responder.send(200, toJsonBytes(issueSession(m_users.value(user->id))));
        return;
    }
    if (endpoint == QLatin1String("resend") && request.method == "POST") {
        const auto user = userByEmail(email);
        // The answer is the same whether or not a code was mailed; unknown and already confirmed
        // addresses just get no mail.
        if (user && !user->confirmed)
            mailCode(email, QStringLiteral("signup"));
        responder.send(200, "{}");
        return;
    }
    if (endpoint == QLatin1String("recover") && request.method == "POST") {
        if (userByEmail(email))
            mailCode(email, QStringLiteral("recovery"), request.queryValue(QStringLiteral("redirect_to")));
        responder.send(200, "{}");
        return;
    }

    const TokenCheck caller = bearerUser(request);
    const std::optional<QString>& userId = caller.userId;
    // Both refusals are answered before the test for a missing user, so that a client can tell an
    // expired token and a deleted account from a request with no login.
    if (caller.refusal == TokenRefusal::expired) {
        responder.send(
            403,
            authError(
                403, "bad_jwt",
                QStringLiteral(
                    "invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired")));
        return;
    }
    if (caller.refusal == TokenRefusal::userGone) {
        responder.send(403, authError(403, "user_not_found", kUserGoneMessage));
        return;
    }
    if (!userId) {
        responder.send(401,
                       authError(401, "no_authorization", QStringLiteral("This endpoint requires a Bearer token")));
        return;
    }
    if (endpoint == QLatin1String("user") && request.method == "GET") {
        responder.send(200, toJsonBytes(userJson(m_users.value(*userId))));
        return;
    }
    if (endpoint == QLatin1String("user") && request.method == "PUT") {
        // Indexing would create a blank user for an unknown id, so this line depends on the
        // refusal of deleted accounts above.
        TestUser& user = m_users[*userId];
        if (const auto password = jsonString(body, "password")) {
            // Checked before anything is written, so a weak password also keeps the metadata in
            // the same request from being applied.
            if (password->size() < 6) {
                responder.send(
                    422, authError(422, "weak_password", QStringLiteral("Password should be at least 6 characters.")));
                return;
            }
            user.password = *password;
        }
        const auto data = body.find("data");
        if (data != body.end() && data->is_object()) {
            // The service merges the given keys; a null value deletes its key.
            for (const auto& [key, value] : data->items()) {
                // With {"a":1,"b":2} stored, the data {"a":null,"c":3} leaves {"b":2,"c":3}.
                if (value.is_null())
                    user.metadata.erase(key);
                else
                    user.metadata[key] = value;
            }
        }
        responder.send(200, toJsonBytes(userJson(user)));
        return;
    }
    if (endpoint == QLatin1String("logout") && request.method == "POST") {
        // Skips the seven characters of "Bearer " to get the token. Only this access token is
        // dropped, while the loop below ends all of the user's refresh tokens; access tokens of
        // other sessions last until they expire.
        m_accessTokens.remove(QString::fromUtf8(request.header("authorization").mid(7)));
        for (auto it = m_refreshTokens.begin(); it != m_refreshTokens.end();) {
            it = *it == *userId ? m_refreshTokens.erase(it) : std::next(it);
        }
        responder.send(204, QByteArray());
        return;
    }
    responder.send(404, authError(404, "not_found", QStringLiteral("Not found")));
}

}  // namespace orsel::test
