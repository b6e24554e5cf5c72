/*
 * Pins the Korean wording of the memo labels for elapsed time, due dates, reminders and calendar
 * days, plus two small widgets that show text. Qt Test calls each slot ending in _data first, then
 * runs the slot of the same base name once per row, fetching the columns by name and type. The
 * expected labels rest on a fixed "now" passed in by the test, so the real clock has no influence.
 * The last test also switches the time zone before it builds its times.
 */
#include "features/memos/presentation/shared/centered_empty_message.h"
#include "features/memos/presentation/shared/memo_display_labels.h"
#include "features/memos/presentation/shared/today_line.h"
#include "time_zone_scope.h"

#include <QDate>
#include <QLabel>
#include <QLayout>
#include <QTest>

using namespace orsel;

class TestMemoDisplayLabels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void relativeTime_data();
    void relativeTime();
    void dueDate_data();
    void dueDate();
    void reminderTime_data();
    void reminderTime();
    void calendarAndTodayLabels_data();
    void calendarAndTodayLabels();
    void viewsShowPlainText();
    void dueDateCountsCalendarDaysInEveryZone_data();
    void dueDateCountsCalendarDaysInEveryZone();
};

// Units are cut down, not rounded: 23h59m is 86,340 seconds, 60 short of a day, and still reads as
// 23 hours. Days are the largest unit, so 45 days do not turn into a month.
void TestMemoDisplayLabels::relativeTime_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("expected");
    QTest::newRow("59 seconds") << qint64(59) << QStringLiteral("방금");
    QTest::newRow("60 seconds") << qint64(60) << QStringLiteral("1분 전");
    QTest::newRow("59 minutes") << qint64(59 * 60) << QStringLiteral("59분 전");
    QTest::newRow("23h59m") << qint64(23 * 3600 + 59 * 60) << QStringLiteral("23시간 전");
    QTest::newRow("24 hours") << qint64(24 * 3600) << QStringLiteral("1일 전");
    QTest::newRow("45 days") << qint64(45 * 86400) << QStringLiteral("45일 전");
    // A negative age puts the moment 300 seconds after "now". It falls into the same label as
    // anything under a minute instead of showing a negative count.
    QTest::newRow("5 minutes ahead") << qint64(-5 * 60) << QStringLiteral("방금");
}

void TestMemoDisplayLabels::relativeTime()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, expected);
    const DateTime now = DateTime::local(2026, 3, 5, 10, 30, 15);
    QCOMPARE(relativeTimeLabel(now.addSeconds(-secondsAgo), now), expected);
}

void TestMemoDisplayLabels::dueDate_data()
{
    QTest::addColumn<int>("dayOffset");
    QTest::addColumn<bool>("utcMidnight");
    QTest::addColumn<QString>("expected");
    // The due time is 09:00 and "now" is 23:50, so this row is already 14h50m past and still
    // counts as today.
    QTest::newRow("today") << 0 << false << QStringLiteral("오늘까지");
    QTest::newRow("tomorrow") << 1 << false << QStringLiteral("내일까지");
    QTest::newRow("day after tomorrow") << 2 << false << QStringLiteral("3월 7일까지");
    QTest::newRow("yesterday") << -1 << false << QStringLiteral("3월 4일까지");
    // A due date stored as UTC midnight keeps its own calendar day.
    QTest::newRow("tomorrow as UTC midnight") << 1 << true << QStringLiteral("내일까지");
}

void TestMemoDisplayLabels::dueDate()
{
    QFETCH(int, dayOffset);
    QFETCH(bool, utcMidnight);
    QFETCH(QString, expected);
    // Ten minutes before midnight, tomorrow's 09:00 is only 9h10m away. A label based on elapsed
    // hours would call it today, so this time forces a count of calendar days.
    const DateTime now = DateTime::local(2026, 3, 5, 23, 50);
    // Behind UTC, 6 March 00:00 UTC is still 5 March on the local clock. Converting to local time
    // before taking the day would then give today's label for tomorrow's date.
    const DateTime due =
        utcMidnight ? DateTime::utc(2026, 3, 5 + dayOffset) : DateTime::local(2026, 3, 5 + dayOffset, 9);
    QCOMPARE(dueDateLabel(due, now), expected);
}

// Both twelves are covered: hour 0 is written as 12 in the morning, and hour 12 stays 12 in the
// afternoon. From 13 on, 12 is subtracted, so 15:05 becomes 3:05. Minutes keep two digits, the
// hour does not.
void TestMemoDisplayLabels::reminderTime_data()
{
    QTest::addColumn<int>("hour");
    QTest::addColumn<int>("minute");
    QTest::addColumn<QString>("expected");
    QTest::newRow("00:05") << 0 << 5 << QStringLiteral("오전 12:05");
    QTest::newRow("11:59") << 11 << 59 << QStringLiteral("오전 11:59");
    QTest::newRow("12:00") << 12 << 0 << QStringLiteral("오후 12:00");
    QTest::newRow("12:30") << 12 << 30 << QStringLiteral("오후 12:30");
    QTest::newRow("15:05") << 15 << 5 << QStringLiteral("오후 3:05");
    QTest::newRow("23:07") << 23 << 7 << QStringLiteral("오후 11:07");
}

