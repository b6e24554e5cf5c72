/*
 * Checks the two directions between a reminder choice and a reminder time:
 * memoReminderDateForOption computes the time from a due date, and inferMemoReminderOption
 * recognises the choice from the time. sameDay7 means 07:00 on the due day and previousDay21 means
 * 21:00 on the day before, both as local time. The table tests run under two time zones, so a
 * result that depends on the offset from UTC fails in at least one of them.
 */
#include "features/memos/application/memo_reminder_policy.h"
#include "time_zone_scope.h"

#include <QTest>

using namespace orsel;
using orsel::test::TimeZoneScope;

Q_DECLARE_METATYPE(orsel::MemoReminderOption)

class TestMemoReminderPolicy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reminderDate_data();
    void reminderDate();
    void inferRoundTrips_data();
    void inferRoundTrips();
    void inferNeedsLocalTime();
    void optionText();
};

void TestMemoReminderPolicy::reminderDate_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<MemoReminderOption>("option");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("expected");

    // The expected texts are local wall times, hence the same for both zones. In Los Angeles
    // clocks go forward on 8 March 2026, so midnight on the 9th less 24 hours would be 23:00 on
    // the 7th; the day before has to be found by calendar day.
    for (const QByteArray& zone : {QByteArray("Asia/Seoul"), QByteArray("America/Los_Angeles")}) {
        const auto row = [&](const char* name, MemoReminderOption option, int y, int m, int d, const char* expected) {
            QTest::addRow("%s: %s", zone.constData(), name) << zone << option << y << m << d << QString(expected);
        };
        row("same day", MemoReminderOption::sameDay7, 2026, 3, 9, "2026-03-09T07:00:00.000");
        row("day before", MemoReminderOption::previousDay21, 2026, 3, 9, "2026-03-08T21:00:00.000");
        row("day before 1 March", MemoReminderOption::previousDay21, 2026, 3, 1, "2026-02-28T21:00:00.000");
        row("day before 1 March of a leap year", MemoReminderOption::previousDay21, 2024, 3, 1,
            "2024-02-29T21:00:00.000");
        row("day before 1 January", MemoReminderOption::previousDay21, 2027, 1, 1, "2026-12-31T21:00:00.000");
        row("same day 31 December", MemoReminderOption::sameDay7, 2026, 12, 31, "2026-12-31T07:00:00.000");
        row("none", MemoReminderOption::none, 2026, 3, 9, "");
    }
}

void TestMemoReminderPolicy::reminderDate()
{
    QFETCH(QByteArray, zone);
    QFETCH(MemoReminderOption, option);
    QFETCH(int, year);
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(QString, expected);
    // Must come before the local dates are built, as they are read in the zone in force at that
    // moment.
    TimeZoneScope scope(zone.constData());
    const OptionalDateTime reminder = memoReminderDateForOption(option, DateTime::local(year, month, day));
    // For none there is no reminder at all, which the table writes as an empty text.
    QCOMPARE(reminder ? reminder->toIsoText() : QString(), expected);
    if (reminder)
        QVERIFY(!reminder->isUtc());
}

void TestMemoReminderPolicy::inferRoundTrips_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<MemoReminderOption>("option");
    for (const char* zone : {"Asia/Seoul", "America/Los_Angeles"}) {
        for (const MemoReminderOption option : {MemoReminderOption::none, MemoReminderOption::sameDay7,
                                                MemoReminderOption::previousDay21, MemoReminderOption::custom}) {
            QTest::addRow("%s: %s", zone, qPrintable(memoReminderOptionText(option))) << QByteArray(zone) << option;
        }
    }
}

// Turns an option into a time and back again. The custom time, 18:30, matches neither fixed
// choice, so it has to come back as custom.
void TestMemoReminderPolicy::inferRoundTrips()
{
    QFETCH(QByteArray, zone);
    QFETCH(MemoReminderOption, option);
    TimeZoneScope scope(zone.constData());
    // A due date held as UTC midnight: its own calendar day counts, not the local one.
    const DateTime dueOn = DateTime::utc(2027, 1, 1);
    const OptionalDateTime custom = DateTime::local(2026, 12, 31, 18, 30);
    const OptionalDateTime reminder = memoReminderDateForOption(option, dueOn, custom);
    QCOMPARE(inferMemoReminderOption(dueOn, reminder), option);
    // In Los Angeles the due value falls at 16:00 on 31 December, and using that local day would
    // put the reminder on the 30th. Its own day, 1 January, gives the 31st.
    if (option == MemoReminderOption::previousDay21)
        QCOMPARE(reminder, OptionalDateTime(DateTime::local(2026, 12, 31, 21)));
}

// The same instant held as UTC isn't recognised, but converting it back to local restores the
// match. The time must also fit to the microsecond: one more than 07:00 already makes it custom.
void TestMemoReminderPolicy::inferNeedsLocalTime()
{
    const DateTime dueOn = DateTime::local(2026, 3, 9);
    const DateTime sevenLocal = DateTime::local(2026, 3, 9, 7);
    QCOMPARE(inferMemoReminderOption(dueOn, sevenLocal.toUtc()), MemoReminderOption::custom);
    QCOMPARE(inferMemoReminderOption(dueOn, sevenLocal.toUtc().toLocal()), MemoReminderOption::sameDay7);
    QCOMPARE(inferMemoReminderOption(dueOn, sevenLocal.addMicroseconds(1)), MemoReminderOption::custom);
}

void TestMemoReminderPolicy::optionText()
{
    QCOMPARE(memoReminderOptionText(MemoReminderOption::none), QStringLiteral("MemoReminderOption.none"));
    QCOMPARE(memoReminderOptionText(MemoReminderOption::sameDay7), QStringLiteral("MemoReminderOption.sameDay7"));
    QCOMPARE(memoReminderOptionText(MemoReminderOption::previousDay21),
             QStringLiteral("MemoReminderOption.previousDay21"));
    QCOMPARE(memoReminderOptionText(MemoReminderOption::custom), QStringLiteral("MemoReminderOption.custom"));
    // Pins the number behind the last option, so that inserting or reordering options is noticed.
    QCOMPARE(static_cast<int>(MemoReminderOption::custom), 3);
}

QTEST_GUILESS_MAIN(TestMemoReminderPolicy)
#include "tst_memo_reminder_policy.moc"
