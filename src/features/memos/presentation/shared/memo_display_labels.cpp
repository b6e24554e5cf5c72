/*
 * Builds short Korean labels from a DateTime's fields or from its distance to a now that the
 * caller supplies. The functions keep no state and lean on each other: dueDateLabel() on
 * formatMemoDate(), the two weekday labels on koreanWeekdayName(). Only formatReminderTime()
 * converts to local time first; the other formatters write the fields as they stand.
 */
#include "features/memos/presentation/shared/memo_display_labels.h"

#include "core/calendar/date_utils.h"

namespace orsel {
namespace {

// In microseconds, to match the differences divided by them. A day is 86,400,000,000, which needs
// 64 bits.
constexpr std::int64_t kMinute = 60LL * 1'000'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

}  // namespace

QString koreanWeekdayName(int weekday)
{
    static const QString names[] = {QStringLiteral("월"), QStringLiteral("화"), QStringLiteral("수"),
                                    QStringLiteral("목"), QStringLiteral("금"), QStringLiteral("토"),
                                    QStringLiteral("일")};
    // A weekday out of range gives an empty string, so a label built on it still has its suffix.
    return weekday >= 1 && weekday <= 7 ? names[weekday - 1] : QString();
}

QString relativeTimeLabel(const DateTime& time, const DateTime& now)
{
    const std::int64_t elapsed = now.differenceInMicroseconds(time);
    // Whole units truncated toward zero; a time in the future is less than a minute ago.
    const std::int64_t minutes = elapsed / kMinute;
    if (minutes < 1)
        return QStringLiteral("방금");
    if (elapsed / kHour < 1)
        return QStringLiteral("%1분 전").arg(minutes);
    // Tested before hours are written: 25 hours read as one day, 23 hours 59 minutes as 23 hours.
    if (elapsed / kDay >= 1)
        return QStringLiteral("%1일 전").arg(elapsed / kDay);
    return QStringLiteral("%1시간 전").arg(elapsed / kHour);
}

QString dueDateLabel(const DateTime& dueOn, const DateTime& now)
{
    const int days = calendarDaysBetween(now, dueOn);
    if (days == 0)
        return QStringLiteral("오늘까지");
    if (days == 1)
        return QStringLiteral("내일까지");
    // Reached by past dates as well as those two or more days ahead; the year is not shown.
    return formatMemoDate(dueOn) + QStringLiteral("까지");
}

QString formatMemoDate(const DateTime& date)
{
    const DateTime::Parts parts = date.parts();
    return QStringLiteral("%1월 %2일").arg(parts.month).arg(parts.day);
}

QString formatReminderTime(const DateTime& time)
{
    const DateTime::Parts parts = time.toLocal().parts();
    const QString period = parts.hour < 12 ? QStringLiteral("오전") : QStringLiteral("오후");
    // Maps 0 and 12 to 12 and 13 to 1, so 00:05 reads "오전 12:05" and 13:05 reads "오후 1:05".
    const int hour = parts.hour % 12 == 0 ? 12 : parts.hour % 12;
    return QStringLiteral("%1 %2:%3").arg(period).arg(hour).arg(parts.minute, 2, 10, QLatin1Char('0'));
}

QString calendarDateLabel(const DateTime& date)
{
    const DateTime::Parts parts = date.parts();
    return QStringLiteral("%1년 %2월 %3일 %4요일")
        .arg(parts.year)
        .arg(parts.month)
        .arg(parts.day)
        .arg(koreanWeekdayName(parts.weekday));
}

QString todayLineLabel(const DateTime& date)
{
    const DateTime::Parts parts = date.parts();
    return QStringLiteral("%1월 %2일 %3요일").arg(parts.month).arg(parts.day).arg(koreanWeekdayName(parts.weekday));
}

}  // namespace orsel
