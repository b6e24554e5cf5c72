/*
 * Pins down how DateTime keeps an instant in microseconds together with a UTC-or-local flag, and
 * how it converts to and from calendar parts, ISO text and whole database seconds. Most tests are
 * tables of rows fed to one short check. Where the result depends on the local zone, a
 * TimeZoneScope is opened before the value is built or read and stays open until the last
 * comparison. Several checks convert a value and read it back, so writer and reader have to change
 * together.
 */
#include "core/time/date_time.h"
#include "time_zone_scope.h"

#include <QTest>

#include <limits>

using orsel::DateTime;
using orsel::test::TimeZoneScope;

class TestDateTime : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void equalityNeedsZoneFlag();
    void normalisesOutOfRangeParts_data();
    void normalisesOutOfRangeParts();
    void databaseSecondsFloor_data();
    void databaseSecondsFloor();
    void isoText_data();
    void isoText();
    void parse_data();
    void parse();
    void rejectsMalformedText_data();
    void rejectsMalformedText();
    void yearsOutsideTheRangeAreRefused_data();
    void yearsOutsideTheRangeAreRefused();
    void storedSecondsOutsideTheRangeAreRefused_data();
    void storedSecondsOutsideTheRangeAreRefused();
    void localPartsFollowZone_data();
    void localPartsFollowZone();
};

void TestDateTime::equalityNeedsZoneFlag()
{
    // Equality compares the instant and the zone flag, while ordering compares the instant alone.
    // So utc and local differ, yet neither is less than the other, and a single added microsecond
    // is enough to make utc greater.
    const DateTime utc = DateTime::utc(2026, 3, 7, 9, 5);
    const DateTime local = utc.toLocal();
    QVERIFY(utc != local);
    QVERIFY(utc.isAtSameMomentAs(local));
    QVERIFY(!(utc < local) && !(local < utc));
    QCOMPARE(local.toUtc(), utc);
    QVERIFY(utc.addMicroseconds(1) > local);
}

void TestDateTime::normalisesOutOfRangeParts_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("expected");
    // Day 0 means the day before the 1st, which gives the last day of the previous month: the 28th
    // or 29th of February, or 31 December of the year before.
    QTest::newRow("day 0 of March") << 2026 << 3 << 0 << QStringLiteral("2026-02-28");
    QTest::newRow("day 0 of March in a leap year") << 2024 << 3 << 0 << QStringLiteral("2024-02-29");
    QTest::newRow("day 0 of January") << 2026 << 1 << 0 << QStringLiteral("2025-12-31");
    QTest::newRow("month 13") << 2026 << 13 << 1 << QStringLiteral("2027-01-01");
    QTest::newRow("day 32 of December") << 2026 << 12 << 32 << QStringLiteral("2027-01-01");
}

void TestDateTime::normalisesOutOfRangeParts()
{
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, expected);
    // The zones lie on either side of UTC. 21:00 in Seoul is 12:00 UTC on the same day, but 21:00
    // in Los Angeles in winter is 05:00 UTC on the next day, so taking the date from the wrong
    // side of the conversion would show.
    for (const char* zone : {"Asia/Seoul", "America/Los_Angeles"}) {
        TimeZoneScope scope(zone);
        const DateTime local = DateTime::local(year, month, day, 21);
        QCOMPARE(local.toIsoText().left(10), expected);
        QCOMPARE(local.hour(), 21);
        QCOMPARE(DateTime::utc(year, month, day, 21).toIsoText().left(10), expected);
    }
}

void TestDateTime::databaseSecondsFloor_data()
{
    QTest::addColumn<qint64>("microseconds");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("exact") << qint64(5'000'000) << qint64(5);
    QTest::newRow("fraction") << qint64(5'999'999) << qint64(5);
    // Rounding goes down, not toward zero: -1 microsecond belongs to second -1, and -1.5 seconds
    // to second -2. Plain integer division would give 0 and -1.
    QTest::newRow("before epoch") << qint64(-1) << qint64(-1);
    QTest::newRow("before epoch with fraction") << qint64(-1'500'000) << qint64(-2);
}

void TestDateTime::databaseSecondsFloor()
{
    QFETCH(qint64, microseconds);
    QFETCH(qint64, seconds);
    QCOMPARE(DateTime::utcFromMicroseconds(microseconds).toDatabaseSeconds(), seconds);
    // Reading back yields a local value on the whole second. The fraction is lost, so 5'999'999
    // microseconds come back as 5'000'000.
    const DateTime read = DateTime::fromDatabaseSeconds(seconds);
    QVERIFY(!read.isUtc());
    QCOMPARE(read.microsecondsSinceEpoch(), seconds * 1'000'000);
}

