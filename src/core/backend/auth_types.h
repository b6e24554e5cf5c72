#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

namespace orsel {

struct AuthUser {
    QString id;
    std::optional<QString> email;
    // The account metadata ("user_metadata"); always an object.
    Json metadata = Json::object();
};

// What callers see of a session; the tokens stay inside the client.
struct AuthSession {
    AuthUser user;
};

enum class AuthEvent { InitialSession, SignedIn, SignedOut, TokenRefreshed, UserUpdated, PasswordRecovery };

struct AuthChange {
    AuthEvent event = AuthEvent::InitialSession;
    std::optional<AuthSession> session;
};

// Without a session the e-mail must be confirmed with a mailed code first.
struct SignUpResult {
    std::optional<AuthUser> user;
    std::optional<AuthSession> session;
};

enum class OtpKind { Signup, Recovery };

// Reads the user object of the auth service; throws BackendProtocolError when it has no id.
[[nodiscard]] AuthUser authUserFromJson(const Json& user);
[[nodiscard]] Json authUserToJson(const AuthUser& user);

}  // namespace orsel
