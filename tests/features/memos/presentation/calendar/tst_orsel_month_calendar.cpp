/*
 * Checks OrselMonthCalendar by itself, without the page around it. Each test sets the month,
 * focused day, input date and counts through setState() and looks at the cells or at what the
 * callbacks reported. The calendar asks for a month through its callback and the test plays the
 * owner, handing the new state back.
 */
#include "features/memos/presentation/calendar/calendar_day_cell.h"
#include "features/memos/presentation/calendar/orsel_month_calendar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace orsel;

namespace {

// The callbacks capture this, so a Fixture must stay where it was built. The lists come before the
// calendar and so outlive it.
struct Fixture {
    QList<DateTime> months;
    QList<DateTime> selected;
    QList<DateTime> longPressed;
    OrselMonthCalendar calendar{OrselMonthCalendar::Callbacks{[this](DateTime month) { months.append(month); },
                                                              [this](DateTime day) { selected.append(day); },
                                                              [this](DateTime day) { longPressed.append(day); }},
                                [] { return DateTime::local(2026, 9, 24, 10); }};

    CalendarDayCell* cell(const QString& key) const { return calendar.findChild<CalendarDayCell*>(key); }
};

}  // namespace

class TestOrselMonthCalendar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void monthButtonsCrossTheYear();
    void cellsShowHolidaysMarksAndInputDate();
    void tapAndLongPressReportTheDay();
    void swipeSpeedComesFromTheEventTimes_data();
    void swipeSpeedComesFromTheEventTimes();
};

void TestOrselMonthCalendar::monthButtonsCrossTheYear()
{
    Fixture f;
    f.calendar.setState({DateTime::local(2026, 12, 1), DateTime::local(2026, 12, 3), std::nullopt, {}});
    QCOMPARE(f.calendar.findChild<QPushButton*>("calendarMonthTitle")->text(), QStringLiteral("2026년 12월 ▾"));
    QTest::mouseClick(f.calendar.findChild<QToolButton*>("nextCalendarMonth"), Qt::LeftButton);
    // Hands over the requested January, so that the step back starts from the new year: next gives
    // 1 January 2027, previous 1 December 2026.
    f.calendar.setState({DateTime::local(2027, 1, 1), DateTime::local(2026, 12, 3), std::nullopt, {}});
    QTest::mouseClick(f.calendar.findChild<QToolButton*>("previousCalendarMonth"), Qt::LeftButton);
    QCOMPARE(f.months, (QList<DateTime>{DateTime::local(2027, 1, 1), DateTime::local(2026, 12, 1)}));
}

void TestOrselMonthCalendar::cellsShowHolidaysMarksAndInputDate()
{
    Fixture f;
    const DateTime chuseok = DateTime::local(2026, 9, 25);
    f.calendar.setState(
        {DateTime::local(2026, 9, 1), DateTime::local(2026, 9, 10), DateTime::local(2026, 9, 12), {{chuseok, 3}}});
    // September 2026 starts on a Tuesday, so six weeks from Sunday run from 30 August to 10
    // October; these two are the grid's corners.
    QVERIFY(f.cell("calendarDay-2026-8-30"));
    QVERIFY(f.cell("calendarDay-2026-10-10"));
    const CalendarDayLook holiday = f.cell("calendarDay-2026-9-25")->look();
    QVERIFY(holiday.holiday.has_value());
    QCOMPARE(holiday.memoCount, 3);
    QVERIFY(f.cell("calendarDay-2026-9-24")->look().today);
    QVERIFY(f.cell("calendarDay-2026-9-10")->look().focused);
    // isVisibleTo() is used because this test does not show the calendar, so isVisible() would be
    // false.
    QVERIFY(f.calendar.findChild<QWidget*>("calendarInputDate-2026-9-12")->isVisibleTo(&f.calendar));
    QVERIFY(!f.cell("calendarDay-2026-8-30")->look().inMonth);
    QVERIFY(f.cell("calendarDay-2026-8-30")->look().sunday);
}

void TestOrselMonthCalendar::tapAndLongPressReportTheDay()
{
    Fixture f;
    f.calendar.setState({DateTime::local(2026, 9, 1), DateTime::local(2026, 9, 10), std::nullopt, {}});
    f.calendar.resize(400, 360);
    f.calendar.show();
    CalendarDayCell* day = f.cell("calendarDay-2026-9-15");
    QTest::mouseClick(day, Qt::LeftButton, {}, day->rect().center());
    QCOMPARE(f.selected, QList<DateTime>{DateTime::local(2026, 9, 15)});
    QTest::mousePress(day, Qt::LeftButton, {}, day->rect().center());
    QTRY_COMPARE(f.longPressed.size(), 1);
    QTest::mouseRelease(day, Qt::LeftButton, {}, day->rect().center());
    // The release that ends a long press must not count as a tap, so the one earlier selection
    // remains alone.
    QCOMPARE(f.selected.size(), 1);
}

void TestOrselMonthCalendar::swipeSpeedComesFromTheEventTimes_data()
{
    QTest::addColumn<int>("durationMs");
    QTest::addColumn<QList<DateTime>>("months");
    // 120 pixels in 200 ms is 600 pixels a second; in 2000 ms it is 60.
    QTest::newRow("quick swipe") << 200 << QList<DateTime>{DateTime::local(2026, 10, 1)};
    QTest::newRow("slow drag") << 2000 << QList<DateTime>{};
}

// The same 120 pixels to the left: quick enough it turns to the next month, slowly it does not.
void TestOrselMonthCalendar::swipeSpeedComesFromTheEventTimes()
{
    QFETCH(int, durationMs);
    QFETCH(QList<DateTime>, months);
    Fixture f;
    f.calendar.setState({DateTime::local(2026, 9, 1), DateTime::local(2026, 9, 10), std::nullopt, {}});
    f.calendar.resize(400, 360);
    f.calendar.show();
    const QPointF start(300, 20);
    const QPointF end(180, 20);
    QMouseEvent press(QEvent::MouseButtonPress, start, f.calendar.mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      {});
    // Set by hand, so the slow row needs no real waiting. Both events are sent almost at once, and
    // a speed taken from a running clock would make the two rows look alike.
    press.setTimestamp(10'000);
    QApplication::sendEvent(&f.calendar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, end, f.calendar.mapToGlobal(end), Qt::LeftButton, Qt::NoButton, {});
    release.setTimestamp(10'000 + durationMs);
    QApplication::sendEvent(&f.calendar, &release);
    QCOMPARE(f.months, months);
}

QTEST_MAIN(TestOrselMonthCalendar)
#include "tst_orsel_month_calendar.moc"
