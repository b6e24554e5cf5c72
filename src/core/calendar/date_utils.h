#pragma once

#include "core/time/date_time.h"

namespace orsel {

// Local midnight of the calendar day of time, read in time's own zone (a UTC value gives
// local midnight of its UTC date).
[[nodiscard]] DateTime dateOnly(const DateTime& time);

// Whether the two values fall on the same calendar day, each read in its own zone.
[[nodiscard]] bool isSameDate(const DateTime& a, const DateTime& b);

}  // namespace orsel
