/*
 * Builds a local time on the fixed day from an hour and minute, and allows it only if it is
 * strictly after now.
 */
#include "features/memos/presentation/sheets/memo_custom_reminder_rules.h"

namespace orsel {

DateTime CustomReminderRules::timeAt(int hour, int minute) const
{
    const DateTime::Parts parts = day.parts();
    return DateTime::local(parts.year, parts.month, parts.day, hour, minute);
}

bool CustomReminderRules::isHourEnabled(int hour, const DateTime& now) const
{
    // The hour's last minute decides: at 14:30 hour 14 stays enabled, at 14:59 it does not.
    return timeAt(hour, 59).isAfter(now);
}

bool CustomReminderRules::isMinuteEnabled(int hour, int minute, const DateTime& now) const
{
    return timeAt(hour, minute).isAfter(now);
}

bool CustomReminderRules::canConfirm(int hour, int minute, const DateTime& now) const
{
    return timeAt(hour, minute).isAfter(now);
}

}  // namespace orsel
