/*
 * Builds a year's table of Korean holidays once, caches it for the process and answers single
 * dates from it. A table is filled in a fixed order: solar days, then lunar days, then
 * substitutes, because a substitute goes to the next day that is neither a weekend nor already in
 * the table. Lookups and keys both use local midnight, so a date has to pass through dateOnly()
 * before it can match.
 */
#include "core/calendar/korean_holidays.h"

#include "core/calendar/date_utils.h"
#include "core/calendar/korean_lunar_calendar.h"

#include <array>
#include <mutex>

namespace orsel {
namespace {

// Outside these lunar years the conversion is not even tried, and the table holds no lunar
// holidays.
constexpr int kFirstLunarYear = 1901;
constexpr int kLastLunarYear = 2049;
constexpr int kSaturday = 6;
constexpr int kSunday = 7;

struct FixedHoliday {
    int month;
    int day;
    const char* name;
};

constexpr std::array kFixedHolidays{
    FixedHoliday{1, 1, "신정"},    FixedHoliday{3, 1, "삼일절"},   FixedHoliday{5, 5, "어린이날"},
    FixedHoliday{6, 6, "현충일"},  FixedHoliday{8, 15, "광복절"},  FixedHoliday{10, 3, "개천절"},
    FixedHoliday{10, 9, "한글날"}, FixedHoliday{12, 25, "성탄절"},
};

// Fixed holidays that get a substitute when they fall on a weekend, in the order they are placed.
constexpr std::array kSolarSubstituteHolidays{
    FixedHoliday{3, 1, "삼일절"},  FixedHoliday{8, 15, "광복절"},  FixedHoliday{10, 3, "개천절"},
    FixedHoliday{10, 9, "한글날"}, FixedHoliday{12, 25, "성탄절"},
};

const QString kSeollal = QStringLiteral("설날");
const QString kSeollalHoliday = QStringLiteral("설날 연휴");
const QString kBuddhasBirthday = QStringLiteral("부처님오신날");
const QString kChuseok = QStringLiteral("추석");
const QString kChuseokHoliday = QStringLiteral("추석 연휴");
const QString kChildrensDay = QStringLiteral("어린이날");

// Steps by calendar day rather than by 24 hours, so that a zone's offset change cannot skip a day.
DateTime addDays(const DateTime& date, int days)
{
    const DateTime::Parts parts = date.parts();
    // The day may fall outside the month, such as 0 for the day before the 1st, and
    // DateTime::local has to carry it into the neighbouring month.
    return DateTime::local(parts.year, parts.month, parts.day + days);
}

bool isWeekend(const DateTime& date)
{
    const int weekday = date.weekday();
    return weekday == kSaturday || weekday == kSunday;
}

QString substituteName(const QString& name)
{
    return name + QStringLiteral(" 대체공휴일");
}

}  // namespace

std::optional<QString> KoreanHolidayCalendar::holidayFor(const DateTime& date)
{
    const DateTime day = dateOnly(date);
    const HolidayTable& table = holidaysForYear(day.year());
    const auto found = table.find(day);
    if (found == table.end())
        return std::nullopt;
    return found->second;
}

// The lock is held while a missing year is built, so threads asking for the same year at once
// build it a single time. The returned reference is read after the lock is released; that works
// because a stored table is const and is not removed from the cache.
const HolidayTable& KoreanHolidayCalendar::holidaysForYear(int year)
{
    static std::mutex mutex;
    // Node-based, so a table handed out stays where it is while later years are added.
    static std::map<int, const HolidayTable> yearCache;
    const std::lock_guard lock(mutex);
    auto found = yearCache.find(year);
    if (found == yearCache.end())
        found = yearCache.emplace(year, buildYear(year)).first;
    return found->second;
}

HolidayTable KoreanHolidayCalendar::buildYear(int year)
{
    HolidayTable table;
    // insert_or_assign is used throughout, so when two holidays share a day the one placed later
    // gives the day its name.
    for (const FixedHoliday& holiday : kFixedHolidays)
        table.insert_or_assign(DateTime::local(year, holiday.month, holiday.day), QString::fromUtf8(holiday.name));

    const bool hasLunarHolidays = year >= kFirstLunarYear && year <= kLastLunarYear;
    const std::optional<DateTime> seollal = hasLunarHolidays ? koreanLunarToSolar(year, 1, 1) : std::nullopt;
    const std::optional<DateTime> buddhasBirthday = hasLunarHolidays ? koreanLunarToSolar(year, 4, 8) : std::nullopt;
    const std::optional<DateTime> chuseok = hasLunarHolidays ? koreanLunarToSolar(year, 8, 15) : std::nullopt;
    // The three conversions count together: if one is missing, no lunar holiday is entered, and
    // the year gets its fixed days and the substitutes of the solar list.
    if (!seollal || !buddhasBirthday || !chuseok) {
        addSolarSubstitutes(table, year);
        return table;
    }

    table.insert_or_assign(addDays(*seollal, -1), kSeollalHoliday);
    table.insert_or_assign(*seollal, kSeollal);
    table.insert_or_assign(addDays(*seollal, 1), kSeollalHoliday);
    table.insert_or_assign(*buddhasBirthday, kBuddhasBirthday);
    table.insert_or_assign(addDays(*chuseok, -1), kChuseokHoliday);
    table.insert_or_assign(*chuseok, kChuseok);
    table.insert_or_assign(addDays(*chuseok, 1), kChuseokHoliday);

    // Substitutes start only after every real holiday is in the table, so none lands on a holiday.
    // Each one placed is seen by the next search, which keeps two substitutes off the same day;
    // changing the order of these calls can therefore move them.
    addSolarSubstitutes(table, year);
    addGroupSubstitute(table, addDays(*seollal, -1), kSeollal);
    addGroupSubstitute(table, addDays(*chuseok, -1), kChuseok);
    addSingleSubstitute(table, DateTime::local(year, 5, 5), kChildrensDay);
    addSingleSubstitute(table, *buddhasBirthday, kBuddhasBirthday);
    return table;
}

void KoreanHolidayCalendar::addSolarSubstitutes(HolidayTable& table, int year)
{
    for (const FixedHoliday& holiday : kSolarSubstituteHolidays)
        addSingleSubstitute(table, DateTime::local(year, holiday.month, holiday.day), QString::fromUtf8(holiday.name));
}

// Looks for the substitute from the day after the group's last day, whichever of the three was the
// Sunday. In 2025 Chuseok was Monday 6 October, so the group began on Sunday the 5th and ended on
// the 7th, and the substitute is Wednesday the 8th.
void KoreanHolidayCalendar::addGroupSubstitute(HolidayTable& table, const DateTime& firstDay, const QString& name)
{
    // Only a Sunday in the three days earns a substitute; a Saturday does not.
    const DateTime lastDay = addDays(firstDay, 2);
    bool hasSunday = false;
    for (int offset = 0; offset < 3; ++offset)
        hasSunday = hasSunday || addDays(firstDay, offset).weekday() == kSunday;
    if (hasSunday)
        table.insert_or_assign(nextNonHoliday(table, lastDay), substituteName(name));
}

void KoreanHolidayCalendar::addSingleSubstitute(HolidayTable& table, const DateTime& date, const QString& name)
{
    // Here a Saturday counts as well as a Sunday. In 2021, 3 October was a Sunday and moves to
    // Monday the 4th, while 9 October was a Saturday and moves past Sunday to Monday the 11th.
    if (isWeekend(date))
        table.insert_or_assign(nextNonHoliday(table, date), substituteName(name));
}

DateTime KoreanHolidayCalendar::nextNonHoliday(const HolidayTable& table, const DateTime& date)
{
    // The search begins one day after the given date, so that date is never the answer, even when
    // it is missing from the table.
    DateTime candidate = addDays(date, 1);
    while (isWeekend(candidate) || table.contains(candidate))
        candidate = addDays(candidate, 1);
    return candidate;
}

}  // namespace orsel
