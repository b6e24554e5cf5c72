/*
 * Checks the Korean holiday calendar against written-out dates, both as full tables for a year and
 * as lookups for a single time. A year's table is turned into lines of "MM-DD name", which are
 * compared as a whole or searched for the date of a name. Single lookups then pin down where
 * substitute days fall when holidays meet a weekend or each other. Years just inside and just
 * outside the lunar range show what remains when no lunar dates are known.
 */
#include "core/calendar/korean_holidays.h"

#include <QTest>

using orsel::DateTime;
using orsel::HolidayTable;
using orsel::KoreanHolidayCalendar;

namespace {

// "MM-DD name" per entry, in date order.
QStringList describe(const HolidayTable& table)
{
    // Month and day are padded to two digits, so the name starts at position 6 in each line.
    // lunarHolidays() cuts the lines apart at that position.
    QStringList lines;
    for (const auto& [date, name] : table)
        lines << QStringLiteral("%1-%2 %3")
                     .arg(date.month(), 2, 10, QLatin1Char('0'))
                     .arg(date.day(), 2, 10, QLatin1Char('0'))
                     .arg(name);
    return lines;
}

// No holiday comes back as an empty string, so the data rows can write it as QString().
QString nameOn(int year, int month, int day)
{
    return KoreanHolidayCalendar::holidayFor(DateTime::local(year, month, day)).value_or(QString());
}

}  // namespace

class TestKoreanHolidays : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void yearTable_data();
    void yearTable();
    void lunarHolidays_data();
    void lunarHolidays();
    void substitutePlacement_data();
    void substitutePlacement();
    void holidayForAnyTimeOfDay_data();
    void holidayForAnyTimeOfDay();
};

void TestKoreanHolidays::yearTable_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("expected");
    // Seollal runs from 21 to 23 January with the 22nd a Sunday, so the first free day after the
    // block, the 24th, is added. Buddha's Birthday falls on Saturday 27 May and moves past Sunday
    // to Monday the 29th.
    QTest::newRow("2023: Seollal Saturday to Monday, Buddha's Birthday on Saturday")
        << 2023
        << "01-01 신정, 01-21 설날 연휴, 01-22 설날, 01-23 설날 연휴, "
           "01-24 설날 대체공휴일, 03-01 삼일절, 05-05 어린이날, 05-27 부처님오신날, "
           "05-29 부처님오신날 대체공휴일, 06-06 현충일, 08-15 광복절, 09-28 추석 연휴, "
           "09-29 추석, 09-30 추석 연휴, 10-03 개천절, 10-09 한글날, "
           "12-25 성탄절";
    // The last Seollal day, 11 February, is a Sunday, which adds Monday the 12th. Children's Day
    // on Sunday 5 May adds the 6th.
    QTest::newRow("2024: Seollal Friday to Sunday, Children's Day on Sunday")
        << 2024
        << "01-01 신정, 02-09 설날 연휴, 02-10 설날, 02-11 설날 연휴, "
           "02-12 설날 대체공휴일, 03-01 삼일절, 05-05 어린이날, 05-06 어린이날 대체공휴일, "
           "05-15 부처님오신날, 06-06 현충일, 08-15 광복절, 09-16 추석 연휴, "
           "09-17 추석, 09-18 추석 연휴, 10-03 개천절, 10-09 한글날, "
           "12-25 성탄절";
    // A date holds one name, and on 5 May that is Buddha's Birthday. Chuseok begins on Sunday 5
    // October, so its substitute comes after the whole block, on the 8th, not on the day after the
    // Sunday.
    QTest::newRow("2025: Buddha's Birthday on Children's Day, Chuseok from Sunday")
        << 2025
        << "01-01 신정, 01-28 설날 연휴, 01-29 설날, 01-30 설날 연휴, "
           "03-01 삼일절, 03-03 삼일절 대체공휴일, 05-05 부처님오신날, 06-06 현충일, "
           "08-15 광복절, 10-03 개천절, 10-05 추석 연휴, 10-06 추석, "
           "10-07 추석 연휴, 10-08 추석 대체공휴일, 10-09 한글날, 12-25 성탄절";
    // Saturday counts differently by holiday: 15 August and 3 October, both Saturdays, get the
    // Monday after, but Chuseok ending on Saturday 26 September and 현충일 on Saturday 6 June get
    // nothing.
    QTest::newRow("2026: Chuseok Thursday to Saturday, weekend solar holidays")
        << 2026
        << "01-01 신정, 02-16 설날 연휴, 02-17 설날, 02-18 설날 연휴, "
           "03-01 삼일절, 03-02 삼일절 대체공휴일, 05-05 어린이날, 05-24 부처님오신날, "
           "05-25 부처님오신날 대체공휴일, 06-06 현충일, 08-15 광복절, 08-17 광복절 대체공휴일, "
           "09-24 추석 연휴, 09-25 추석, 09-26 추석 연휴, 10-03 개천절, "
           "10-05 개천절 대체공휴일, 10-09 한글날, 12-25 성탄절";
    // 9 October and 25 December are Saturdays and skip the Sunday to the 11th and the 27th. 15
    // August and 3 October are Sundays and take the next day. 현충일 is a Sunday too and gets none.
    QTest::newRow("2027: Seollal Saturday to Monday, five solar substitutes")
        << 2027
        << "01-01 신정, 02-06 설날 연휴, 02-07 설날, 02-08 설날 연휴, "
           "02-09 설날 대체공휴일, 03-01 삼일절, 05-05 어린이날, 05-13 부처님오신날, "
           "06-06 현충일, 08-15 광복절, 08-16 광복절 대체공휴일, 09-14 추석 연휴, "
           "09-15 추석, 09-16 추석 연휴, 10-03 개천절, 10-04 개천절 대체공휴일, "
           "10-09 한글날, 10-11 한글날 대체공휴일, 12-25 성탄절, 12-27 성탄절 대체공휴일";
    // Only the fixed solar dates are left for a year without lunar data, and such a year must
    // still give a table and not fail.
    QTest::newRow("1900: before the lunar range, Children's Day on Saturday gets nothing")
        << 1900
        << "01-01 신정, 03-01 삼일절, 05-05 어린이날, 06-06 현충일, "
           "08-15 광복절, 10-03 개천절, 10-09 한글날, 12-25 성탄절";
    // 9 October and 25 December are Sundays and get the Monday after. 1 January is a Saturday and
    // gets nothing.
    QTest::newRow("2050: after the lunar range, weekend solar substitutes only")
        << 2050
        << "01-01 신정, 03-01 삼일절, 05-05 어린이날, 06-06 현충일, "
           "08-15 광복절, 10-03 개천절, 10-09 한글날, 10-10 한글날 대체공휴일, "
           "12-25 성탄절, 12-26 성탄절 대체공휴일";
}

