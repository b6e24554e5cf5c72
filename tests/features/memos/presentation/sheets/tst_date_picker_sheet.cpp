/*
 * Drives the date sheet, the custom reminder sheet and the month picker through their widgets,
 * found by object name. Tests of choices and rules build a sheet directly and hand it a clock
 * function, so the test decides what time it is. Tests of painting, scrolling and placement open
 * the sheet over a RedWindow through its show function, which returns a coroutine task. Those
 * tests follow one order: wait for the window to be exposed, open, inspect, dismiss the top sheet,
 * then await the task, which must come back empty.
 */
#include "await_task.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/widgets/choice_box_style.h"
#include "drawn_box_look.h"
#include "features/memos/presentation/month/calendar_day_cell.h"
#include "features/memos/presentation/month/month_year_picker_sheet.h"
#include "features/memos/presentation/sheets/custom_reminder_sheet.h"
#include "features/memos/presentation/sheets/date_picker_sheet.h"
#include "features/memos/presentation/sheets/date_sheet_style.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// Gives null when the sheet has no such button. One test relies on that to prove a button is
// absent; elsewhere the result is used directly, so a renamed button crashes the test instead of
// failing it.
QPushButton* button(const QWidget& sheet, const QString& key)
{
    return sheet.findChild<QPushButton*>(key);
}

// A window whose red ground shows wherever a sheet over it leaves its own ground unpainted.
struct RedWindow {
    QWidget window;
    OverlayHost* host = nullptr;

    // Only the height varies, since the low-window tests depend on it. The host is in place before
    // the window is shown.
    explicit RedWindow(int height)
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, Qt::red);
        window.setPalette(palette);
        window.resize(420, height);
        host = new OverlayHost(&window);
        window.show();
    }
    // The rectangle is in window coordinates, so it can be compared with a grab of the window or
    // with its edges. With no sheet open it is empty, which callers can test for.
    [[nodiscard]] QRect surface() const
    {
        const QWidget* surface = host->findChild<QWidget*>(QStringLiteral("bottomSheetSurface"));
        return surface ? QRect(surface->mapTo(&window, QPoint(0, 0)), surface->size()) : QRect();
    }
};

// The row number doubles as the hour or minute, because both lists start at 0. The cast needs the
// box to keep a QStandardItemModel; with another model it gives null and the call crashes.
bool entryEnabled(const QComboBox* box, int row)
{
    return qobject_cast<QStandardItemModel*>(box->model())->item(row)->isEnabled();
}

}  // namespace

class TestDatePickerSheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reminderButtonsFollowTheTime();
    void tappedDayAndConfirmedChoice();
    void clearOnlyWhenOpenedWithADate();
    void customSheetEntries();
    void sheetsPaintTheirGround_data();
    void sheetsPaintTheirGround();
    void confirmStaysInViewInALowWindow();
    void dateSheetScrollsOnlyInALowWindow_data();
    void dateSheetScrollsOnlyInALowWindow();
    void iconsOfTheDayAndOfNoDate();
    void timeListsShowAFewRowsWithTheChosenOneInView_data();
    void timeListsShowAFewRowsWithTheChosenOneInView();
    void customTimeBoxesAreDrawnLikeTheInputs_data();
    void customTimeBoxesAreDrawnLikeTheInputs();
};

