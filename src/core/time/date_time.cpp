/*
 * Converts between calendar parts and a signed count of microseconds since 1970, which is the
 * single stored form of a time. UTC values go through the day-count arithmetic here, while local
 * values go through the C library and so follow the process's time zone. The zone flag decides
 * which path reads the parts and never shifts the count. Divisions round down throughout, so that
 * times before 1970 split into correct days, seconds and fractions.
 */
#include "core/time/date_time.h"

#include <chrono>
#include <ctime>

namespace orsel {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;

// Rounds towards minus infinity where C++ division rounds towards zero: -1 / 1,000,000 gives 0,
// but this gives -1.
std::int64_t floorDiv(std::int64_t value, std::int64_t divisor)
{
    std::int64_t quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0)))
        --quotient;
    return quotient;
}

// For a positive divisor the result is never negative: -1 modulo 1,000,000 is 999,999.
std::int64_t floorMod(std::int64_t value, std::int64_t divisor)
{
    return value - floorDiv(value, divisor) * divisor;
}

// Days since 1970-01-01 of a proleptic Gregorian date; month and day may be out of range.
std::int64_t daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day)
{
    // Carries months into years: month 13 becomes January of the next year, and month 0 becomes
    // December of the previous one.
    year += floorDiv(month - 1, 12);
    month = floorMod(month - 1, 12) + 1;
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = floorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    // Days before the month in a March-based year: 0 for March, 306 for January.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + 1 - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // A 400-year era has 146097 days, and 719468 moves day zero from 1 March of year 0 to
    // 1970-01-01. The day is added last and linearly, so day 0 lands on the previous month's end.
    return era * 146097 + dayOfEra - 719468 + (day - 1);
}

// The inverse of daysFromCivil, using the same March-based years and eras.
void civilFromDays(std::int64_t days, int& year, int& month, int& day)
{
    days += 719468;
    const std::int64_t era = floorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. The last term keeps an era's final day,
    // 146096, in year 399 instead of 400.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthPrime = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthPrime + 2) / 5 + 1);
    month = static_cast<int>(monthPrime < 10 ? monthPrime + 3 : monthPrime - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

std::int64_t subSecondMicros(int millisecond, int microsecond)
{
    return static_cast<std::int64_t>(millisecond) * 1000 + microsecond;
}

}  // namespace

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t microseconds, bool isUtc)
{
    return DateTime(microseconds, isUtc);
}

// Parts are summed without range checks, which is what makes them carry over; the parser relies on
// this when it passes negative seconds.
DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond, int microsecond)
{
    const std::int64_t seconds = daysFromCivil(year, month, day) * kSecondsPerDay +
                                 static_cast<std::int64_t>(hour) * 3600 + static_cast<std::int64_t>(minute) * 60 +
                                 second;
    return DateTime(seconds * kMicrosPerSecond + subSecondMicros(millisecond, microsecond), true);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;  // let the zone rules decide, as a wall-clock reading should
    // mktime normalises out-of-range fields in local time. It knows whole seconds only, so the
    // fraction is added afterwards.
    const std::time_t seconds = std::mktime(&fields);
    return DateTime(static_cast<std::int64_t>(seconds) * kMicrosPerSecond + subSecondMicros(millisecond, microsecond),
                    false);
}

DateTime DateTime::nowUtc()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return DateTime(std::chrono::duration_cast<std::chrono::microseconds>(now).count(), true);
}

DateTime DateTime::nowLocal()
{
    return nowUtc().toLocal();
}

DateTime DateTime::fromDatabaseSeconds(std::int64_t seconds)
{
    return DateTime(seconds * kMicrosPerSecond, false);
}

std::optional<DateTime> DateTime::fromStoredSeconds(std::int64_t seconds)
{
    // Days of the supported years around the epoch, with the whole first and last year inside.
    static const std::int64_t kFirstSecond = daysFromCivil(kMinYear, 1, 1) * kSecondsPerDay;
    // The bounds are checked before scaling to microseconds; within them the product stays near
    // 3.2e18, below the 64-bit limit of about 9.2e18.
    static const std::int64_t kLastSecond = daysFromCivil(kMaxYear + 1, 1, 1) * kSecondsPerDay - 1;
    if (seconds < kFirstSecond || seconds > kLastSecond)
        return std::nullopt;
    return fromDatabaseSeconds(seconds);
}

std::int64_t DateTime::toDatabaseSeconds() const
{
    // Half a second before the epoch is stored as -1, not 0.
    return floorDiv(m_microseconds, kMicrosPerSecond);
}

std::int64_t DateTime::millisecondsSinceEpoch() const
{
    return floorDiv(m_microseconds, 1000);
}

DateTime DateTime::addMicroseconds(std::int64_t microseconds) const
{
    return DateTime(m_microseconds + microseconds, m_isUtc);
}

DateTime::Parts DateTime::parts() const
{
    // One microsecond before the epoch splits into second -1 and fraction 999,999, which in UTC
    // reads 1969-12-31 23:59:59.999999.
    const std::int64_t seconds = floorDiv(m_microseconds, kMicrosPerSecond);
    const std::int64_t fraction = floorMod(m_microseconds, kMicrosPerSecond);
    Parts result;
    result.millisecond = static_cast<int>(fraction / 1000);
    result.microsecond = static_cast<int>(fraction % 1000);
    if (m_isUtc) {
        const std::int64_t days = floorDiv(seconds, kSecondsPerDay);
        const std::int64_t secondOfDay = floorMod(seconds, kSecondsPerDay);
        civilFromDays(days, result.year, result.month, result.day);
        result.hour = static_cast<int>(secondOfDay / 3600);
        result.minute = static_cast<int>(secondOfDay % 3600 / 60);
        result.second = static_cast<int>(secondOfDay % 60);
        result.weekday = static_cast<int>(floorMod(days + 3, 7)) + 1;  // 1970-01-01 was a Thursday
        return result;
    }
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm fields{};
    // The reentrant form fills the caller's own struct, so threads do not share a buffer.
    localtime_r(&time, &fields);
    result.year = fields.tm_year + 1900;
    result.month = fields.tm_mon + 1;
    result.day = fields.tm_mday;
    result.hour = fields.tm_hour;
    result.minute = fields.tm_min;
    result.second = fields.tm_sec;
    // The C library counts Sunday as 0, while Parts counts it as 7.
    result.weekday = fields.tm_wday == 0 ? 7 : fields.tm_wday;
    return result;
}

}  // namespace orsel
