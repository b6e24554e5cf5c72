/*
 * Turns memo dates, author and checklist into the short texts of the detail page. The functions
 * keep no state, and those that depend on the present take now from the caller, so one value can
 * serve several labels.
 */
#include "features/memos/presentation/detail/memo_detail_labels.h"

#include "core/calendar/date_utils.h"
#include "features/memos/presentation/shared/memo_display_labels.h"

namespace orsel {

QString detailDdayLabel(const DateTime& dueOn, const DateTime& now)
{
    const int days = calendarDaysBetween(now, dueOn);
    if (days == 0)
        return QStringLiteral("D-Day");
    if (days > 0)
        return QStringLiteral("D-") + QString::number(days);
    // The count is negative once the day has passed and is negated for display: 3 days ahead gives
    // "D-3", 2 days past gives "D+2".
    return QStringLiteral("D+") + QString::number(-days);
}

QString detailDueLine(const DateTime& dueOn, const DateTime& now)
{
    return detailDdayLabel(dueOn, now) + QStringLiteral(" · ") + dueDateLabel(dueOn, now);
}

QString detailReminderLine(const DateTime& remindAt)
{
    // The date is taken in local time because the day can differ: 16:00 UTC is already the next
    // day at UTC+9.
    return calendarDateLabel(remindAt.toLocal()) + QLatin1Char(' ') + formatReminderTime(remindAt) +
           QStringLiteral(" 알림");
}

QString detailAuthorLine(const Memo& memo, const QString& currentUserId, const DateTime& now)
{
    const QString author = memo.authorId() == currentUserId ? QStringLiteral("나") : memo.authorName();
    return author + QStringLiteral(" · ") + relativeTimeLabel(memo.createdAt(), now);
}

QString detailItemProgress(const Memo& memo)
{
    const QList<MemoItem> items = memo.checklistItems();
    // Without items this gives "0/0"; two done out of five give "2/5".
    const auto done = std::count_if(items.cbegin(), items.cend(), [](const MemoItem& item) { return item.isDone(); });
    return QStringLiteral("%1/%2").arg(done).arg(items.size());
}

}  // namespace orsel
