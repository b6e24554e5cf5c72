#pragma once

#include "core/time/date_time.h"

#include <QString>

#include <map>
#include <optional>

namespace orsel {

// Holidays of one year: local midnight of each day to the holiday's Korean name.
using HolidayTable = std::map<DateTime, QString>;

// Korean public holidays: the fixed solar days, Seollal, Buddha's Birthday and Chuseok by the
// Korean lunar calendar (1901 to 2049), and their substitute days.
class KoreanHolidayCalendar final {
public:
    KoreanHolidayCalendar() = delete;

    // The holiday of date's calendar day (read in date's own zone), or none.
    [[nodiscard]] static std::optional<QString> holidayFor(const DateTime& date);

    // The year's table, built on first use and kept for the life of the process. The keys are local
    // midnights in the zone the process had when the year was first asked for.
    [[nodiscard]] static const HolidayTable& holidaysForYear(int year);

private:
    [[nodiscard]] static HolidayTable buildYear(int year);
    static void addSolarSubstitutes(HolidayTable& table, int year);
    static void addGroupSubstitute(HolidayTable& table, const DateTime& firstDay, const QString& name);
    static void addSingleSubstitute(HolidayTable& table, const DateTime& date, const QString& name);
    [[nodiscard]] static DateTime nextNonHoliday(const HolidayTable& table, const DateTime& date);
};

}  // namespace orsel
