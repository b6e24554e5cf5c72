/*
 * Checks that date arithmetic follows the calendar date a value shows in its own zone, not the
 * instant it stands for. Time texts from the data tables are parsed inside a time zone scope,
 * passed to the date functions, and the results compared with fixed dates or with each other. The
 * first tests cover the start of a day and whether two values share a date. The last one takes a
 * picked local time to its stored UTC midnight and back, then counts days across it. A scope has
 * to be in place before a local value is made, because text without an offset is read in the
 * current zone.
 */
#include "core/calendar/date_utils.h"
#include "time_zone_scope.h"

#include <QTest>

using orsel::DateTime;
using orsel::test::TimeZoneScope;

namespace {

// Seoul as the tests run it, and a zone west of UTC with its own clock changes.
constexpr const char* kZones[] = {"Asia/Seoul", "America/Los_Angeles"};

// Call it only after the TimeZoneScope is set, as text without an offset is local to the current
// zone. Unreadable text is a mistake in the data table and not a test result, so it ends the whole
// run.
DateTime parsed(const QString& text)
{
    const std::optional<DateTime> value = DateTime::parse(text);
    if (!value)
        qFatal("bad test time %s", qPrintable(text));
    return *value;
}

}  // namespace

class TestDateUtils : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dateOnly_data();
    void dateOnly();
    void dateOnlyOnDayWithoutMidnight();
    void isSameDate_data();
    void isSameDate();
    void dueDateFormsNameTheSameDay_data();
    void dueDateFormsNameTheSameDay();
};

void TestDateUtils::dateOnly_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("expected");
    // The last microsecond of the day must be cut off, not rounded up into 8 March.
    QTest::newRow("late evening") << "2026-03-07T23:59:59.999999"
                                  << "2026-03-07T00:00:00.000";
    QTest::newRow("midnight stays") << "2026-03-07T00:00:00"
                                    << "2026-03-07T00:00:00.000";
    // Los Angeles skips an hour that night, so noon is only 11 hours after midnight. Taking 12
    // hours off noon would land at 23:00 on 7 March.
    QTest::newRow("day the clocks go forward in the west") << "2026-03-08T12:00:00"
                                                           << "2026-03-08T00:00:00.000";
    QTest::newRow("leap day") << "2024-02-29T12:00:00"
                              << "2024-02-29T00:00:00.000";
    QTest::newRow("year end") << "2025-12-31T23:59:00"
                              << "2025-12-31T00:00:00.000";
    // In Seoul this instant is already 05:00 on 8 March, yet the date stays the 7th because the
    // value itself is in UTC.
    QTest::newRow("UTC value keeps its UTC date") << "2026-03-07T20:00:00Z"
                                                  << "2026-03-07T00:00:00.000";
    // 01:00 at +09:00 is 16:00 UTC on the day before, hence 6 March. The offset is used for the
    // conversion and then not kept.
    QTest::newRow("offset text reads as UTC") << "2026-03-07T01:00:00+09:00"
                                              << "2026-03-06T00:00:00.000";
}

void TestDateUtils::dateOnly()
{
    QFETCH(QString, time);
    QFETCH(QString, expected);
    for (const char* zone : kZones) {
        TimeZoneScope scope(zone);
        const DateTime result = orsel::dateOnly(parsed(time));
        // The result is a local value even when the input was in UTC: the date fields are carried
        // over, not the instant.
        QVERIFY2(!result.isUtc(), zone);
        QCOMPARE(result.toIsoText(), expected);
        // Applying it a second time must change nothing.
        QCOMPARE(orsel::dateOnly(result), result);
    }
}

void TestDateUtils::dateOnlyOnDayWithoutMidnight()
{
    // São Paulo skipped from 00:00 to 01:00 on 4 November 2018: the day starts at 01:00.
    TimeZoneScope scope("America/Sao_Paulo");
    // Noon is clear of the skipped hour, so only the result has to deal with the missing midnight.
    const DateTime result = orsel::dateOnly(DateTime::local(2018, 11, 4, 12));
    QCOMPARE(result.day(), 4);
    QCOMPARE(result.hour(), 1);
    // Two values can share a date although the first moment of that day is not 00:00.
    QVERIFY(orsel::isSameDate(result, DateTime::local(2018, 11, 4, 23, 59)));
}

