#pragma once

#include "core/time/date_time.h"

#include <functional>

namespace orsel {

// The current time as a function value, so that tests can pin it.
using Clock = std::function<DateTime()>;

inline Clock systemLocalClock()
{
    return [] { return DateTime::nowLocal(); };
}

}  // namespace orsel