void TestDatePickerSheet::reminderButtonsFollowTheTime()
{
    DateTime now = DateTime::local(2026, 3, 6, 8);
    // The clock captures "now" by reference, so assigning to the variable later moves the sheet's
    // time.
    DatePickerSheet sheet(std::nullopt, std::nullopt, [&now] { return now; });
    QCOMPARE(sheet.findChild<QLabel*>("pendingReminderLabel")->text(), QStringLiteral("알림 없음"));
    QVERIFY(button(sheet, "quickDateToday")->property("selected").toBool());
    // At 08:00 on the preselected day, its 7:00 and the evening before have both passed. A custom
    // time can still lie ahead, so that button stays enabled.
    QVERIFY(!button(sheet, "sameDayMorningReminder")->isEnabled());
    QVERIFY(!button(sheet, "previousEveningReminder")->isEnabled());
    QVERIFY(button(sheet, "customReminder")->isEnabled());

    QTest::mouseClick(button(sheet, "quickDateTomorrow"), Qt::LeftButton);
    // For 7 March, both the morning at 7:00 and the evening of the 6th are still to come at 08:00.
    QVERIFY(button(sheet, "sameDayMorningReminder")->isEnabled());
    QVERIFY(button(sheet, "previousEveningReminder")->isEnabled());
    now = DateTime::local(2026, 3, 6, 21);
    // The time has moved to 21:00, past the evening reminder. The refresh makes the sheet read the
    // clock again and update its buttons.
    sheet.refresh();
    QVERIFY(!button(sheet, "previousEveningReminder")->isEnabled());

    QTest::mouseClick(button(sheet, "sameDayMorningReminder"), Qt::LeftButton);
    QCOMPARE(sheet.findChild<QLabel*>("pendingReminderLabel")->text(), QStringLiteral("3/7 오전 7:00"));
}

void TestDatePickerSheet::tappedDayAndConfirmedChoice()
{
    const DateTime now = DateTime::local(2026, 3, 6, 10);
    // The date goes in as UTC midnight and the reminder as a UTC instant. The sheet must still
    // recognise 7:00 local time on the due day as its preset.
    DatePickerSheet sheet(DateTime::utc(2026, 3, 9), DateTime::local(2026, 3, 9, 7).toUtc(), [now] { return now; });
    QCOMPARE(sheet.state().reminderOption, MemoReminderOption::sameDay7);
    // Month and day in the cell's name have no leading zero.
    auto* day = sheet.findChild<CalendarDayCell*>("calendarDay-2026-3-20");
    QVERIFY(day);
    QTest::mouseClick(day, Qt::LeftButton);
    QCOMPARE(sheet.state().pendingDate, DateTime::local(2026, 3, 20));
    // The preset is kept and applied to the new day, so the reminder moves from the 9th to the
    // 20th along with the date.
    QCOMPARE(sheet.state().pendingReminderAt, DateTime::local(2026, 3, 20, 7));

    // The spy has to exist before the click, since it records only signals sent after its
    // creation.
    QSignalSpy chosen(&sheet, &DatePickerSheet::chosen);
    QTest::mouseClick(button(sheet, "confirmDatePicker"), Qt::LeftButton);
    QCOMPARE(chosen.count(), 1);
    const auto choice = chosen.first().first().value<DateChoice>();
    QVERIFY(!choice.clear);
    QCOMPARE(choice.date, DateTime::local(2026, 3, 20));
    QCOMPARE(choice.remindAt, DateTime::local(2026, 3, 20, 7));
}

void TestDatePickerSheet::clearOnlyWhenOpenedWithADate()
{
    const auto clock = [] { return DateTime::local(2026, 3, 6, 10); };
    DatePickerSheet undated(std::nullopt, std::nullopt, clock);
    // The button is not created at all without a starting date, which is more than being disabled
    // or hidden.
    QVERIFY(!button(undated, "clearDatePicker"));
    DatePickerSheet dated(DateTime::local(2026, 3, 9), std::nullopt, clock);
    QSignalSpy chosen(&dated, &DatePickerSheet::chosen);
    QTest::mouseClick(button(dated, "clearDatePicker"), Qt::LeftButton);
    QVERIFY(chosen.first().first().value<DateChoice>().clear);
}

