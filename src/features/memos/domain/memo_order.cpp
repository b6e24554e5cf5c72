/*
 * Sorts memos for display and works out the sortOrder that puts a memo at a chosen place.
 * memoSortOrderBetween looks for a value between two neighbours; when it finds none,
 * renumberMemoOrders can space the whole list out afresh.
 */
#include "features/memos/domain/memo_order.h"

#include <algorithm>
#include <cmath>

namespace orsel {

namespace {

// Ascending total order of doubles: all NaNs equal and above +infinity, -0.0 below 0.0.
std::strong_ordering compareTotal(double a, double b)
{
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
    if (aNan || bNan)
        return aNan <=> bNan;
    if (a < b)
        return std::strong_ordering::less;
    if (a > b)
        return std::strong_ordering::greater;
    // Only equal values get here, so just the sign of zero can differ; the swapped operands put
    // -0.0 first.
    return std::signbit(b) <=> std::signbit(a);
}

}  // namespace

std::strong_ordering compareMemoDisplayOrder(const Memo& a, const Memo& b)
{
    // Operands are swapped here and below to sort descending.
    if (const auto order = compareTotal(b.sortOrder(), a.sortOrder()); order != 0)
        return order;
    if (const auto created = b.createdAt().compareInstant(a.createdAt()); created != 0)
        return created;
    return QString::compare(b.id(), a.id(), Qt::CaseSensitive) <=> 0;
}

QList<MemoPtr> sortedForDisplay(QList<MemoPtr> memos)
{
    std::stable_sort(memos.begin(), memos.end(),
                     [](const MemoPtr& a, const MemoPtr& b) { return compareMemoDisplayOrder(*a, *b) < 0; });
    return memos;
}

std::optional<double> memoSortOrderBetween(std::optional<double> before, std::optional<double> after)
{
    if (!before && !after)
        return 0.0;
    if (!before)
        return *after + kMemoSortSpacing;
    if (!after)
        return *before - kMemoSortSpacing;
    // Written as a negation so that a NaN on either side also gives none.
    if (!(*before > *after))
        return std::nullopt;
    // 2048 and 1024 give 1536; between adjacent doubles the midpoint rounds to one of them and is
    // refused.
    const double midpoint = *after + (*before - *after) / 2;
    // Strictly between also rules out an overflowing difference, whose midpoint is infinite.
    if (midpoint > *after && midpoint < *before)
        return midpoint;
    return std::nullopt;
}

QList<MemoOrderAssignment> renumberMemoOrders(const MemoRenumbering& request)
{
    QStringList ids = request.openMemoIdsInDisplayOrder;
    // Taken out first, so that the position is counted in the list without the moved memo.
    ids.removeAll(request.movedMemoId);
    qsizetype position = 0;
    if (request.beforeMemoId) {
        const qsizetype before = ids.indexOf(*request.beforeMemoId);
        if (before >= 0)
            position = before + 1;
    }
    ids.insert(position, request.movedMemoId);

    QList<MemoOrderAssignment> result;
    result.reserve(ids.size());
    const auto count = static_cast<double>(ids.size());
    // Moving c directly below a in a, b, c gives a 3072, c 2048 and b 1024.
    for (qsizetype i = 0; i < ids.size(); ++i)
        result.append({ids.at(i), (count - static_cast<double>(i)) * kMemoSortSpacing});
    return result;
}

}  // namespace orsel
