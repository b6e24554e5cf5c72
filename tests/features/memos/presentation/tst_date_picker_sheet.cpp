/*
 * Checks the date picker sheet and the custom reminder sheet against a clock passed in as a
 * function. Where a test holds the time in a variable captured by reference, changing it lets time
 * pass while the sheet stays open. Results leave the sheets by signal, so a spy is set up before
 * the confirming click or call and its first argument is unpacked afterwards.
 */
#include "features/memos/presentation/calendar_day_cell.h"
#include "features/memos/presentation/custom_reminder_sheet.h"
#include "features/memos/presentation/date_picker_sheet.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

using namespace orsel;

namespace {

QPushButton* button(const QWidget& sheet, const QString& key)
{
    return sheet.findChild<QPushButton*>(key);
}

// Item flags live in the standard item model behind the box. Rows count from zero, so the row
// number is the hour or minute itself: row 7 reads "07 시".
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
};

void TestDatePickerSheet::reminderButtonsFollowTheTime()
{
    // At 8:00 the 7:00 reminder for today is already past, and so is yesterday evening's; only a
    // custom time is left.
    DateTime now = DateTime::local(2026, 3, 6, 8);
    DatePickerSheet sheet(std::nullopt, std::nullopt, [&now] { return now; });
    QCOMPARE(sheet.findChild<QLabel*>("pendingReminderLabel")->text(), QStringLiteral("알림 없음"));
    QVERIFY(button(sheet, "quickDateToday")->property("selected").toBool());
    QVERIFY(!button(sheet, "sameDayMorningReminder")->isEnabled());
    QVERIFY(!button(sheet, "previousEveningReminder")->isEnabled());
    QVERIFY(button(sheet, "customReminder")->isEnabled());

    QTest::mouseClick(button(sheet, "quickDateTomorrow"), Qt::LeftButton);
    QVERIFY(button(sheet, "sameDayMorningReminder")->isEnabled());
    QVERIFY(button(sheet, "previousEveningReminder")->isEnabled());
    now = DateTime::local(2026, 3, 6, 21);
    // Changing the variable tells the sheet nothing; refresh() makes it read the clock again. At
    // 21:00 the evening before 7 March is over, while 7:00 that morning is still ahead.
    sheet.refresh();
    QVERIFY(!button(sheet, "previousEveningReminder")->isEnabled());

    QTest::mouseClick(button(sheet, "sameDayMorningReminder"), Qt::LeftButton);
    QCOMPARE(sheet.findChild<QLabel*>("pendingReminderLabel")->text(), QStringLiteral("3/7 오전 7:00"));
}

void TestDatePickerSheet::tappedDayAndConfirmedChoice()
{
    const DateTime now = DateTime::local(2026, 3, 6, 10);
    DatePickerSheet sheet(DateTime::utc(2026, 3, 9), DateTime::local(2026, 3, 9, 7).toUtc(), [now] { return now; });
    // The reminder comes in as UTC and must still be recognised as 7:00 local time on the chosen
    // day.
    QCOMPARE(sheet.state().reminderOption, MemoReminderOption::sameDay7);
    auto* day = sheet.findChild<CalendarDayCell*>("calendarDay-2026-3-20");
    QVERIFY(day);
    QTest::mouseClick(day, Qt::LeftButton);
    QCOMPARE(sheet.state().pendingDate, DateTime::local(2026, 3, 20));
    // The choice is kept as an option, not a fixed moment: moving from 9 to 20 March moves the
    // reminder to 7:00 on the 20th.
    QCOMPARE(sheet.state().pendingReminderAt, DateTime::local(2026, 3, 20, 7));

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
    // Without a date there is nothing to clear, so the button is missing altogether and not merely
    // disabled.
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
    QVERIFY(!entryEnabled(hours, 15));
    // Hour 16 stays open at 16:20:40 because its later minutes are ahead. Minute 20 means 16:20:00
    // and is past, so 21 is the first one allowed.
    QVERIFY(entryEnabled(hours, 16));
    QCOMPARE(hours->itemText(7), QStringLiteral("07 시"));
    sheet.setHour(16);
    QVERIFY(!entryEnabled(minutes, 20));
    QVERIFY(entryEnabled(minutes, 21));
    // The minute is still 5 from the opening value, and 16:05 is past.
    QVERIFY(!button(sheet, "confirmCustomReminder")->isEnabled());
    sheet.setMinute(30);
    QVERIFY(button(sheet, "confirmCustomReminder")->isEnabled());

    // The time passes while the sheet stays open: confirming does nothing.
    QSignalSpy confirmed(&sheet, &CustomReminderSheet::confirmed);
    now = DateTime::local(2026, 3, 6, 16, 31);
    // The chosen 16:30 was valid when set, but confirm() checks the clock again at 16:31. Moving
    // on to 16:45 makes it valid once more.
    sheet.confirm();
    QCOMPARE(confirmed.count(), 0);
    sheet.setMinute(45);
    sheet.confirm();
    QCOMPARE(confirmed.count(), 1);
    QCOMPARE(confirmed.first().first().value<DateTime>(), DateTime::local(2026, 3, 6, 16, 45));
}

QTEST_MAIN(TestDatePickerSheet)
#include "tst_date_picker_sheet.moc"
