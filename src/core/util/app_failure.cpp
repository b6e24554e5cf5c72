/*
 * Turns a caught exception into text, asking an AppFailure for its own virtual form first.
 */
#include "core/util/app_failure.h"

namespace orsel {

QString describeError(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const AppFailure*>(&error))
        return failure->toText();
    return QString::fromUtf8(error.what());
}

}  // namespace orsel
