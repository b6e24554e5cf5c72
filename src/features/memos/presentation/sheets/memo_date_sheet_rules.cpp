/*
 * Works out the date sheet's next state from the current one, a user's choice and the caller's
 * now. The functions return new values and leave their input unchanged, so the sheet can simply
 * replace its state. Days are compared as local midnights, and a reminder counts as ahead only
 * when strictly after now.
 */
#include "features/memos/presentation/sheets/memo_date_sheet_rules.h"

#include "core/calendar/date_utils.h"

namespace orsel {

namespace {

// Adds to the calendar day instead of adding 24 hours, so a clock change does not move the result
// off midnight. Relies on DateTime::local to carry over: 31 January plus 1 is passed as day 32.
DateTime addDays(const DateTime& midnight, int days)
{
    const DateTime::Parts parts = midnight.parts();
    return DateTime::local(parts.year, parts.month, parts.day + days);
}

DateTime atTime(const DateTime& date, int hour, int minute)
{
    const DateTime::Parts parts = date.parts();
    return DateTime::local(parts.year, parts.month, parts.day, hour, minute);
}

DateTime firstOfMonth(const DateTime& date)
{
    const DateTime::Parts parts = date.parts();
    return DateTime::local(parts.year, parts.month, 1);
}

DateSheetState withoutReminder(DateSheetState state)
{
    state.reminderOption = MemoReminderOption::none;
    state.pendingReminderAt.reset();
    return state;
}

}  // namespace

QuickDates quickDatesFor(const DateTime& now)
{
    const DateTime today = dateOnly(now.toLocal());
    // With Saturday as weekday 6, Monday (1) gives 12 % 7 = 5 days and Saturday gives 0. Adding 7
    // keeps Sunday (7) from going negative: 6 % 7 = 6.
    return QuickDates{today, addDays(today, 1), addDays(today, (6 - today.weekday() + 7) % 7)};
}

DateSheetState initialDateSheetState(const OptionalDateTime& dueOn, const OptionalDateTime& remindAt,
                                     const DateTime& now)
{
    DateSheetState state;
    state.pendingDate = dueOn ? dateOnly(*dueOn) : quickDatesFor(now).today;
    state.visibleMonth = firstOfMonth(state.pendingDate);
    if (remindAt)
        state.pendingReminderAt = remindAt->toLocal();
    // Needs both the date and the reminder set above, because the option is derived from how they
    // relate.
    state.reminderOption = inferMemoReminderOption(state.pendingDate, state.pendingReminderAt);
    return state;
}

bool isReminderOptionEnabled(MemoReminderOption option, const DateTime& pendingDate, const DateTime& now)
{
    switch (option) {
    case MemoReminderOption::none:
        return true;
    case MemoReminderOption::sameDay7:
    case MemoReminderOption::previousDay21:
        // Dereferenced without a test, so the policy must return a time for both fixed options.
        return memoReminderDateForOption(option, pendingDate)->isAfter(now);
    case MemoReminderOption::custom:
        return atTime(pendingDate, 23, 59).isAfter(now);
    }
    return false;
}

DateSheetState selectSheetDate(const DateSheetState& state, const DateTime& day, const DateTime& now)
{
    DateSheetState next = state;
    next.pendingDate = dateOnly(day);
    next.visibleMonth = firstOfMonth(next.pendingDate);
    // Applies the old option to the new day. If the result has passed, the new date is kept and
    // only the reminder goes.
    const OptionalDateTime reminder =
        memoReminderDateForOption(state.reminderOption, next.pendingDate, state.pendingReminderAt);
    if (reminder && !reminder->isAfter(now))
        return withoutReminder(next);
    next.pendingReminderAt = reminder;
    return next;
}

std::variant<DateSheetState, OpenCustomReminder>
selectSheetReminderOption(const DateSheetState& state, MemoReminderOption option, const DateTime& now)
{
    // Pressing the selected option again switches it off. This comes before the custom test, so a
    // second press on custom clears it and opens no sheet.
    if (option == state.reminderOption && option != MemoReminderOption::none)
        return withoutReminder(state);
    if (option == MemoReminderOption::custom)
        return OpenCustomReminder{proposeCustomReminder(state, now)};
    const OptionalDateTime time = memoReminderDateForOption(option, state.pendingDate);
    // The button may have been enabled at the last refresh and its time passed since; the press
    // then changes nothing.
    if (time && !time->isAfter(now))
        return state;
    DateSheetState next = state;
    next.reminderOption = option;
    next.pendingReminderAt = time;
    return next;
}

DateTime proposeCustomReminder(const DateSheetState& state, const DateTime& now)
{
    const DateTime today = dateOnly(now.toLocal());
    const DateTime date = state.pendingDate.isBefore(today) ? today : state.pendingDate;
    DateTime base = atTime(date, 9, 0);
    // Keeps the hour and minute of a reminder still ahead and not on a later day than the date:
    // 21:00 the evening before becomes 21:00 on the day itself. Otherwise 9:00 is proposed.
    if (const OptionalDateTime& pending = state.pendingReminderAt;
        pending && pending->isAfter(now) && !dateOnly(pending->toLocal()).isAfter(date))
        base = pending->toLocal();
    const DateTime candidate = atTime(date, base.hour(), base.minute());
    if (candidate.isAfter(now))
        return candidate;
    // The proposed time has passed, so the next minute is used. At 14:59 this passes minute 60 and
    // relies on DateTime::local to carry it.
    const DateTime local = now.toLocal();
    return atTime(local, local.hour(), local.minute() + 1);
}

QString reminderDateLabel(const DateTime& time)
{
    const DateTime::Parts parts = time.toLocal().parts();
    const QString half = parts.hour > 11 ? QStringLiteral("오후") : QStringLiteral("오전");
    // Twelve-hour clock: 0 and 12 both show as 12, and 13 shows as 1.
    const int hour = parts.hour % 12 == 0 ? 12 : parts.hour % 12;
    return QStringLiteral("%1/%2 %3 %4:%5")
        .arg(parts.month)
        .arg(parts.day)
        .arg(half)
        .arg(hour)
        .arg(parts.minute, 2, 10, QLatin1Char('0'));
}

}  // namespace orsel
