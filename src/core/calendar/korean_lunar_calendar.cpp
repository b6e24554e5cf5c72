#include "core/calendar/korean_lunar_calendar.h"

#include "core/log/debug_log.h"

#include <unicode/ucal.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace orsel {
namespace {

// ICU counts dangi years from the Dangun era, 2333 years before the common era; the lunar year
// that begins with a Seollal of Gregorian year Y is extended year Y + 2333.
constexpr int kDangiExtendedYearOffset = 2333;
constexpr double kMillisecondsPerDay = 86'400'000.0;

struct CalendarCloser {
    void operator()(UCalendar* calendar) const { ucal_close(calendar); }
};

}  // namespace

std::optional<DateTime> koreanLunarToSolar(int lunarYear, int month, int day)
{
    UErrorCode status = U_ZERO_ERROR;
    // Korean (dangi), not Chinese: the two differ by a day or a month in some years because the
    // months start at Korean midnight. The calendar's own zone is UTC so that the millis of a day
    // divide evenly into a date, whatever the process's zone is.
    std::unique_ptr<UCalendar, CalendarCloser> calendar(
        ucal_open(u"UTC", -1, "ko_KR@calendar=dangi", UCAL_DEFAULT, &status));
    if (U_FAILURE(status) || !calendar) {
        debugLine(
            QStringLiteral("Korean lunar calendar unavailable: %1").arg(QString::fromLatin1(u_errorName(status))));
        return std::nullopt;
    }
    const char* type = ucal_getType(calendar.get(), &status);
    if (U_FAILURE(status) || type == nullptr || std::strcmp(type, "dangi") != 0) {
        debugLine(QStringLiteral("Korean lunar calendar unavailable: ICU gave calendar %1")
                      .arg(QString::fromLatin1(type == nullptr ? "none" : type)));
        return std::nullopt;
    }
    ucal_clear(calendar.get());
    ucal_set(calendar.get(), UCAL_EXTENDED_YEAR, lunarYear + kDangiExtendedYearOffset);
    ucal_set(calendar.get(), UCAL_MONTH, month - 1);
    ucal_set(calendar.get(), UCAL_IS_LEAP_MONTH, 0);
    ucal_set(calendar.get(), UCAL_DATE, day);
    const UDate millis = ucal_getMillis(calendar.get(), &status);
    if (U_FAILURE(status)) {
        debugLine(QStringLiteral("Korean lunar date %1-%2-%3 not converted: %4")
                      .arg(lunarYear)
                      .arg(month)
                      .arg(day)
                      .arg(QString::fromLatin1(u_errorName(status))));
        return std::nullopt;
    }
    const auto daysSinceEpoch = static_cast<std::int64_t>(std::floor(millis / kMillisecondsPerDay));
    const DateTime::Parts solar = DateTime::utc(1970, 1, 1 + static_cast<int>(daysSinceEpoch)).parts();
    return DateTime::local(solar.year, solar.month, solar.day);
}

}  // namespace orsel
