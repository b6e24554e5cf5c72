/*
 * Drives the month calendar as a user would and checks what it reports and what its day cells hold
 * or paint. State goes in through setState; clicks, long presses and swipes come back through
 * three callbacks that Fixture records in lists. Today comes from a clock fixed at 24 September
 * 2026, so results do not depend on the day of the run. The circle test leaves the calendar out
 * and paints a lone cell into an image, then judges it pixel by pixel.
 */
#include "features/memos/presentation/month/calendar_day_cell.h"
#include "features/memos/presentation/month/orsel_month_calendar.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace orsel;

namespace {

// The cell drawn without any ground of its own over a colour no day uses.
QImage drawnCell(const CalendarDayLook& look, QSize size)
{
    CalendarDayCell cell;
    cell.resize(size);
    cell.setLook(look);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    // Empty render flags drop the default window background, so a pixel the cell does not paint
    // stays magenta. The circle test relies on that to tell drawn pixels from untouched ones.
    cell.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// Pixels of the lower part of the day (where the marker line is) close to white.
int whitePixelsInMarkerBand(const QImage& image)
{
    int count = 0;
    // Starts two rows below the middle: an image 43 pixels high is scanned from row 23 to row 42.
    for (int y = image.height() / 2 + 2; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The three channels must each pass 200, so untouched magenta, whose green is 0, is
            // not counted, while a nearly white antialiased pixel is.
            count += pixel.red() > 200 && pixel.green() > 200 && pixel.blue() > 200 ? 1 : 0;
        }
    }
    return count;
}

struct Fixture {
    QList<DateTime> months;
    QList<DateTime> selected;
    QList<DateTime> longPressed;
    // The callbacks capture this and append to the lists above, so the lists are declared first:
    // they exist before the calendar and are destroyed after it.
    OrselMonthCalendar calendar{OrselMonthCalendar::Callbacks{[this](DateTime month) { months.append(month); },
                                                              [this](DateTime day) { selected.append(day); },
                                                              [this](DateTime day) { longPressed.append(day); }},
                                [] { return DateTime::local(2026, 9, 24, 10); }};

    // Cells are found by object name, made of year, month and day without leading zeros, as in
    // calendarDay-2026-9-5. A name that matches nothing gives a null pointer, and most callers use
    // the result directly.
    CalendarDayCell* cell(const QString& key) const { return calendar.findChild<CalendarDayCell*>(key); }
};

}  // namespace

class TestOrselMonthCalendar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void monthButtonsCrossTheYear();
    void cellsShowHolidaysMarksAndInputDate();
    void tapAndLongPressReportTheDay();
    void focusedHolidayKeepsItsMarkerOnTheCircle_data();
    void focusedHolidayKeepsItsMarkerOnTheCircle();
    void swipeSpeedComesFromTheEventTimes_data();
    void swipeSpeedComesFromTheEventTimes();
};

void TestOrselMonthCalendar::monthButtonsCrossTheYear()
{
    Fixture f;
    f.calendar.setState({DateTime::local(2026, 12, 1), DateTime::local(2026, 12, 3), std::nullopt, {}});
    QCOMPARE(f.calendar.findChild<QPushButton*>("calendarMonthTitle")->text(), QStringLiteral("2026년 12월 ▾"));
    QTest::mouseClick(f.calendar.findChild<QToolButton*>("nextCalendarMonth"), Qt::LeftButton);
    // The test hands in January itself, so the click on the previous button starts from a known
    // month. The two reports are then January 2027 and December 2026, one crossing of the year in
    // each direction.
    f.calendar.setState({DateTime::local(2027, 1, 1), DateTime::local(2026, 12, 3), std::nullopt, {}});
    QTest::mouseClick(f.calendar.findChild<QToolButton*>("previousCalendarMonth"), Qt::LeftButton);
    QCOMPARE(f.months, (QList<DateTime>{DateTime::local(2027, 1, 1), DateTime::local(2026, 12, 1)}));
}

void TestOrselMonthCalendar::cellsShowHolidaysMarksAndInputDate()
{
    Fixture f;
    const DateTime chuseok = DateTime::local(2026, 9, 25);
    // One state covers several marks on different days: the 10th is selected, the 12th is the
    // input date and the 25th carries three memos. The holiday on the 25th is not passed in, so
    // the calendar has to supply it.
    f.calendar.setState(
        {DateTime::local(2026, 9, 1), DateTime::local(2026, 9, 10), DateTime::local(2026, 9, 12), {{chuseok, 3}}});
    // 1 September 2026 is a Tuesday, so a grid that starts on Sunday opens with 30 August. Two
    // days of August, thirty of September and ten of October make 42 cells, six full weeks ending
    // on 10 October.
    QVERIFY(f.cell("calendarDay-2026-8-30"));
    QVERIFY(f.cell("calendarDay-2026-10-10"));
    const CalendarDayLook holiday = f.cell("calendarDay-2026-9-25")->look();
    QVERIFY(holiday.holiday.has_value());
    QCOMPARE(holiday.memoCount, 3);
    QVERIFY(f.cell("calendarDay-2026-9-24")->look().today);
    QVERIFY(f.cell("calendarDay-2026-9-10")->look().focused);
    // The calendar is not shown in this test, so isVisible would be false whatever the mark's own
    // state. isVisibleTo asks whether it would appear once the calendar does.
    QVERIFY(f.calendar.findChild<QWidget*>("calendarInputDate-2026-9-12")->isVisibleTo(&f.calendar));
    QVERIFY(!f.cell("calendarDay-2026-8-30")->look().inMonth);
    QVERIFY(f.cell("calendarDay-2026-8-30")->look().sunday);
}

