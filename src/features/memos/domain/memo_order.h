#pragma once

#include "features/memos/domain/memo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <compare>
#include <optional>

namespace orsel {

// Distance between neighbouring memos after a renumbering, and above the top memo for a new one.
inline constexpr double kMemoSortSpacing = 1024.0;

// Display order: sortOrder descending (total order: NaN above everything, 0.0 above -0.0), then
// createdAt descending by instant, then id descending by UTF-16 code units. Less means shown first.
[[nodiscard]] std::strong_ordering compareMemoDisplayOrder(const Memo& a, const Memo& b);

// A copy of memos in display order.
[[nodiscard]] QList<MemoPtr> sortedForDisplay(QList<MemoPtr> memos);

// The order of a memo placed between the one shown above it (before) and the one shown below it
// (after); none when there is no room and the open memos of the space must be renumbered.
[[nodiscard]] std::optional<double> memoSortOrderBetween(std::optional<double> before, std::optional<double> after);

struct MemoOrderAssignment {
    QString memoId;
    double sortOrder = 0.0;
};

struct MemoRenumbering {
    // The open memos of the space in display order.
    QStringList openMemoIdsInDisplayOrder;
    QString movedMemoId;
    // The memo shown directly above the moved one; at the top when none or not among the open memos.
    std::optional<QString> beforeMemoId;
};

// New orders for every open memo, in their new display order: the moved memo sits directly after
// beforeMemoId and position i of n gets (n - i) * spacing.
[[nodiscard]] QList<MemoOrderAssignment> renumberMemoOrders(const MemoRenumbering& request);

}  // namespace orsel