void TestDatePickerSheet::customSheetEntries()
{
    DateTime now = DateTime::local(2026, 3, 6, 16, 20, 40);
    CustomReminderSheet sheet(DateTime::local(2026, 3, 6, 17, 5), [&now] { return now; });
    auto* hours = sheet.findChild<QComboBox*>("customReminderHour");
    auto* minutes = sheet.findChild<QComboBox*>("customReminderMinute");
    // At 16:20:40 the hour 15 is over, while 16 still has minutes left and stays selectable.
    QVERIFY(!entryEnabled(hours, 15));
    QVERIFY(entryEnabled(hours, 16));
    QCOMPARE(hours->itemText(7), QStringLiteral("07 시"));
    sheet.setHour(16);
    // Seconds count: 16:20:00 is already 40 seconds past, so minute 21 is the first one open.
    QVERIFY(!entryEnabled(minutes, 20));
    QVERIFY(entryEnabled(minutes, 21));
    // The minute is still 5 from the opening time, so changing the hour alone gives 16:05, which
    // has passed.
    QVERIFY(!button(sheet, "confirmCustomReminder")->isEnabled());
    sheet.setMinute(30);
    QVERIFY(button(sheet, "confirmCustomReminder")->isEnabled());

    // The time passes while the sheet stays open: confirming does nothing.
    QSignalSpy confirmed(&sheet, &CustomReminderSheet::confirmed);
    // The choice is 16:30 and the clock now says 16:31. There is no refresh in between, so
    // confirm() has to check the time itself.
    now = DateTime::local(2026, 3, 6, 16, 31);
    sheet.confirm();
    QCOMPARE(confirmed.count(), 0);
    // The refused attempt leaves the sheet usable: a later minute is accepted and sends the one
    // signal.
    sheet.setMinute(45);
    sheet.confirm();
    QCOMPARE(confirmed.count(), 1);
    QCOMPARE(confirmed.first().first().value<DateTime>(), DateTime::local(2026, 3, 6, 16, 45));
}

void TestDatePickerSheet::sheetsPaintTheirGround_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::newRow("date and reminder") << "date";
    QTest::newRow("custom reminder time") << "custom";
    QTest::newRow("year and month") << "month";
}

void TestDatePickerSheet::sheetsPaintTheirGround()
{
    QFETCH(QString, sheet);
    RedWindow f(720);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    const auto clock = [] { return DateTime::local(2026, 3, 6, 10); };
    // Declared outside the branches because the opened sheet's task must last until it is awaited
    // at the end. Only the one matching the row is filled, and only that one may be awaited.
    QCoro::Task<std::optional<DateChoice>> dateSheet;
    // Shared by the custom reminder sheet and the month picker, as both answer with an optional
    // DateTime.
    QCoro::Task<std::optional<DateTime>> timeSheet;
    if (sheet == "date")
        dateSheet = showDatePickerSheet(&f.window, std::nullopt, std::nullopt, clock);
    else if (sheet == "custom")
        timeSheet = showCustomReminderSheet(&f.window, DateTime::local(2026, 3, 7, 9), clock);
    else
        timeSheet = showMonthYearPicker(&f.window, DateTime::local(2026, 3, 1));
    // Works straight after the call because a QCoro task starts running at once, up to its first
    // suspension, and does not wait to be awaited.
    const QRect surface = f.surface();
    QVERIFY(!surface.isEmpty());
    // Lets the event loop run briefly before the picture is taken.
    QTest::qWait(20);
    const QImage shot = f.window.grab().toImage();
    // Beside the contents, in their margin, the sheet's own ground; the red window nowhere.
    for (int y = surface.top() + 30; y < surface.bottom() - 10; y += 40)
        QCOMPARE(shot.pixelColor(surface.left() + 6, y).name(), QColor(Qt::white).name());
    QVERIFY(f.host->findChild<QWidget*>(QStringLiteral("bottomSheetGrip"))->isVisible());
    f.host->dismissTop();
    // The sheet answers from the event loop; the opener's flow ends before the window goes.
    if (sheet == "date")
        QVERIFY(!awaitTask(std::move(dateSheet)));
    else
        QVERIFY(!awaitTask(std::move(timeSheet)));
}

void TestDatePickerSheet::confirmStaysInViewInALowWindow()
{
    // A 720-high window leaves 684 under its title bar.
    RedWindow f(684);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QCoro::Task<std::optional<DateChoice>> opened = showDatePickerSheet(
        &f.window, DateTime::local(2026, 3, 9), std::nullopt, [] { return DateTime::local(2026, 3, 6, 10); });
    auto* confirm = f.host->findChild<QPushButton*>("confirmDatePicker");
    QVERIFY(confirm);
    QTRY_VERIFY(confirm->isVisible());
    // The visible region equals the full rectangle only if no parent or window edge cuts into the
    // button; isVisible() alone stays true for a clipped one.
    QCOMPARE(confirm->visibleRegion().boundingRect(), confirm->rect());
    QVERIFY(f.surface().contains(QRect(confirm->mapTo(&f.window, QPoint(0, 0)), confirm->size())));
    QCOMPARE(f.host->findChild<QPushButton*>("clearDatePicker")->visibleRegion().boundingRect(),
             f.host->findChild<QPushButton*>("clearDatePicker")->rect());
    f.host->dismissTop();
    QVERIFY(!awaitTask(std::move(opened)));
}