void TestDateUtils::isSameDate_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("expected");
    QTest::newRow("23:59 and 00:01 of one day") << "2026-03-07T23:59:00"
                                                << "2026-03-07T00:01:00" << true;
    QTest::newRow("23:59 and 00:01 of the next day") << "2026-03-07T23:59:00"
                                                     << "2026-03-08T00:01:00" << false;
    QTest::newRow("across the year end") << "2025-12-31T23:59:59.999999"
                                         << "2026-01-01T00:00:00" << false;
    QTest::newRow("same day of another month") << "2026-03-07T10:00:00"
                                               << "2026-04-07T10:00:00" << false;
    QTest::newRow("same day of another year") << "2026-03-07T10:00:00"
                                              << "2027-03-07T10:00:00" << false;
    // Both show 7 March in their own zone. Brought into Seoul time first, the UTC value would be
    // 08:30 on 8 March and the answer would be wrong.
    QTest::newRow("UTC and local each in own zone") << "2026-03-07T23:30:00Z"
                                                    << "2026-03-07T00:30:00" << true;
    // The opposite trap: in Seoul the UTC value falls on 8 March as well, but the dates as written
    // differ.
    QTest::newRow("UTC evening and local next morning") << "2026-03-07T23:30:00Z"
                                                        << "2026-03-08T05:00:00" << false;
}

void TestDateUtils::isSameDate()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, expected);
    for (const char* zone : kZones) {
        TimeZoneScope scope(zone);
        const DateTime a = parsed(first);
        const DateTime b = parsed(second);
        QVERIFY2(orsel::isSameDate(a, b) == expected, zone);
        // The order of the arguments must not matter, also when one is UTC and the other local.
        QVERIFY2(orsel::isSameDate(b, a) == expected, zone);
    }
}

void TestDateUtils::dueDateFormsNameTheSameDay_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::newRow("Seoul") << QByteArray("Asia/Seoul") << 3 << 3;
    QTest::newRow("Los Angeles") << QByteArray("America/Los_Angeles") << 3 << 3;
    QTest::newRow("UTC") << QByteArray("UTC") << 3 << 3;
    // Fourteen hours ahead of UTC, local midnight on 31 December is still 10:00 UTC on the 30th.
    // The date also makes `day + 1` run past the end of the year.
    QTest::newRow("Kiritimati") << QByteArray("Pacific/Kiritimati") << 12 << 31;
    QTest::newRow("Los Angeles, clocks forward") << QByteArray("America/Los_Angeles") << 3 << 8;
    // With no midnight on that day, the 00:30 picked in the first pass is a time the local clock
    // never shows.
    QTest::newRow("Santiago, no midnight") << QByteArray("America/Santiago") << 9 << 6;
}

void TestDateUtils::dueDateFormsNameTheSameDay()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, month);
    QFETCH(int, day);
    TimeZoneScope scope(zone.constData());
    // The first and last hour lie nearest to the neighbouring dates, where a shift between zones
    // would show first.
    for (const int hour : {0, 12, 23}) {
        const DateTime picked = DateTime::local(2026, month, day, hour, 30);
        const DateTime stored = orsel::utcMidnightOf(picked);
        // The date fields are moved to UTC, not the instant. In Seoul, 00:30 on 3 March is 15:30
        // UTC on the 2nd, but the stored value must be midnight UTC on the 3rd.
        QCOMPARE(stored, DateTime::utc(2026, month, day));
        // The date is taken while the value is still in UTC. In Los Angeles the stored midnight of
        // 3 March is 16:00 on the 2nd, so going to local time first would show the day before.
        const DateTime shown = orsel::dateOnly(stored.toUtc());
        QVERIFY(orsel::isSameDate(shown, picked));
        // Storing the shown date again gives the same value, so repeated saving can't make a due
        // date drift.
        QCOMPARE(orsel::utcMidnightOf(shown), stored);
        // One calendar day later is one day, however long the day between was.
        QCOMPARE(orsel::calendarDaysBetween(picked, DateTime::local(2026, month, day + 1)), 1);
        // Counting backwards gives the same distance with a minus sign. From 23:30 to the next
        // midnight is half an hour and still one day. On 31 December `day + 1` is 32, which
        // DateTime::local has to carry into 1 January 2027.
        QCOMPARE(orsel::calendarDaysBetween(DateTime::local(2026, month, day + 1), picked), -1);
        QCOMPARE(orsel::calendarDaysBetween(shown, picked), 0);
    }
}

QTEST_GUILESS_MAIN(TestDateUtils)
#include "tst_date_utils.moc"
