/*
 * Computes memo orders purely on lists of ids: merging a previewed order into the open memos,
 * moving one entry, and turning the difference between two orders into single moves.
 */
#include "features/memos/presentation/list/memo_reorder_plan.h"

#include <QSet>

namespace orsel {

// Ids missing from the preview come first; unknown and repeated preview ids are dropped. Open A B
// C D with preview C A X C gives B D C A.
QStringList applyPreviewOrder(const QStringList& openIds, const std::optional<QStringList>& preview)
{
    if (!preview)
        return openIds;
    const QSet<QString> previewed(preview->begin(), preview->end());
    const QSet<QString> open(openIds.begin(), openIds.end());
    QStringList result;
    for (const QString& id : openIds) {
        if (!previewed.contains(id))
            result.append(id);
    }
    QSet<QString> placed;
    for (const QString& id : *preview) {
        if (open.contains(id) && !placed.contains(id)) {
            placed.insert(id);
            result.append(id);
        }
    }
    return result;
}

// The target counts positions with the moved entry taken out: A B C D from 0 to 2 gives B C A D.
QStringList movePreviewEntry(const QStringList& visibleIds, int from, int to)
{
    if (from == to || from < 0 || from >= visibleIds.size())
        return visibleIds;
    QStringList result = visibleIds;
    const QString moved = result.takeAt(from);
    result.insert(std::clamp<qsizetype>(to, 0, result.size()), moved);
    return result;
}

// Each move assumes the earlier ones are applied. A B C to C A B needs one: C, with no before id
// and A after.
QList<MemoMove> planReorderMoves(const QStringList& currentIds, const QStringList& targetIds)
{
    QList<MemoMove> moves;
    QStringList working = currentIds;
    for (qsizetype i = 0; i < targetIds.size(); ++i) {
        const QString& memoId = targetIds.at(i);
        const qsizetype j = working.indexOf(memoId);
        if (j < 0 || j == i)
            continue;
        working.removeAt(j);
        working.insert(std::min(i, working.size()), memoId);
        MemoMove move{memoId, std::nullopt, std::nullopt};
        if (i > 0)
            move.beforeMemoId = working.at(i - 1);
        if (i + 1 < working.size())
            move.afterMemoId = working.at(i + 1);
        moves.append(move);
    }
    return moves;
}

}  // namespace orsel
