/*
 * Checks the date and text helpers behind a month calendar: the days of a six-week grid that
 * starts on Sunday, the step from one month to another, the turning of a swipe velocity into a
 * month step, and the shortening of holiday names. Each helper is called directly with values from
 * a data table, with most rows placed at edges such as year ends, leap years and the swipe
 * threshold.
 */
#include "features/memos/presentation/month/month_grid.h"

#include <QTest>

using namespace orsel;

class TestMonthGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gridHoldsSixWeeks_data();
    void gridHoldsSixWeeks();
    void shiftsAcrossYears_data();
    void shiftsAcrossYears();
    void swipeThreshold_data();
    void swipeThreshold();
    void shortHolidayLabels_data();
    void shortHolidayLabels();
};

void TestMonthGrid::gridHoldsSixWeeks_data()
{
    QTest::addColumn<DateTime>("month");
    QTest::addColumn<DateTime>("first");
    QTest::addColumn<DateTime>("last");

    // February 2026 fills exactly four weeks, so no earlier days are shown and the remaining two
    // weeks run to 14 March.
    QTest::newRow("starts on a sunday") << DateTime::local(2026, 2, 1) << DateTime::local(2026, 2, 1)
                                        << DateTime::local(2026, 3, 14);
    // The 1st falls in the last column, so six days of July come before it and the grid still
    // reaches 5 September.
    QTest::newRow("starts on a saturday")
        << DateTime::local(2026, 8, 1) << DateTime::local(2026, 7, 26) << DateTime::local(2026, 9, 5);
    QTest::newRow("crosses the year") << DateTime::local(2026, 12, 1) << DateTime::local(2026, 11, 29)
                                      << DateTime::local(2027, 1, 9);
    QTest::newRow("leap february") << DateTime::local(2028, 2, 1) << DateTime::local(2028, 1, 30)
                                   << DateTime::local(2028, 3, 11);
    // Day and time of the input do not matter: 17 March 15:30 gives the grid of the whole month.
    QTest::newRow("mid-month value") << DateTime::local(2026, 3, 17, 15, 30) << DateTime::local(2026, 3, 1)
                                     << DateTime::local(2026, 4, 11);
}

void TestMonthGrid::gridHoldsSixWeeks()
{
    QFETCH(DateTime, month);
    QFETCH(DateTime, first);
    QFETCH(DateTime, last);
    const QList<DateTime> days = monthGridDays(month);
    QCOMPARE(days.size(), 42);
    QCOMPARE(days.first(), first);
    QCOMPARE(days.last(), last);
    for (int i = 0; i < days.size(); ++i) {
        // The remainder puts Sunday at 0, so index 0, 7, 14 and so on must be Sundays and no day
        // may be skipped or repeated.
        QCOMPARE(days.at(i).weekday() % 7, i % 7);
        // Stepping by 24 hours instead of by calendar day would miss midnight after a daylight
        // saving change.
        QCOMPARE(days.at(i).hour(), 0);
    }
}

void TestMonthGrid::shiftsAcrossYears_data()
{
    QTest::addColumn<DateTime>("month");
    QTest::addColumn<int>("delta");
    QTest::addColumn<DateTime>("expected");
    QTest::newRow("december next") << DateTime::local(2026, 12, 1) << 1 << DateTime::local(2027, 1, 1);
    QTest::newRow("january previous") << DateTime::local(2026, 1, 1) << -1 << DateTime::local(2025, 12, 1);
    // The result is the first of the next month. Keeping day 31 would ask for a date that February
    // does not have.
    QTest::newRow("from the 31st") << DateTime::local(2026, 1, 31) << 1 << DateTime::local(2026, 2, 1);
}

void TestMonthGrid::shiftsAcrossYears()
{
    QFETCH(DateTime, month);
    QFETCH(int, delta);
    QFETCH(DateTime, expected);
    QCOMPARE(shiftMonth(month, delta), expected);
}

void TestMonthGrid::swipeThreshold_data()
{
    QTest::addColumn<qreal>("velocity");
    QTest::addColumn<int>("expected");
    // The sign flips: a positive velocity goes back a month, a negative one goes forward. The
    // threshold of 150 itself already counts.
    QTest::newRow("right at threshold") << qreal(150) << -1;
    QTest::newRow("right below") << qreal(149) << 0;
    QTest::newRow("left at threshold") << qreal(-150) << 1;
    QTest::newRow("none") << qreal(0) << 0;
}

void TestMonthGrid::swipeThreshold()
{
    QFETCH(qreal, velocity);
    QFETCH(int, expected);
    QCOMPARE(swipeMonthDelta(velocity), expected);
}

void TestMonthGrid::shortHolidayLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // A substitute day loses the name of its holiday, whichever one it replaces.
    QTest::newRow("substitute") << QStringLiteral("어린이날 대체공휴일") << QStringLiteral("대체휴일");
    QTest::newRow("buddha") << QStringLiteral("부처님오신날") << QStringLiteral("부처님");
    // Seollal loses a syllable along with the space, while the Chuseok row below loses only the
    // space.
    QTest::newRow("seollal break") << QStringLiteral("설날 연휴") << QStringLiteral("설연휴");
    QTest::newRow("chuseok break") << QStringLiteral("추석 연휴") << QStringLiteral("추석연휴");
    // Names without a short form pass through unchanged.
    QTest::newRow("other") << QStringLiteral("한글날") << QStringLiteral("한글날");
    QTest::newRow("empty") << QString() << QString();
}

void TestMonthGrid::shortHolidayLabels()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(shortHolidayLabel(name), expected);
}

QTEST_GUILESS_MAIN(TestMonthGrid)
#include "tst_month_grid.moc"
