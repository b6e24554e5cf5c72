#pragma once

#include <QString>

namespace orsel {

enum class AuthFlowStage { signedOut, signupVerification, recoveryVerification, passwordUpdate, signedIn };

// "AuthFlowStage." followed by the value name, for error texts.
[[nodiscard]] QString authFlowStageText(AuthFlowStage stage);

}  // namespace orsel
