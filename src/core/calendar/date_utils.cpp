/*
 * Does calendar arithmetic on the year, month and day that a time shows in its own zone, dropping
 * the clock time before anything is compared or subtracted.
 */
#include "core/calendar/date_utils.h"

namespace orsel {

DateTime dateOnly(const DateTime& time)
{
    const DateTime::Parts parts = time.parts();
    return DateTime::local(parts.year, parts.month, parts.day);
}

bool isSameDate(const DateTime& a, const DateTime& b)
{
    const DateTime::Parts first = a.parts();
    const DateTime::Parts second = b.parts();
    return first.year == second.year && first.month == second.month && first.day == second.day;
}

DateTime utcMidnightOf(const DateTime& time)
{
    const DateTime::Parts parts = time.parts();
    return DateTime::utc(parts.year, parts.month, parts.day);
}

int calendarDaysBetween(const DateTime& from, const DateTime& to)
{
    constexpr std::int64_t kMicrosPerDay = 86'400'000'000;
    // Both ends are UTC midnights, so the difference is a whole multiple of a day and the division
    // drops nothing. From 23:59 on the 1st to 00:01 on the 2nd is 1; an earlier `to` gives a
    // negative count.
    return static_cast<int>(utcMidnightOf(to).differenceInMicroseconds(utcMidnightOf(from)) / kMicrosPerDay);
}

}  // namespace orsel
