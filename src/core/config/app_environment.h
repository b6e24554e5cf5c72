#pragma once

#include <QString>

#include <optional>

namespace orsel {

enum class AppEnvironment { development, production };

// "development"/"dev" and "production"/"prod", ignoring case and surrounding blanks.
[[nodiscard]] std::optional<AppEnvironment> parseAppEnvironment(const QString& value);

}  // namespace orsel