void TestDatePickerSheet::dateSheetScrollsOnlyInALowWindow_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("scrolls");
    // The room under the title bar of a 720-high window, and of the lowest one.
    QTest::newRow("684 high") << 684 << false;
    QTest::newRow("214 high") << 214 << true;
}

void TestDatePickerSheet::dateSheetScrollsOnlyInALowWindow()
{
    // As high as its content: every choice shows whole where the window has room for them.
    QFETCH(int, height);
    QFETCH(bool, scrolls);
    RedWindow f(height);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QCoro::Task<std::optional<DateChoice>> opened =
        showDatePickerSheet(&f.window, DateTime::local(2026, 3, 9), DateTime::local(2026, 3, 9, 7),
                            [] { return DateTime::local(2026, 3, 6, 10); });
    auto* scroll = f.host->findChild<QScrollArea*>(QStringLiteral("datePickerScroll"));
    QVERIFY(scroll);
    QTRY_VERIFY(scroll->isVisible());
    // Lets pending layout work finish, so the scroll bar's range matches the final sizes.
    QCoreApplication::processEvents();
    // A maximum above 0 means the content is taller than the viewport, which is what scrolling
    // comes down to here.
    QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, scrolls);
    // In the low window these choices may rightly be cut off, so they are checked only where all
    // should fit.
    if (!scrolls) {
        for (const char* key : {"quickDateWeekend", "sameDayMorningReminder", "previousEveningReminder",
                                "customReminder", "clearReminder"}) {
            auto* shown = f.host->findChild<QWidget*>(QLatin1String(key));
            // The key is passed as the message, so a failure tells which choice was missing or
            // clipped.
            QVERIFY2(shown && shown->visibleRegion().boundingRect() == shown->rect(), key);
        }
    }
    // The sheet stands on the window's bottom edge, with "선택" in view in either case.
    QCOMPARE(f.surface().bottom(), f.window.rect().bottom());
    auto* confirm = f.host->findChild<QPushButton*>("confirmDatePicker");
    QCOMPARE(confirm->visibleRegion().boundingRect(), confirm->rect());
    f.host->dismissTop();
    QVERIFY(!awaitTask(std::move(opened)));
}

void TestDatePickerSheet::iconsOfTheDayAndOfNoDate()
{
    RedWindow f(720);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    const auto clock = [] { return DateTime::local(2026, 3, 6, 10); };
    const DateSheetStyle& style = kDateSheetStyle;
    QCoro::Task<std::optional<DateChoice>> dateSheet =
        showDatePickerSheet(&f.window, DateTime::local(2026, 3, 9), std::nullopt, clock);
    auto* clear = f.host->findChild<QPushButton*>("clearDatePicker");
    QVERIFY(clear);
    QTRY_VERIFY(clear->isVisible());
    QTest::qWait(20);
    // "날짜 없음" with a crossed-out calendar.
    QVERIFY(drawsIcon(clear, icons::kEventBusy, style.accent, style.clearIconSize));
    // The opposite check shows that the icon test can tell the two calendars apart.
    QVERIFY(!drawsIcon(clear, icons::kCalendarToday, style.accent, style.clearIconSize));

    // Opened while the date sheet is still up, so two sheets are stacked on the same host.
    QCoro::Task<std::optional<DateTime>> timeSheet =
        showCustomReminderSheet(&f.window, DateTime::local(2026, 3, 9, 9), clock);
    auto* day = f.host->findChild<QWidget*>("customReminderDateBox");
    QVERIFY(day);
    QTRY_VERIFY(day->isVisible());
    QTest::qWait(20);
    // "알림 날짜" in a box that leads with a calendar.
    QVERIFY(drawsIcon(day, icons::kCalendarToday, style.muted, style.dateIconSize));
    // The sheets close in reverse order: the first dismissal ends the reminder sheet, the second
    // the date sheet. Awaiting them the other way round would wait for a sheet that is still open.
    f.host->dismissTop();
    QVERIFY(!awaitTask(std::move(timeSheet)));
    f.host->dismissTop();
    QVERIFY(!awaitTask(std::move(dateSheet)));
}