void TestOrselMonthCalendar::tapAndLongPressReportTheDay()
{
    Fixture f;
    f.calendar.setState({DateTime::local(2026, 9, 1), DateTime::local(2026, 9, 10), std::nullopt, {}});
    // The size is set and the calendar shown before a cell's centre is taken, so the layout has
    // given the cell its real geometry.
    f.calendar.resize(400, 360);
    f.calendar.show();
    CalendarDayCell* day = f.cell("calendarDay-2026-9-15");
    QTest::mouseClick(day, Qt::LeftButton, {}, day->rect().center());
    QCOMPARE(f.selected, QList<DateTime>{DateTime::local(2026, 9, 15)});
    QTest::mousePress(day, Qt::LeftButton, {}, day->rect().center());
    // The button stays down while the event loop runs, which lets the long press fire by itself.
    // The release that follows must not count as a tap, so the selection list still holds just the
    // first click.
    QTRY_COMPARE(f.longPressed.size(), 1);
    QTest::mouseRelease(day, Qt::LeftButton, {}, day->rect().center());
    QCOMPARE(f.selected.size(), 1);
}

void TestOrselMonthCalendar::swipeSpeedComesFromTheEventTimes_data()
{
    QTest::addColumn<int>("durationMs");
    QTest::addColumn<QList<DateTime>>("months");
    // 120 pixels in 200 ms is 600 pixels a second, in 2000 ms it is 60. The speed that turns the
    // page has to lie between the two.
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
    // The events are built by hand to carry chosen timestamps. Both are delivered back to back, so
    // a speed measured with a real clock would make the slow drag look quick and its row would
    // fail.
    QMouseEvent press(QEvent::MouseButtonPress, start, f.calendar.mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                      {});
    press.setTimestamp(10'000);
    QApplication::sendEvent(&f.calendar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, end, f.calendar.mapToGlobal(end), Qt::LeftButton, Qt::NoButton, {});
    release.setTimestamp(10'000 + durationMs);
    QApplication::sendEvent(&f.calendar, &release);
    QCOMPARE(f.months, months);
}

void TestOrselMonthCalendar::focusedHolidayKeepsItsMarkerOnTheCircle_data()
{
    QTest::addColumn<QString>("holiday");
    QTest::addColumn<QSize>("size");
    // In each of these sizes the height is the smaller side, so the circle is 43 - 4 = 39 pixels
    // across, whatever the width. The rows vary how much room the label has beside it and how long
    // the label is.
    QTest::newRow("성탄절 in the 420 window") << QStringLiteral("성탄절") << QSize(54, 43);
    QTest::newRow("성탄절 in the narrowest window") << QStringLiteral("성탄절") << QSize(44, 43);
    QTest::newRow("a long label, clipped") << QStringLiteral("한글날 대체공휴일") << QSize(54, 43);
    QTest::newRow("부처님오신날") << QStringLiteral("부처님오신날") << QSize(48, 43);
}

void TestOrselMonthCalendar::focusedHolidayKeepsItsMarkerOnTheCircle()
{
    QFETCH(QString, holiday);
    QFETCH(QSize, size);
    CalendarDayLook look;
    look.day = DateTime::local(2026, 12, 25);
    look.focused = true;
    look.holiday = holiday;
    look.memoCount = 2;
    // The two images differ in the memo count alone, so the label can be checked both with the dot
    // next to it and without.
    const QImage withMemos = drawnCell(look, size);
    look.memoCount = 0;
    const QImage withoutMemos = drawnCell(look, size);

    // Everything the focused day draws lies on its filled circle (antialiased edge allowed): a
    // white label or dot beside it would sit on the white card, clipped or unseen.
    const qreal side = qMin(size.width() - 4, size.height() - 4);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (withMemos.pixelColor(x, y) == QColor(Qt::magenta))
                continue;
            // Measured from the middle of the pixel. For a 54 by 43 cell the centre is (27, 21.5)
            // and the limit 19.5 + 1 = 20.5: in row 21, pixel 6 lies exactly at the limit and
            // pixel 5 is outside.
            const qreal distance = QLineF(centre, QPointF(x + 0.5, y + 0.5)).length();
            QVERIFY2(distance <= side / 2 + 1, qPrintable(QStringLiteral("pixel %1,%2 off the circle").arg(x).arg(y)));
        }
    }
    // The label is still drawn, with and without the dot beside it.
    QVERIFY(whitePixelsInMarkerBand(withoutMemos) > 10);
    QVERIFY(whitePixelsInMarkerBand(withMemos) > 10);
}

QTEST_MAIN(TestOrselMonthCalendar)
#include "tst_orsel_month_calendar.moc"
