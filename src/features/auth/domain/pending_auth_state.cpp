/*
 * Converts pending flows to and from their stored names. The reader compares with the writer's own
 * output, so the two directions cannot drift apart.
 */
#include "features/auth/domain/pending_auth_state.h"

namespace orsel {

QString pendingAuthFlowName(PendingAuthFlow flow)
{
    return flow == PendingAuthFlow::recoveryVerification ? QStringLiteral("recoveryVerification")
                                                         : QStringLiteral("signupVerification");
}

std::optional<PendingAuthFlow> pendingAuthFlowFromName(const QString& name)
{
    // A new flow must be added here too, or its stored name is not recognised.
    for (const PendingAuthFlow flow : {PendingAuthFlow::signupVerification, PendingAuthFlow::recoveryVerification}) {
        if (pendingAuthFlowName(flow) == name)
            return flow;
    }
    return std::nullopt;
}

PendingAuthState::PendingAuthState(PendingAuthFlow flow, const QString& email)
    : m_flow(flow), m_email(normalizedAccountEmail(email))
{
}

}  // namespace orsel
