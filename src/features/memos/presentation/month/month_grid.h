#pragma once

#include "core/time/date_time.h"

#include <QList>
#include <QString>

namespace orsel {

// The 42 days (six weeks, Sunday first) that the month calendar shows for the month of
// visibleMonth, each at local midnight.
[[nodiscard]] QList<DateTime> monthGridDays(const DateTime& visibleMonth);

// The first day of the month delta months away; months carry into the year.
[[nodiscard]] DateTime shiftMonth(const DateTime& visibleMonth, int delta);

// The month step of a horizontal swipe ending at velocity (logical pixels per second): -1 for a
// fast swipe to the right, +1 to the left, 0 below the threshold.
[[nodiscard]] int swipeMonthDelta(qreal velocity);

// The holiday name as it fits under a day number.
[[nodiscard]] QString shortHolidayLabel(const QString& name);

}  // namespace orsel
