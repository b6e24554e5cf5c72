/*
 * Checks the date and reminder rules of a memo's date sheet as plain functions, with no widget
 * involved. The tests build a DateSheetState from a draft's due date and reminder, pass it through
 * a date or option press, and compare the state that comes back. The current moment is handed in
 * as an argument, so fixed dates give the same answers on whatever day the tests run. Days and
 * times are judged in local time, and the last label row needs a local zone nine hours ahead of
 * UTC.
 */
#include "features/memos/presentation/sheets/memo_custom_reminder_rules.h"
#include "features/memos/presentation/sheets/memo_date_sheet_rules.h"

#include <QTest>

using namespace orsel;

Q_DECLARE_METATYPE(orsel::MemoReminderOption)

namespace {

// Unwraps the result of an option press that should stay on the sheet. If the press asked for the
// custom reminder sheet instead, std::get throws std::bad_variant_access and the test fails.
DateSheetState stateOf(const std::variant<DateSheetState, OpenCustomReminder>& result)
{
    return std::get<DateSheetState>(result);
}

// Friday 6 March 2026.
const DateTime kFriday = DateTime::local(2026, 3, 6);

}  // namespace

class TestMemoDateSheetRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with the slot of the same name ending in _data and runs it once per
    // row. Renaming one of the two breaks the pair, and QFETCH then finds no data.
    void quickDates_data();
    void quickDates();
    void enabledReminderButtons_data();
    void enabledReminderButtons();
    void startsFromTheDraft();
    void movingTheDateMovesOrDropsTheReminder();
    void pressingTheSelectedOptionRemovesTheReminder();
    void customProposal_data();
    void customProposal();
    void reminderLabel_data();
    void reminderLabel();
    void customSheetEnabledEntries();
};

void TestMemoDateSheetRules::quickDates_data()
{
    QTest::addColumn<DateTime>("now");
    QTest::addColumn<DateTime>("weekend");
    // The weekend is the coming Saturday at local midnight. Friday 6 March gives the 7th, Saturday
    // gives itself even at 23:59, and Sunday the 8th has to go on to the 14th instead of back one
    // day.
    QTest::newRow("friday") << DateTime::local(2026, 3, 6, 10) << DateTime::local(2026, 3, 7);
    QTest::newRow("saturday is its own weekend") << DateTime::local(2026, 3, 7, 23, 59) << DateTime::local(2026, 3, 7);
    QTest::newRow("sunday looks six days ahead") << DateTime::local(2026, 3, 8, 0, 1) << DateTime::local(2026, 3, 14);
    QTest::newRow("utc now") << DateTime::local(2026, 3, 2, 12).toUtc() << DateTime::local(2026, 3, 7);
}

void TestMemoDateSheetRules::quickDates()
{
    QFETCH(DateTime, now);
    QFETCH(DateTime, weekend);
    const QuickDates dates = quickDatesFor(now);
    QCOMPARE(dates.today, DateTime::local(now.toLocal().year(), now.toLocal().month(), now.toLocal().day()));
    // Adding 36 hours to midnight lands around noon of the next day, so the day number is right
    // even where a clock change makes the day 23 or 25 hours long.
    QCOMPARE(dates.tomorrow.day(), dates.today.addSeconds(36 * 3600).day());
    QCOMPARE(dates.weekend, weekend);
}

void TestMemoDateSheetRules::enabledReminderButtons_data()
{
    QTest::addColumn<DateTime>("pending");
    QTest::addColumn<DateTime>("now");
    QTest::addColumn<bool>("sameDay");
    QTest::addColumn<bool>("previousEvening");
    QTest::addColumn<bool>("custom");

    // The same-day option stands for 07:00 on the pending date and the other for 21:00 the evening
    // before. At 08:00 today both have passed, while a custom time later in the day can still be
    // picked.
    QTest::newRow("today at 08:00") << kFriday << DateTime::local(2026, 3, 6, 8) << false << false << true;
    QTest::newRow("today at 06:59") << kFriday << DateTime::local(2026, 3, 6, 6, 59) << true << false << true;
    QTest::newRow("tomorrow before 21:00")
        << kFriday.addSeconds(86400) << DateTime::local(2026, 3, 6, 20, 59) << true << true << true;
    // An option must lie strictly after now: at exactly 21:00 the evening option is already
    // closed, though it was open at 20:59.
    QTest::newRow("tomorrow at 21:00") << kFriday.addSeconds(86400) << DateTime::local(2026, 3, 6, 21) << true << false
                                       << true;
    // At 23:59 the next whole minute belongs to tomorrow, so not even a custom time is left on the
    // pending date.
    QTest::newRow("today at 23:59") << kFriday << DateTime::local(2026, 3, 6, 23, 59) << false << false << false;
    QTest::newRow("yesterday") << kFriday << DateTime::local(2026, 3, 7, 10) << false << false << false;
}