void TestKoreanHolidays::yearTable()
{
    QFETCH(int, year);
    QFETCH(QString, expected);
    const HolidayTable& table = KoreanHolidayCalendar::holidaysForYear(year);
    // The joined text makes a missing, extra, renamed or misplaced entry fail alike.
    QCOMPARE(describe(table).join(QStringLiteral(", ")), expected);
    for (const auto& [date, name] : table) {
        QVERIFY(!date.isUtc());
        // Each key must be the local start of its day in the year asked for. A key with a leftover
        // time of day would not compare equal.
        QCOMPARE(date, DateTime::local(year, date.month(), date.day()));
    }
    // The addresses are compared, not the contents: a second request for a year must return the
    // very same table, so building it anew on each call would fail.
    QCOMPARE(&KoreanHolidayCalendar::holidaysForYear(year), &table);
}

void TestKoreanHolidays::lunarHolidays_data()
{
    // Korean dates; the Chinese calendar puts Seollal 1997 and Buddha's Birthday 2023 elsewhere.
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("seollal");
    QTest::addColumn<QString>("buddhasBirthday");
    QTest::addColumn<QString>("chuseok");
    // A name missing from the table reads as an empty string from the map, so empty columns mean
    // that the holiday must be absent.
    QTest::newRow("1900 has none") << 1900 << QString() << QString() << QString();
    // The first and last years of the range are tested next to the years just outside it, 1900 and
    // 2050, to catch a range check that is off by one.
    QTest::newRow("1901 first lunar year") << 1901 << "02-19"
                                           << "05-25"
                                           << "09-27";
    QTest::newRow("1997") << 1997 << "02-08"
                          << "05-14"
                          << "09-16";
    // The leap month falls between the first two dates: 126 days from Seollal to Buddha's
    // Birthday, against 95 in 2024. Leaving it out would put the later two dates about a month
    // early.
    QTest::newRow("2012 after a leap month") << 2012 << "01-23"
                                             << "05-28"
                                             << "09-30";
    QTest::newRow("2023") << 2023 << "01-22"
                          << "05-27"
                          << "09-29";
    QTest::newRow("2024") << 2024 << "02-10"
                          << "05-15"
                          << "09-17";
    // Buddha's Birthday shares 5 May with Children's Day, so this row also needs its name to be
    // the one kept.
    QTest::newRow("2025") << 2025 << "01-29"
                          << "05-05"
                          << "10-06";
    QTest::newRow("2049 last lunar year") << 2049 << "02-02"
                                          << "05-09"
                                          << "09-11";
    QTest::newRow("2050 has none") << 2050 << QString() << QString() << QString();
}

void TestKoreanHolidays::lunarHolidays()
{
    QFETCH(int, year);
    QFETCH(QString, seollal);
    QFETCH(QString, buddhasBirthday);
    QFETCH(QString, chuseok);
    QMap<QString, QString> dateOf;
    // "01-22 설날" becomes the key "설날" with the value "01-22". "설날 연휴" occurs twice and keeps only
    // its later date, which does no harm because just the main days are looked up.
    for (const QString& line : describe(KoreanHolidayCalendar::holidaysForYear(year)))
        dateOf.insert(line.mid(6), line.left(5));
    QCOMPARE(dateOf.value(QStringLiteral("설날")), seollal);
    QCOMPARE(dateOf.value(QStringLiteral("부처님오신날")), buddhasBirthday);
    QCOMPARE(dateOf.value(QStringLiteral("추석")), chuseok);
}

