/*
 * Date and label helpers for the month calendar, with no state of their own.
 */
#include "features/memos/presentation/month/month_grid.h"

#include <cmath>

namespace orsel {

namespace {
constexpr qreal kSwipeThreshold = 150;
}  // namespace

QList<DateTime> monthGridDays(const DateTime& visibleMonth)
{
    const DateTime::Parts month = visibleMonth.parts();
    const DateTime first = DateTime::local(month.year, month.month, 1);
    // weekday: Monday 1 .. Sunday 7, so a month that starts on a Sunday starts the grid on its 1st.
    const int lead = first.weekday() % 7;
    // Six weeks hold any month: a lead of at most 6 plus 31 days is 37. Day numbers run past both
    // ends of the month: one that starts on a Wednesday has lead 3, so the first cell asks for day
    // -2, which DateTime::local has to carry into the month before.
    QList<DateTime> days;
    days.reserve(42);
    for (int i = 0; i < 42; ++i)
        days.append(DateTime::local(month.year, month.month, 1 - lead + i));
    return days;
}

DateTime shiftMonth(const DateTime& visibleMonth, int delta)
{
    const DateTime::Parts month = visibleMonth.parts();
    return DateTime::local(month.year, month.month + delta, 1);
}

int swipeMonthDelta(qreal velocity)
{
    // A speed of exactly 150 already counts.
    if (std::abs(velocity) < kSwipeThreshold)
        return 0;
    return velocity > 0 ? -1 : 1;
}

QString shortHolidayLabel(const QString& name)
{
    if (name.contains(QStringLiteral("대체공휴일")))
        return QStringLiteral("대체휴일");
    if (name == QStringLiteral("부처님오신날"))
        return QStringLiteral("부처님");
    if (name == QStringLiteral("설날 연휴"))
        return QStringLiteral("설연휴");
    if (name == QStringLiteral("추석 연휴"))
        return QStringLiteral("추석연휴");
    return name;
}

}  // namespace orsel