void TestMemoDateSheetRules::enabledReminderButtons()
{
    QFETCH(DateTime, pending);
    QFETCH(DateTime, now);
    QFETCH(bool, sameDay);
    QFETCH(bool, previousEvening);
    QFETCH(bool, custom);
    QCOMPARE(isReminderOptionEnabled(MemoReminderOption::sameDay7, pending, now), sameDay);
    QCOMPARE(isReminderOptionEnabled(MemoReminderOption::previousDay21, pending, now), previousEvening);
    QCOMPARE(isReminderOptionEnabled(MemoReminderOption::custom, pending, now), custom);
}

void TestMemoDateSheetRules::startsFromTheDraft()
{
    const DateTime now = DateTime::local(2026, 3, 6, 10);
    // With no due date in the draft, the sheet starts on today with the time of day cut off, 10:00
    // becoming midnight, and shows the month by its first day.
    const DateSheetState empty = initialDateSheetState(std::nullopt, std::nullopt, now);
    QCOMPARE(empty.pendingDate, kFriday);
    QCOMPARE(empty.visibleMonth, DateTime::local(2026, 3, 1));
    QCOMPARE(empty.reminderOption, MemoReminderOption::none);

    // A reminder held in UTC is read in local time before the option is inferred.
    const DateTime dueUtc = DateTime::utc(2026, 3, 9);
    // Where local time is nine hours ahead, this reminder is 22:00 on 8 March in UTC. Read without
    // conversion it would match neither fixed option, instead of 07:00 on the due day.
    const DateSheetState dated = initialDateSheetState(dueUtc, DateTime::local(2026, 3, 9, 7).toUtc(), now);
    QCOMPARE(dated.pendingDate, DateTime::local(2026, 3, 9));
    QCOMPARE(dated.pendingReminderAt, DateTime::local(2026, 3, 9, 7));
    QCOMPARE(dated.reminderOption, MemoReminderOption::sameDay7);
}

void TestMemoDateSheetRules::movingTheDateMovesOrDropsTheReminder()
{
    const DateTime now = DateTime::local(2026, 3, 6, 8);
    const DateSheetState dueTomorrow =
        initialDateSheetState(DateTime::local(2026, 3, 7), DateTime::local(2026, 3, 7, 7), now);
    QCOMPARE(dueTomorrow.reminderOption, MemoReminderOption::sameDay7);

    // Moved to Friday, the reminder would fall at 07:00, an hour before now. It is dropped
    // together with its option, so the state never keeps an option without a time.
    const DateSheetState today = selectSheetDate(dueTomorrow, kFriday, now);
    QCOMPARE(today.pendingDate, kFriday);
    QCOMPARE(today.reminderOption, MemoReminderOption::none);
    QVERIFY(!today.pendingReminderAt);

    // The picked date carries 13:00, which must not leak into the state: the pending date is cut
    // to midnight, and the reminder is worked out afresh as 07:00 on 2 April.
    const DateSheetState later = selectSheetDate(dueTomorrow, DateTime::local(2026, 4, 2, 13), now);
    QCOMPARE(later.pendingDate, DateTime::local(2026, 4, 2));
    QCOMPARE(later.visibleMonth, DateTime::local(2026, 4, 1));
    QCOMPARE(later.pendingReminderAt, DateTime::local(2026, 4, 2, 7));

    const DateTime mayNow = DateTime::local(2026, 5, 1, 9);
    DateSheetState custom =
        initialDateSheetState(DateTime::local(2026, 5, 3), DateTime::local(2026, 5, 3, 14, 30), mayNow);
    QCOMPARE(custom.reminderOption, MemoReminderOption::custom);
    // A custom reminder is a fixed moment of its own, not an offset from the due date, so it stays
    // on 3 May at 14:30 when the date moves to the 10th.
    custom = selectSheetDate(custom, DateTime::local(2026, 5, 10), mayNow);
    QCOMPARE(custom.pendingReminderAt, DateTime::local(2026, 5, 3, 14, 30));
    QCOMPARE(custom.reminderOption, MemoReminderOption::custom);
}

void TestMemoDateSheetRules::pressingTheSelectedOptionRemovesTheReminder()
{
    const DateTime now = DateTime::local(2026, 3, 6, 8);
    DateSheetState state = initialDateSheetState(DateTime::local(2026, 3, 9), std::nullopt, now);
    state = stateOf(selectSheetReminderOption(state, MemoReminderOption::previousDay21, now));
    QCOMPARE(state.pendingReminderAt, DateTime::local(2026, 3, 8, 21));
    state = stateOf(selectSheetReminderOption(state, MemoReminderOption::previousDay21, now));
    QCOMPARE(state.reminderOption, MemoReminderOption::none);
    QVERIFY(!state.pendingReminderAt);

    // A past option time changes nothing.
    const DateSheetState today = initialDateSheetState(kFriday, std::nullopt, now);
    // The whole state is compared, so the refused press may not alter the date, the month or the
    // option either.
    QCOMPARE(stateOf(selectSheetReminderOption(today, MemoReminderOption::sameDay7, now)), today);

    // The selected custom option is switched off without opening anything.
    DateSheetState custom = initialDateSheetState(DateTime::local(2026, 3, 9), DateTime::local(2026, 3, 9, 15), now);
    QVERIFY(std::holds_alternative<DateSheetState>(selectSheetReminderOption(custom, MemoReminderOption::custom, now)));
    // Just the option is reset here and the 15:00 reminder stays in the state, which shows that
    // the press is judged by the selected option and not by whether a time is set.
    custom.reminderOption = MemoReminderOption::none;
    QVERIFY(
        std::holds_alternative<OpenCustomReminder>(selectSheetReminderOption(custom, MemoReminderOption::custom, now)));
}

