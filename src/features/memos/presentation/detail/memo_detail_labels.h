#pragma once

#include "core/time/date_time.h"
#include "features/memos/domain/memo.h"

#include <QString>

namespace orsel {

// The texts of the detail page's header, each built against now, the current local time.

// "D-Day" for a due date today, "D-<n>" n calendar days ahead, "D+<n>" n days past. Counted in
// calendar days, so a day of 23 or 25 hours or a late-evening clock changes nothing.
[[nodiscard]] QString detailDdayLabel(const DateTime& dueOn, const DateTime& now);
// "<D-day> · <due label>".
[[nodiscard]] QString detailDueLine(const DateTime& dueOn, const DateTime& now);
// "<date label> <time label> 알림", with the reminder read in local time.
[[nodiscard]] QString detailReminderLine(const DateTime& remindAt);
// "<author> · <age>"; the author is "나" for the current user's own memo.
[[nodiscard]] QString detailAuthorLine(const Memo& memo, const QString& currentUserId, const DateTime& now);
// "<done>/<total>" of the checklist items.
[[nodiscard]] QString detailItemProgress(const Memo& memo);

}  // namespace orsel