void TestMemoDisplayLabels::reminderTime()
{
    QFETCH(int, hour);
    QFETCH(int, minute);
    QFETCH(QString, expected);
    const DateTime local = DateTime::local(2026, 3, 5, hour, minute);
    QCOMPARE(formatReminderTime(local), expected);
    // The same instant given in UTC is written in local time.
    QCOMPARE(formatReminderTime(local.toUtc()), expected);
}

// Sunday and Monday sit on either side of the week's wrap in Qt's numbering (7 and 1), where a
// weekday table that is off by one shows up.
void TestMemoDisplayLabels::calendarAndTodayLabels_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("calendar");
    QTest::addColumn<QString>("today");
    QTest::newRow("Thursday") << 5 << QStringLiteral("2026년 3월 5일 목요일") << QStringLiteral("3월 5일 목요일");
    QTest::newRow("Sunday") << 8 << QStringLiteral("2026년 3월 8일 일요일") << QStringLiteral("3월 8일 일요일");
    QTest::newRow("Monday") << 9 << QStringLiteral("2026년 3월 9일 월요일") << QStringLiteral("3월 9일 월요일");
}

void TestMemoDisplayLabels::calendarAndTodayLabels()
{
    QFETCH(int, day);
    QFETCH(QString, calendar);
    QFETCH(QString, today);
    const DateTime date = DateTime::local(2026, 3, day, 8);
    QCOMPARE(calendarDateLabel(date), calendar);
    QCOMPARE(todayLineLabel(date), today);
    QCOMPARE(formatMemoDate(date), QStringLiteral("3월 %1일").arg(day));
    TodayLine line(date);
    QCOMPARE(line.objectName(), QStringLiteral("todayLine"));
    QCOMPARE(line.text(), today);
}

void TestMemoDisplayLabels::viewsShowPlainText()
{
    // The tags are there on purpose: a QLabel left on its default automatic format would take them
    // as rich text and hide them.
    CenteredEmptyMessage message(QStringLiteral("<b>메모가 없습니다.</b> 🐶"));
    QCOMPARE(message.message(), QStringLiteral("<b>메모가 없습니다.</b> 🐶"));
    auto* label = message.findChild<QLabel*>();
    QVERIFY(label);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(message.layout()->contentsMargins().bottom(), 72);
}

void TestMemoDisplayLabels::dueDateCountsCalendarDaysInEveryZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("today");
    // This day has 23 hours, so its midnight and the next are 82,800 seconds apart. Dividing by
    // 86,400 would give 0 days instead of 1.
    QTest::newRow("Los Angeles, before the clocks go forward")
        << QByteArray("America/Los_Angeles") << QDate(2026, 3, 8);
    // This day has 25 hours: 24 hours after its midnight it is 23:00 on the same date.
    QTest::newRow("Los Angeles, before the clocks go back") << QByteArray("America/Los_Angeles") << QDate(2026, 11, 1);
    QTest::newRow("Santiago, before a day without midnight") << QByteArray("America/Santiago") << QDate(2026, 9, 5);
    // At UTC+14, "now" and the next local midnight both fall on 31 December in UTC, although the
    // local year changes between them.
    QTest::newRow("Kiritimati") << QByteArray("Pacific/Kiritimati") << QDate(2026, 12, 31);
    QTest::newRow("Seoul") << QByteArray("Asia/Seoul") << QDate(2026, 3, 7);
}

void TestMemoDisplayLabels::dueDateCountsCalendarDaysInEveryZone()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, today);
    // Must come before the first local time below, so that "now" and the due dates are built in
    // the row's zone.
    const test::TimeZoneScope scope(zone.constData());
    const DateTime now = DateTime::local(today.year(), today.month(), today.day(), 22, 45);
    // The step is made on the QDate, so month and year ends roll over (31 December plus 1 is 1
    // January) and no hours are added.
    const auto dueIn = [&](int days) {
        const QDate day = today.addDays(days);
        return DateTime::local(day.year(), day.month(), day.day());
    };
    QCOMPARE(dueDateLabel(dueIn(0), now), QStringLiteral("오늘까지"));
    QCOMPARE(dueDateLabel(dueIn(1), now), QStringLiteral("내일까지"));
    // The exact date differs by row, so only the ending is compared. The next check rules out a
    // count that is one day short.
    QVERIFY(dueDateLabel(dueIn(2), now).endsWith(QStringLiteral("까지")));
    QVERIFY(dueDateLabel(dueIn(2), now) != QStringLiteral("내일까지"));
}

QTEST_MAIN(TestMemoDisplayLabels)
#include "tst_memo_display_labels.moc"
