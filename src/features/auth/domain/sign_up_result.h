#pragma once

namespace orsel {

// The answer of a sign-up (named apart from the backend client's own sign-up answer).
// needsConfirmation: the backend answered without a session, so a mailed code must be entered.
struct AccountSignUpResult {
    bool needsConfirmation = false;
};

}  // namespace orsel
