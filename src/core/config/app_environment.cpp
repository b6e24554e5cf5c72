/*
 * Parses an environment name strictly: anything outside the four accepted spellings, the empty
 * text included, gives none rather than a default environment.
 */
#include "core/config/app_environment.h"

namespace orsel {

std::optional<AppEnvironment> parseAppEnvironment(const QString& value)
{
    const QString name = value.trimmed().toLower();
    if (name == QLatin1String("development") || name == QLatin1String("dev"))
        return AppEnvironment::development;
    if (name == QLatin1String("production") || name == QLatin1String("prod"))
        return AppEnvironment::production;
    return std::nullopt;
}

}  // namespace orsel
