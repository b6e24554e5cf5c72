#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace orsel {

class SignedInUser;

// The Korean text shown for a failure of the sign-in flow or of a space operation: known backend
// messages are worded for people, everything else is shown as it came.
[[nodiscard]] QString friendlyAuthError(const std::exception& error);
[[nodiscard]] QString friendlyAuthError(const std::exception_ptr& error);

// The name shown for the signed-in user: nickname, full name or display name from the account
// metadata, else the part of the e-mail address before the at sign, else "나".
[[nodiscard]] QString userDisplayName(const SignedInUser& user);

// Something before the first at sign, something between it and the last dot, something after
// that dot.
[[nodiscard]] bool looksLikeEmail(const QString& text);

// The text that refuses an e-mail address, with a suggestion for a known misspelt domain; none
// when the address is accepted.
[[nodiscard]] std::optional<QString> emailAddressValidationError(const QString& input);

}  // namespace orsel
