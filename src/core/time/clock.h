#pragma once

#include "core/time/date_time.h"

#include <functional>
#include <stdexcept>

namespace orsel {

// The current time as a function value, so that tests can pin it.
using Clock = std::function<DateTime()>;

inline Clock systemLocalClock()
{
    return [] { return DateTime::nowLocal(); };
}

// The clock a service was given; a missing one is a wiring fault found at construction.
inline Clock requireClock(Clock clock)
{
    if (!clock)
        throw std::invalid_argument("a clock is required");
    return clock;
}

inline Clock systemUtcClock()
{
    return [] { return DateTime::nowUtc(); };
}

// The same clock read in UTC, for the parts that keep time stamps.
inline Clock utcClockOf(Clock clock)
{
    requireClock(clock);
    return [clock = std::move(clock)] { return clock().toUtc(); };
}

}  // namespace orsel