void TestDateTime::isoText_data()
{
    QTest::addColumn<qint64>("microseconds");
    QTest::addColumn<bool>("utc");
    QTest::addColumn<QString>("expected");
    const qint64 base = DateTime::utc(2026, 3, 7, 0, 5, 9).microsecondsSinceEpoch();
    // The fraction has three digits when the microseconds make whole milliseconds, even for zero,
    // and six digits otherwise. So 123'000 is written as .123 and 7 as .000007.
    QTest::newRow("utc whole second") << base << true << QStringLiteral("2026-03-07T00:05:09.000Z");
    QTest::newRow("utc milliseconds") << base + 123'000 << true << QStringLiteral("2026-03-07T00:05:09.123Z");
    QTest::newRow("utc microseconds") << base + 123'456 << true << QStringLiteral("2026-03-07T00:05:09.123456Z");
    QTest::newRow("utc microseconds only") << base + 7 << true << QStringLiteral("2026-03-07T00:05:09.000007Z");
    // isoText() opens no TimeZoneScope, so this row relies on the process running nine hours ahead
    // of UTC: 00:05:09 becomes 09:05:09. Local text carries no suffix.
    QTest::newRow("local Seoul") << base << false << QStringLiteral("2026-03-07T09:05:09.000");
    QTest::newRow("before epoch") << qint64(-1) << true << QStringLiteral("1969-12-31T23:59:59.999999Z");
}

void TestDateTime::isoText()
{
    QFETCH(qint64, microseconds);
    QFETCH(bool, utc);
    QFETCH(QString, expected);
    QCOMPARE(DateTime::fromMicrosecondsSinceEpoch(microseconds, utc).toIsoText(), expected);
}

void TestDateTime::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<qint64>("microseconds");
    QTest::addColumn<bool>("utc");
    // The rows with a time of day write this same instant in different ways, some with a fraction
    // added. The zone column differs from the offset in the text, so an offset that was ignored
    // would give another instant.
    const qint64 utcBase = DateTime::utc(2026, 3, 7, 0, 5, 9).microsecondsSinceEpoch();
    QTest::newRow("Z") << "2026-03-07T00:05:09.000Z"
                       << "Asia/Seoul" << utcBase << true;
    QTest::newRow("Z microseconds") << "2026-03-07T00:05:09.123456Z"
                                    << "Asia/Seoul" << utcBase + 123'456 << true;
    // Digits past the sixth are cut, not rounded: .123456789 gives 123'456 microseconds, where
    // rounding would give 123'457.
    QTest::newRow("nanoseconds dropped") << "2026-03-07T00:05:09.123456789Z"
                                         << "Asia/Seoul" << utcBase + 123'456 << true;
    // Text with an offset counts as UTC after conversion, and the offset itself is not kept:
    // 09:05:09 at +09:00 becomes 00:05:09 UTC.
    QTest::newRow("offset") << "2026-03-07T09:05:09+09:00"
                            << "America/Los_Angeles" << utcBase << true;
    QTest::newRow("database style") << "2026-03-07 00:05:09.5+00"
                                    << "Asia/Seoul" << utcBase + 500'000 << true;
    QTest::newRow("negative offset") << "2026-03-06T16:05:09-0800"
                                     << "Asia/Seoul" << utcBase << true;
    QTest::newRow("local Seoul") << "2026-03-07T09:05:09"
                                 << "Asia/Seoul" << utcBase << false;
    QTest::newRow("local Los Angeles") << "2026-03-06T16:05:09.000"
                                       << "America/Los_Angeles" << utcBase << false;
    // A bare date means local midnight. Midnight of 7 March in Seoul is 15:00 UTC on 6 March.
    QTest::newRow("date only") << "2026-03-07"
                               << "Asia/Seoul" << qint64(DateTime::utc(2026, 3, 6, 15).microsecondsSinceEpoch())
                               << false;
}

void TestDateTime::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, zone);
    QFETCH(qint64, microseconds);
    QFETCH(bool, utc);
    // The scope must be open before parse(), because text without an offset is read in the current
    // zone. It also has to cover the round trip below, which writes and reads local text.
    TimeZoneScope scope(zone.toLatin1().constData());
    const auto parsed = DateTime::parse(text);
    QVERIFY(parsed.has_value());
    QCOMPARE(parsed->microsecondsSinceEpoch(), microseconds);
    QCOMPARE(parsed->isUtc(), utc);
    // Writing the value back and reading it again is lossless.
    QCOMPARE(DateTime::parse(parsed->toIsoText()), parsed);
}

void TestDateTime::rejectsMalformedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("korean") << QStringLiteral("내일 아침");
    QTest::newRow("emoji") << QStringLiteral("2026-03-07T😀");
    QTest::newRow("month 13") << QStringLiteral("2026-13-01");
    QTest::newRow("minute 60") << QStringLiteral("2026-03-07T10:60:00Z");
    QTest::newRow("trailing text") << QStringLiteral("2026-03-07T10:00:00Zabc");
    QTest::newRow("short year") << QStringLiteral("26-03-07");
    QTest::newRow("16 fraction digits") << QStringLiteral("2026-03-07T00:05:09.1234567890123456Z");
    // Nine fraction digits are accepted by parse(), as the nanosecond row shows, so ten is the
    // first length refused.
    QTest::newRow("10 fraction digits") << QStringLiteral("2026-03-07T00:05:09.1234567890Z");
}

