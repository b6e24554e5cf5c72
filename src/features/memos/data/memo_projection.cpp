/*
 * Keeps a user's change visible in the memo list while the stored rows still show the old state.
 * Each fresh list is laid under the waiting projections, and those the rows have caught up with
 * are removed from the caller's hash.
 */
#include "features/memos/data/memo_projection.h"

#include <algorithm>

namespace orsel {

namespace {

qsizetype indexOfMemo(const QList<MemoPtr>& memos, const QString& memoId)
{
    const auto found = std::ranges::find_if(memos, [&](const MemoPtr& memo) { return memo->id() == memoId; });
    return found == memos.cend() ? -1 : std::distance(memos.cbegin(), found);
}

}  // namespace

bool OptimisticMemoMutation::isReflectedBy(const Memo& stored) const
{
    if (projected->isDone() != stored.isDone() || projected->sortOrder() != stored.sortOrder())
        return false;
    // The check runs one way: extra stored items do not matter, but a projected item missing from
    // the rows keeps the projection waiting.
    return std::ranges::all_of(projected->items(), [&](const MemoItem& item) {
        const auto match = std::ranges::find(stored.items(), item.id, &MemoItem::id);
        return match != stored.items().cend() && match->isDone() == item.isDone();
    });
}

QList<MemoPtr> applyOptimisticMutations(QList<MemoPtr> memos, OptimisticMemoMutations& mutations)
{
    for (auto entry = mutations.begin(); entry != mutations.end();) {
        const qsizetype index = indexOfMemo(memos, entry.key());
        if (index < 0) {
            ++entry;
        } else if (entry.value()->isReflectedBy(*memos.at(index))) {
            // erase already returns the next entry, so this branch must not advance again.
            entry = mutations.erase(entry);
        } else {
            memos[index] = entry.value()->projected;
            ++entry;
        }
    }
    return memos;
}

QList<MemoPtr> replaceMemo(QList<MemoPtr> memos, const MemoPtr& memo)
{
    const qsizetype index = indexOfMemo(memos, memo->id());
    if (index >= 0)
        memos[index] = memo;
    return memos;
}

}  // namespace orsel
