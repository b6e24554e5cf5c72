#pragma once

#include "core/time/date_time.h"
#include "features/memos/domain/memo.h"

#include <QList>
#include <QMap>

namespace orsel {

// The open memos that have a due date, earliest due day first and, within one day, the newest
// first. Days are compared as calendar days, whatever zone the due date was kept in.
[[nodiscard]] QList<MemoPtr> datedOpenMemos(const QList<MemoPtr>& memos);

// Local midnight of each due day to the number of memos due then.
[[nodiscard]] QMap<DateTime, int> memoCountsByDueDay(const QList<MemoPtr>& dated);

// The memos due on the calendar day of day, in the order given.
[[nodiscard]] QList<MemoPtr> memosDueOn(const QList<MemoPtr>& dated, const DateTime& day);

// The memos of one due day, as the list view shows them.
struct MemoDueDay {
    DateTime day;  // local midnight
    QList<MemoPtr> memos;
};

// dated grouped by due day: the groups in the order of their first memo, each keeping the order
// given.
[[nodiscard]] QList<MemoDueDay> groupByDueDay(const QList<MemoPtr>& dated);

}  // namespace orsel
