#pragma once

#include <QString>

#include <optional>

namespace orsel {

enum class PendingAuthFlow { signupVerification, recoveryVerification };

// The value name under which a flow is stored, and the flow of a stored name (exact match only).
[[nodiscard]] QString pendingAuthFlowName(PendingAuthFlow flow);
[[nodiscard]] std::optional<PendingAuthFlow> pendingAuthFlowFromName(const QString& name);

// A verification that waits for its mailed code. The e-mail is kept trimmed and lower-cased.
class PendingAuthState final {
public:
    PendingAuthState(PendingAuthFlow flow, const QString& email);

    [[nodiscard]] PendingAuthFlow flow() const { return m_flow; }
    [[nodiscard]] const QString& email() const { return m_email; }

private:
    PendingAuthFlow m_flow;
    QString m_email;
};

// Trimmed and lower-cased, the form in which account e-mails are remembered.
[[nodiscard]] inline QString normalizedAccountEmail(const QString& email)
{
    return email.trimmed().toLower();
}

}  // namespace orsel
