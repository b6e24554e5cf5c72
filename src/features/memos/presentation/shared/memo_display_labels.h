#pragma once

#include "core/time/date_time.h"

#include <QString>

namespace orsel {

// The fixed Korean forms in which the memo screens write dates and times. now is the current
// local time, passed in so that a redraw and a test agree on it.

// "방금", "<m>분 전", "<h>시간 전" or "<d>일 전".
[[nodiscard]] QString relativeTimeLabel(const DateTime& time, const DateTime& now);
// "오늘까지", "내일까지" or "<M>월 <d>일까지".
[[nodiscard]] QString dueDateLabel(const DateTime& dueOn, const DateTime& now);
// "<M>월 <d>일" from the value's own fields.
[[nodiscard]] QString formatMemoDate(const DateTime& date);
// "오전 <h>:<mm>" or "오후 <h>:<mm>" in local time.
[[nodiscard]] QString formatReminderTime(const DateTime& time);
// "<Y>년 <M>월 <d>일 <W>요일" from the value's own fields.
[[nodiscard]] QString calendarDateLabel(const DateTime& date);
// "<M>월 <d>일 <W>요일", the text of the today line.
[[nodiscard]] QString todayLineLabel(const DateTime& date);
// "월" to "일" for weekday 1 (Monday) to 7 (Sunday).
[[nodiscard]] QString koreanWeekdayName(int weekday);

}  // namespace orsel