void TestDatePickerSheet::timeListsShowAFewRowsWithTheChosenOneInView_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("chosen");
    QTest::newRow("hours, the last") << "customReminderHour" << 23;
    QTest::newRow("minutes, in the middle") << "customReminderMinute" << 45;
    QTest::newRow("minutes, the first") << "customReminderMinute" << 0;
}

void TestDatePickerSheet::timeListsShowAFewRowsWithTheChosenOneInView()
{
    QFETCH(QString, key);
    QFETCH(int, chosen);
    RedWindow f(720);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // The row sets one of the two boxes; the other takes a fixed value, 9 for the hour or 0 for
    // the minute. The day is three days after the clock's, so no entry is ruled out as past.
    const int hour = key == QLatin1String("customReminderHour") ? chosen : 9;
    const int minute = key == QLatin1String("customReminderMinute") ? chosen : 0;
    QCoro::Task<std::optional<DateTime>> opened = showCustomReminderSheet(
        &f.window, DateTime::local(2026, 3, 9, hour, minute), [] { return DateTime::local(2026, 3, 6, 10); });
    auto* box = f.host->findChild<QComboBox*>(key);
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    // Index and value agree because the lists start at 0, so hour 23 is row 23.
    QCOMPARE(box->currentIndex(), chosen);

    box->showPopup();
    QAbstractItemView* list = box->view();
    QTRY_VERIFY(list->isVisible());
    QCoreApplication::processEvents();
    const QRect viewport = list->viewport()->rect();
    // Counts rows that touch the viewport even partly, each true result adding 1.
    int shown = 0;
    for (int row = 0; row < box->count(); ++row)
        shown += list->visualRect(box->model()->index(row, 0)).intersects(viewport);
    // A handful of rows, the rest behind a scroll bar, and the chosen one among those shown.
    QVERIFY2(shown <= kChoiceBoxStyle.visibleRows + 1, qPrintable(QString::number(shown)));
    QVERIFY(list->verticalScrollBar()->maximum() > 0);
    // Stricter than the count above: the chosen row must lie wholly inside the viewport, not just
    // touch it.
    QVERIFY(viewport.contains(list->visualRect(box->model()->index(chosen, 0))));
    // The list is closed before the sheet that holds its box is dismissed.
    box->hidePopup();
    f.host->dismissTop();
    QVERIFY(!awaitTask(std::move(opened)));
}

void TestDatePickerSheet::customTimeBoxesAreDrawnLikeTheInputs_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("hours") << "customReminderHour";
    QTest::newRow("minutes") << "customReminderMinute";
}

void TestDatePickerSheet::customTimeBoxesAreDrawnLikeTheInputs()
{
    QFETCH(QString, key);
    RedWindow f(720);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    QCoro::Task<std::optional<DateTime>> opened = showCustomReminderSheet(
        &f.window, DateTime::local(2026, 3, 7, 9), [] { return DateTime::local(2026, 3, 6, 10); });
    auto* box = f.host->findChild<QComboBox*>(key);
    QVERIFY(box);
    // The width is checked too, so the box has been laid out before its look is compared with that
    // of a line edit.
    QTRY_VERIFY(box->isVisible() && box->width() > 0);
    QCOMPARE(drawnBoxLook(box), lineEditLookInPlaceOf(box));
    f.host->dismissTop();
    QVERIFY(!awaitTask(std::move(opened)));
}

// The sheets are widgets, so this needs the main function that sets up a full QApplication.
QTEST_MAIN(TestDatePickerSheet)
#include "tst_date_picker_sheet.moc"