void TestDateTime::rejectsMalformedText()
{
    QFETCH(QString, text);
    QVERIFY(!DateTime::parse(text).has_value());
}

void TestDateTime::yearsOutsideTheRangeAreRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("outOfRange");
    QTest::newRow("year -292000") << QStringLiteral("-292000-01-01T00:00:00Z") << true;
    QTest::newRow("year 999999 local") << QStringLiteral("999999-12-31T23:59:59") << true;
    QTest::newRow("year 100000 as a date") << QStringLiteral("+100000-01-01") << true;
    // The supported years run from -99999 to 99999, both included. These two rows sit on the
    // limits, the upper one on the last microsecond.
    QTest::newRow("last supported year") << QStringLiteral("99999-12-31T23:59:59.999999Z") << false;
    QTest::newRow("first supported year") << QStringLiteral("-99999-01-01T00:00:00Z") << false;
}

void TestDateTime::yearsOutsideTheRangeAreRefused()
{
    QFETCH(QString, text);
    QFETCH(bool, outOfRange);
    // parseText() reports a year out of range apart from the missing value, while parse() gives
    // only an empty result for it.
    const orsel::ParsedDateTime parsed = DateTime::parseText(text);
    QCOMPARE(parsed.outOfRange, outOfRange);
    QCOMPARE(parsed.value.has_value(), !outOfRange);
    QCOMPARE(DateTime::parse(text).has_value(), !outOfRange);
    if (parsed.value) {
        QCOMPARE(DateTime::parse(parsed.value->toIsoText()), parsed.value);
        // Text and storage share one range: a value that parses must also be readable after it was
        // stored as seconds.
        QCOMPARE(DateTime::fromStoredSeconds(parsed.value->toDatabaseSeconds()).has_value(), true);
    }
}

void TestDateTime::storedSecondsOutsideTheRangeAreRefused_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<bool>("readable");
    // Turned into microseconds, either extreme would overflow qint64, so it has to be refused
    // before it is multiplied.
    QTest::newRow("largest integer") << std::numeric_limits<qint64>::max() << false;
    QTest::newRow("smallest integer") << std::numeric_limits<qint64>::min() << false;
    // About 3.1e18 microseconds still fit in a qint64, so this row tests the year limit and not
    // overflow.
    QTest::newRow("year 100000") << qint64(DateTime::utc(100'000, 1, 1).toDatabaseSeconds()) << false;
    QTest::newRow("a day of 2026") << qint64(DateTime::utc(2026, 3, 7).toDatabaseSeconds()) << true;
    // -1 is an ordinary time, one second before the epoch, and must not be taken as a mark for "no
    // value".
    QTest::newRow("before 1970") << qint64(-1) << true;
}

void TestDateTime::storedSecondsOutsideTheRangeAreRefused()
{
    QFETCH(qint64, seconds);
    QFETCH(bool, readable);
    const std::optional<DateTime> time = DateTime::fromStoredSeconds(seconds);
    QCOMPARE(time.has_value(), readable);
    // Within the range both readers must agree, including the local flag, since equality compares
    // it.
    if (time)
        QCOMPARE(*time, DateTime::fromDatabaseSeconds(seconds));
}

void TestDateTime::localPartsFollowZone_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("weekday");
    // 2026-12-31T20:30:00Z
    QTest::newRow("Seoul") << "Asia/Seoul" << 1 << 5 << 5;
    // Weekdays count from Monday as 1. 20:30 UTC on Thursday, 31 December is 12:30 the same day
    // here, but 05:30 on Friday, 1 January in Seoul, so day, weekday and year all shift there.
    QTest::newRow("Los Angeles") << "America/Los_Angeles" << 31 << 12 << 4;
}

void TestDateTime::localPartsFollowZone()
{
    QFETCH(QString, zone);
    QFETCH(int, day);
    QFETCH(int, hour);
    QFETCH(int, weekday);
    TimeZoneScope scope(zone.toLatin1().constData());
    const DateTime utc = DateTime::utc(2026, 12, 31, 20, 30);
    QCOMPARE(utc.weekday(), 4);
    const DateTime::Parts local = utc.toLocal().parts();
    QCOMPARE(local.day, day);
    QCOMPARE(local.hour, hour);
    QCOMPARE(local.weekday, weekday);
    // Building a local time from the local parts must lead back to the same instant. Seconds are
    // left out because they are zero here.
    QCOMPARE(DateTime::local(local.year, local.month, local.day, local.hour, local.minute), utc.toLocal());
}

QTEST_GUILESS_MAIN(TestDateTime)
#include "tst_date_time.moc"
