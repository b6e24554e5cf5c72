#pragma once

#include "core/time/date_time.h"

namespace orsel {

// Local midnight of the calendar day of time, read in time's own zone (a UTC value gives
// local midnight of its UTC date).
[[nodiscard]] DateTime dateOnly(const DateTime& time);

// Whether the two values fall on the same calendar day, each read in its own zone.
[[nodiscard]] bool isSameDate(const DateTime& a, const DateTime& b);

// UTC midnight of the calendar day of time, read in time's own zone: the form in which a due date
// is stored and sent, which names the same day in every zone. dateOnly(utcMidnightOf(day).toUtc())
// gives the local midnight of that day back.
[[nodiscard]] DateTime utcMidnightOf(const DateTime& time);

// Whole calendar days from the day of `from` to the day of `to`, each read in its own zone; a clock
// change in between (a day of 23 or 25 hours) changes nothing.
[[nodiscard]] int calendarDaysBetween(const DateTime& from, const DateTime& to);

}  // namespace orsel