void TestMemoDateSheetRules::customProposal_data()
{
    QTest::addColumn<DateTime>("pending");
    QTest::addColumn<OptionalDateTime>("reminder");
    QTest::addColumn<DateTime>("now");
    QTest::addColumn<DateTime>("expected");

    const DateTime now = DateTime::local(2026, 3, 6, 16, 20, 40);
    // The proposal must lie in the future and on a whole minute. Nine o'clock has passed at
    // 16:20:40, so the next minute, 16:21, is offered.
    QTest::newRow("today after nine") << kFriday << OptionalDateTime() << now << DateTime::local(2026, 3, 6, 16, 21);
    QTest::newRow("future date") << DateTime::local(2026, 3, 9) << OptionalDateTime() << now
                                 << DateTime::local(2026, 3, 9, 9);
    // An existing reminder lends its time of day but not its date: 21:00 on the 8th is proposed as
    // 21:00 on the 9th, the pending date.
    QTest::newRow("day-before reminder") << DateTime::local(2026, 3, 9)
                                         << OptionalDateTime(DateTime::local(2026, 3, 8, 21)) << now
                                         << DateTime::local(2026, 3, 9, 21);
    // Nothing on 1 March can still be reached, so the proposal falls back to the next minute of
    // today.
    QTest::newRow("past pending date") << DateTime::local(2026, 3, 1) << OptionalDateTime() << now
                                       << DateTime::local(2026, 3, 6, 16, 21);
    QTest::newRow("minute carries into the hour")
        << kFriday << OptionalDateTime() << DateTime::local(2026, 3, 6, 16, 59, 30)
        << DateTime::local(2026, 3, 6, 17, 0);
}

void TestMemoDateSheetRules::customProposal()
{
    QFETCH(DateTime, pending);
    QFETCH(OptionalDateTime, reminder);
    QFETCH(DateTime, now);
    QFETCH(DateTime, expected);
    const DateSheetState state = initialDateSheetState(pending, reminder, now);
    QCOMPARE(proposeCustomReminder(state, now), expected);
}

void TestMemoDateSheetRules::reminderLabel_data()
{
    QTest::addColumn<DateTime>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("evening") << DateTime::local(2026, 3, 6, 21) << QStringLiteral("3/6 오후 9:00");
    // The label uses a twelve-hour clock without padding the month, day or hour. Hour 0 is written
    // as 12 in the morning, and hour 12 as 12 in the afternoon.
    QTest::newRow("midnight") << DateTime::local(2026, 12, 25, 0, 5) << QStringLiteral("12/25 오전 12:05");
    QTest::newRow("noon") << DateTime::local(2026, 1, 1, 12, 30) << QStringLiteral("1/1 오후 12:30");
    QTest::newRow("utc in local time") << DateTime::utc(2026, 3, 5, 22) << QStringLiteral("3/6 오전 7:00");
}

void TestMemoDateSheetRules::reminderLabel()
{
    QFETCH(DateTime, time);
    QFETCH(QString, expected);
    QCOMPARE(reminderDateLabel(time), expected);
}

void TestMemoDateSheetRules::customSheetEnabledEntries()
{
    const DateTime now = DateTime::local(2026, 3, 6, 16, 20, 40);
    // The rules object holds just the date. The moment is passed to the checks, so the same object
    // can answer again as time goes on.
    const CustomReminderRules today{kFriday};
    for (int hour = 0; hour < 24; ++hour)
        QCOMPARE(today.isHourEnabled(hour, now), hour >= 16);
    // Hour 16 stays open because minutes are left in it, but 16:20 itself began 40 seconds ago, so
    // 21 is the first minute allowed.
    for (int minute = 0; minute < 60; ++minute)
        QCOMPARE(today.isMinuteEnabled(16, minute, now), minute >= 21);
    QVERIFY(!today.canConfirm(16, 5, now));
    QVERIFY(today.canConfirm(16, 21, now));
    QCOMPARE(today.timeAt(16, 21), DateTime::local(2026, 3, 6, 16, 21));

    // On a later day even midnight is open, since 00:00 on the 7th comes after now.
    const CustomReminderRules future{DateTime::local(2026, 3, 7)};
    for (int hour = 0; hour < 24; ++hour)
        QVERIFY(future.isHourEnabled(hour, now));
    QVERIFY(future.isMinuteEnabled(0, 0, now));
    QVERIFY(future.canConfirm(0, 0, now));
}

// A core application is enough because no widget is created. The moc include below it is needed
// since the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestMemoDateSheetRules)
#include "tst_memo_date_sheet_rules.moc"