void TestKoreanHolidays::substitutePlacement_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("expected");
    // The block is 7 to 9 February 2016, so the 10th is the first day after it.
    QTest::newRow("Seollal Sunday to Tuesday: Wednesday") << 2016 << 2 << 10 << "설날 대체공휴일";
    // The block is 30 September to 2 October. The next day, 3 October, is a holiday already, so
    // the substitute moves on to the 4th.
    QTest::newRow("Chuseok Sunday to Tuesday, 개천절 Wednesday: Thursday") << 2001 << 10 << 4 << "추석 대체공휴일";
    // Chuseok covers 2 to 4 October and 개천절 is Saturday the 3rd, inside it. Both need a substitute
    // and compete for Monday the 5th, which the solar holiday takes.
    QTest::newRow("Chuseok Friday to Sunday after 개천절 Saturday: 개천절 first")
        << 2009 << 10 << 5 << "개천절 대체공휴일";
    // The 5th is taken by the other substitute, so Chuseok gets Tuesday the 6th.
    QTest::newRow("Chuseok Friday to Sunday after 개천절 Saturday: Chuseok next")
        << 2009 << 10 << 6 << "추석 대체공휴일";
    // 3 October is the Sunday and the block runs to Monday the 4th, so the 5th is the first day
    // open to either substitute.
    QTest::newRow("개천절 Sunday is Chuseok: 개천절 substitute first") << 1971 << 10 << 5 << "개천절 대체공휴일";
    QTest::newRow("개천절 Sunday is Chuseok: Chuseok substitute moves on") << 1971 << 10 << 6 << "추석 대체공휴일";
    // The block ends on Saturday the 26th and holds no Sunday. Treating its Saturday like that of
    // a solar holiday would wrongly fill Monday the 28th.
    QTest::newRow("Chuseok ending Saturday: none on Monday") << 2026 << 9 << 28 << QString();
    // Sharing a weekday date with Children's Day does not by itself create a substitute here.
    QTest::newRow("Buddha's Birthday on weekday 5 May: none") << 2025 << 5 << 6 << QString();
    // The shared date shows one name, but both holidays still get their own substitute, on the 6th
    // and the 7th.
    QTest::newRow("Buddha's Birthday on Sunday 5 May") << 1968 << 5 << 5 << "부처님오신날";
    QTest::newRow("Buddha's Birthday on Sunday 5 May: Children's Day first") << 1968 << 5 << 6 << "어린이날 대체공휴일";
    QTest::newRow("Buddha's Birthday on Sunday 5 May: then its own") << 1968 << 5 << 7 << "부처님오신날 대체공휴일";
    // 1 January 2023 is a Sunday, so the 2nd would be the substitute if this holiday had one.
    QTest::newRow("신정 on Sunday: none") << 2023 << 1 << 2 << QString();
    // 6 June is a Saturday, which makes Monday the 8th the day a substitute would have taken.
    QTest::newRow("현충일 on Saturday: none") << 2026 << 6 << 8 << QString();
}

void TestKoreanHolidays::substitutePlacement()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, expected);
    QCOMPARE(nameOn(year, month, day), expected);
}

void TestKoreanHolidays::holidayForAnyTimeOfDay_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("midnight") << "2024-02-12T00:00:00"
                              << "설날 대체공휴일";
    QTest::newRow("afternoon") << "2024-02-12T13:45:10.5"
                               << "설날 대체공휴일";
    QTest::newRow("last microsecond") << "2024-02-12T23:59:59.999999"
                                      << "설날 대체공휴일";
    // The day ends just before midnight, so one microsecond after the row above the holiday is
    // over.
    QTest::newRow("next midnight") << "2024-02-13T00:00:00" << QString();
    // In Seoul this is 08:00 on the 12th, the substitute day. The UTC date, the 11th, decides, so
    // the last Seollal day is expected.
    QTest::newRow("UTC value by its UTC date") << "2024-02-11T23:00:00Z"
                                               << "설날 연휴";
    QTest::newRow("new year's eve") << "2023-12-31T23:59:59" << QString();
    QTest::newRow("new year") << "2024-01-01T00:00:01"
                              << "신정";
    // The lookup must work for a year without lunar data too: 25 December 2050 is a Sunday.
    QTest::newRow("outside the lunar range") << "2050-12-26T09:00:00"
                                             << "성탄절 대체공휴일";
}

void TestKoreanHolidays::holidayForAnyTimeOfDay()
{
    QFETCH(QString, time);
    QFETCH(QString, expected);
    const std::optional<DateTime> value = DateTime::parse(time);
    QVERIFY(value);
    const std::optional<QString> name = KoreanHolidayCalendar::holidayFor(*value);
    // value_or() below would hide a holiday returned with an empty name, so whether there is a
    // value is checked on its own.
    QCOMPARE(name.has_value(), !expected.isEmpty());
    QCOMPARE(name.value_or(QString()), expected);
}

QTEST_GUILESS_MAIN(TestKoreanHolidays)
#include "tst_korean_holidays.moc"
