#pragma once

#include "core/time/date_time.h"

#include <optional>

namespace orsel {

// The solar date (local midnight) of a day of the Korean lunisolar calendar, never of a leap month.
// Answers for the lunar years 1901 to 2049; none when the lunar calendar is unavailable.
[[nodiscard]] std::optional<DateTime> koreanLunarToSolar(int lunarYear, int month, int day);

}  // namespace orsel
