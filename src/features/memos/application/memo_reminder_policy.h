#pragma once

#include "core/time/date_time.h"

#include <QString>

namespace orsel {

enum class MemoReminderOption { none, sameDay7, previousDay21, custom };

// "MemoReminderOption." followed by the value name.
[[nodiscard]] QString memoReminderOptionText(MemoReminderOption option);

// The reminder time of an option for the calendar day of dueOn, as a local time: 07:00 on the day,
// 21:00 on the day before, or custom unchanged.
[[nodiscard]] OptionalDateTime memoReminderDateForOption(MemoReminderOption option, const DateTime& dueOn,
                                                         const OptionalDateTime& custom = std::nullopt);

// The option a stored reminder corresponds to. The fixed options are local times, so a reminder held
// in UTC reads as custom unless it is converted to local time first.
[[nodiscard]] MemoReminderOption inferMemoReminderOption(const DateTime& dueOn, const OptionalDateTime& remindAt);

}  // namespace orsel
