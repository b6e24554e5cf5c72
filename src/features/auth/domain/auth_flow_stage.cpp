/*
 * Maps each stage to a fixed literal through a switch without a default, so a compiler that warns
 * about unhandled enumerators can point out a newly added stage.
 */
#include "features/auth/domain/auth_flow_stage.h"

namespace orsel {

QString authFlowStageText(AuthFlowStage stage)
{
    switch (stage) {
    case AuthFlowStage::signedOut:
        return QStringLiteral("AuthFlowStage.signedOut");
    case AuthFlowStage::signupVerification:
        return QStringLiteral("AuthFlowStage.signupVerification");
    case AuthFlowStage::recoveryVerification:
        return QStringLiteral("AuthFlowStage.recoveryVerification");
    case AuthFlowStage::passwordUpdate:
        return QStringLiteral("AuthFlowStage.passwordUpdate");
    case AuthFlowStage::signedIn:
        return QStringLiteral("AuthFlowStage.signedIn");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("AuthFlowStage.unknown");
}

}  // namespace orsel
