#pragma once

#include <QString>

namespace orsel {

// The terms version a user must have accepted, kept in the account metadata under "terms_version"
// with the acceptance time under "terms_accepted_at".
inline const QString kCurrentTermsVersion = QStringLiteral("2026-08-09");
inline constexpr const char* kTermsVersionKey = "terms_version";
inline constexpr const char* kTermsAcceptedAtKey = "terms_accepted_at";

}  // namespace orsel
