#pragma once

#include "core/time/date_time.h"
#include "features/memos/application/memo_reminder_policy.h"

#include <QString>

#include <variant>

namespace orsel {

// The quick dates of the date sheet for the day of now, each at local midnight.
struct QuickDates {
    DateTime today;
    DateTime tomorrow;
    // The coming Saturday: today itself on a Saturday.
    DateTime weekend;
};

[[nodiscard]] QuickDates quickDatesFor(const DateTime& now);

// What the date and reminder sheet has chosen so far.
struct DateSheetState {
    DateTime pendingDate;                // local midnight
    DateTime visibleMonth;               // first day of the month shown
    OptionalDateTime pendingReminderAt;  // local time
    MemoReminderOption reminderOption = MemoReminderOption::none;

    friend bool operator==(const DateSheetState&, const DateSheetState&) = default;
};

[[nodiscard]] DateSheetState initialDateSheetState(const OptionalDateTime& dueOn, const OptionalDateTime& remindAt,
                                                   const DateTime& now);

// Whether the option's button can be pressed: its time for the pending date (23:59 of that day for a
// custom time) is still ahead.
[[nodiscard]] bool isReminderOptionEnabled(MemoReminderOption option, const DateTime& pendingDate, const DateTime& now);

// A tapped day; fixed options move with the date and a reminder that would lie in the past is dropped.
[[nodiscard]] DateSheetState selectSheetDate(const DateSheetState& state, const DateTime& day, const DateTime& now);

// The custom reminder sheet has to be opened to go on.
struct OpenCustomReminder {
    DateTime proposal;
};

// A pressed reminder option: the new state, or the request to pick a custom time.
[[nodiscard]] std::variant<DateSheetState, OpenCustomReminder>
selectSheetReminderOption(const DateSheetState& state, MemoReminderOption option, const DateTime& now);

// The time the custom reminder sheet starts from.
[[nodiscard]] DateTime proposeCustomReminder(const DateSheetState& state, const DateTime& now);

// "<M>/<d> <오전|오후> <h>:<mm>" in local time.
[[nodiscard]] QString reminderDateLabel(const DateTime& time);

}  // namespace orsel
