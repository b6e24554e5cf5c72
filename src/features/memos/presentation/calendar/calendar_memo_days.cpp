/*
 * Selects, sorts, counts and groups memos by the calendar day they are due. datedOpenMemos makes
 * the list the other functions expect: they dereference dueOn without a test, so each memo passed
 * to them must have a due date.
 */
#include "features/memos/presentation/calendar/calendar_memo_days.h"

#include "core/calendar/date_utils.h"

#include <algorithm>

namespace orsel {

namespace {

DateTime dueDayOf(const Memo& memo)
{
    return dateOnly(*memo.dueOn());
}

}  // namespace

QList<MemoPtr> datedOpenMemos(const QList<MemoPtr>& memos)
{
    QList<MemoPtr> dated;
    for (const MemoPtr& memo : memos) {
        if (!memo->doneAt() && memo->dueOn())
            dated.append(memo);
    }
    // Being stable, the sort keeps the given order for memos with the same day and creation time.
    std::stable_sort(dated.begin(), dated.end(), [](const MemoPtr& a, const MemoPtr& b) {
        const DateTime dayA = dueDayOf(*a);
        const DateTime dayB = dueDayOf(*b);
        if (dayA != dayB)
            return dayA < dayB;
        return b->createdAt() < a->createdAt();
    });
    return dated;
}

QMap<DateTime, int> memoCountsByDueDay(const QList<MemoPtr>& dated)
{
    QMap<DateTime, int> counts;
    // A new day starts at 0 and becomes 1; days without memos get no entry.
    for (const MemoPtr& memo : dated)
        ++counts[dueDayOf(*memo)];
    return counts;
}

QList<MemoPtr> memosDueOn(const QList<MemoPtr>& dated, const DateTime& day)
{
    QList<MemoPtr> onDay;
    for (const MemoPtr& memo : dated) {
        if (isSameDate(*memo->dueOn(), day))
            onDay.append(memo);
    }
    return onDay;
}

QList<MemoDueDay> groupByDueDay(const QList<MemoPtr>& dated)
{
    QList<MemoDueDay> groups;
    for (const MemoPtr& memo : dated) {
        const DateTime day = dueDayOf(*memo);
        // All groups are searched, so memos due on days 3, 5, 3 still form two groups.
        auto found =
            std::find_if(groups.begin(), groups.end(), [&](const MemoDueDay& group) { return group.day == day; });
        if (found == groups.end())
            groups.append(MemoDueDay{day, {memo}});
        else
            found->memos.append(memo);
    }
    return groups;
}

}  // namespace orsel
