#pragma once

namespace orsel {

// needsConfirmation: the backend answered without a session, so a mailed code must be entered.
struct SignUpResult {
    bool needsConfirmation = false;
};

}  // namespace orsel
