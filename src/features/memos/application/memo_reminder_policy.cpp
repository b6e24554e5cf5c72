/*
 * Converts between a reminder choice and a concrete time. Inference runs the fixed options forward
 * through memoReminderDateForOption and compares the results, so a change to an option's time
 * applies in both directions.
 */
#include "features/memos/application/memo_reminder_policy.h"

namespace orsel {

QString memoReminderOptionText(MemoReminderOption option)
{
    switch (option) {
    case MemoReminderOption::none:
        return QStringLiteral("MemoReminderOption.none");
    case MemoReminderOption::sameDay7:
        return QStringLiteral("MemoReminderOption.sameDay7");
    case MemoReminderOption::previousDay21:
        return QStringLiteral("MemoReminderOption.previousDay21");
    case MemoReminderOption::custom:
        return QStringLiteral("MemoReminderOption.custom");
    }
    return {};
}

OptionalDateTime memoReminderDateForOption(MemoReminderOption option, const DateTime& dueOn,
                                           const OptionalDateTime& custom)
{
    // Only the calendar day is used, so the time of day in dueOn does not affect the fixed
    // options.
    const DateTime::Parts day = dueOn.parts();
    switch (option) {
    case MemoReminderOption::none:
        return std::nullopt;
    case MemoReminderOption::sameDay7:
        return DateTime::local(day.year, day.month, day.day, 7);
    case MemoReminderOption::previousDay21:
        // Day 0 carries over to the last day of the previous month (and year).
        return DateTime::local(day.year, day.month, day.day - 1, 21);
    case MemoReminderOption::custom:
        // May be empty, in which case the custom option yields no reminder.
        return custom;
    }
    return std::nullopt;
}

MemoReminderOption inferMemoReminderOption(const DateTime& dueOn, const OptionalDateTime& remindAt)
{
    if (!remindAt)
        return MemoReminderOption::none;
    for (const MemoReminderOption option : {MemoReminderOption::sameDay7, MemoReminderOption::previousDay21}) {
        // For a due date of 10 May, a local reminder on 9 May at 21:00 matches previousDay21,
        // while one at 20:00 matches neither and falls through to custom.
        if (memoReminderDateForOption(option, dueOn) == remindAt)
            return option;
    }
    return MemoReminderOption::custom;
}

}  // namespace orsel
