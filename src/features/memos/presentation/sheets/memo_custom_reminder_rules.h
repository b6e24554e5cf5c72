#pragma once

#include "core/time/date_time.h"

namespace orsel {

// The choices of the custom reminder sheet for a fixed day (local midnight); now is read at each test.
struct CustomReminderRules {
    DateTime day;

    // Some minute of the hour is still ahead.
    [[nodiscard]] bool isHourEnabled(int hour, const DateTime& now) const;
    [[nodiscard]] bool isMinuteEnabled(int hour, int minute, const DateTime& now) const;
    // The day at hour:minute with no seconds.
    [[nodiscard]] DateTime timeAt(int hour, int minute) const;
    // Only times after now can be confirmed.
    [[nodiscard]] bool canConfirm(int hour, int minute, const DateTime& now) const;
};

}  // namespace orsel
