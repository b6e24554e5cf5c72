#pragma once

#include "features/auth/domain/signed_in_user.h"

#include <optional>

namespace orsel {

// Backend auth events the sign-in flow reacts to; initial session, token refresh, user update and
// the like are all other.
enum class AppAuthEvent { signedIn, signedOut, passwordRecovery, other };

// One element of the repository's auth change stream.
struct AppAuthChange {
    AppAuthEvent event = AppAuthEvent::other;
    std::optional<AppAuthSession> session;
};

}  // namespace orsel
