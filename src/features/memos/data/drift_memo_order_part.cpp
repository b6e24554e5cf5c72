/*
 * Moves an open memo to a new place in the display order. It first looks for a sort order between
 * the two neighbours, which changes a single row, and renumbers the open memos when there is none.
 * Either way one command is queued in the same transaction.
 */
#include "features/memos/data/drift_memo_local_data_source.h"

#include "features/memos/data/memo_command_payloads.h"
#include "features/memos/domain/memo_order.h"

#include <QStringList>

#include <algorithm>

namespace orsel {

namespace {

// Gives no value both for an absent neighbour and for one that is no longer open, so a stale
// neighbour counts as none.
std::optional<double> sortOrderOf(const std::vector<LocalMemo>& rows, const std::optional<QString>& memoId)
{
    if (!memoId)
        return std::nullopt;
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const LocalMemo& memo) { return memo.id == *memoId; });
    if (row == rows.end())
        return std::nullopt;
    return row->sortOrder;
}

}  // namespace

QCoro::Task<> DriftMemoLocalDataSource::reorderMemo(LocalMemoMove move)
{
    co_await m_database.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        const std::vector<LocalMemo> open = co_await kMemos.select(tx, openMemosOf(move.spaceId), displayOrder());
        // A memo completed or deleted in the meantime is not moved, and no command is queued.
        if (std::none_of(open.begin(), open.end(), [&](const LocalMemo& memo) { return memo.id == move.memoId; }))
            co_return;

        // The memo above goes first and has the higher order, as the display is descending: 3
        // above and 1 below call for a value between them.
        const std::optional<double> between =
            memoSortOrderBetween(sortOrderOf(open, move.beforeMemoId), sortOrderOf(open, move.afterMemoId));
        if (between) {
            LocalMemosCompanion update{.sortOrder = *between, .syncState = kPending};
            co_await updateMemoRow(tx, move.memoId, std::move(update));
        } else {
            // The ids still show the old order; the moved memo and its upper neighbour are passed
            // separately to place it.
            QStringList ids;
            ids.reserve(static_cast<qsizetype>(open.size()));
            for (const LocalMemo& memo : open)
                ids.append(memo.id);
            const QList<MemoOrderAssignment> orders = renumberMemoOrders(
                {.openMemoIdsInDisplayOrder = ids, .movedMemoId = move.memoId, .beforeMemoId = move.beforeMemoId});
            // Renumbered neighbours keep their sync state; only the moved memo has a change to send.
            for (const MemoOrderAssignment& order : orders) {
                LocalMemosCompanion update{.sortOrder = order.sortOrder};
                if (order.memoId == move.memoId)
                    update.syncState = kPending;
                co_await updateMemoRow(tx, order.memoId, std::move(update));
            }
        }
        // The command names the neighbours, not the local sort order, and has no row because the
        // branches above wrote it.
        LocalChange change{.memoId = move.memoId,
                           .spaceId = move.spaceId,
                           .at = move.reorderedAt,
                           .commandType = memo_command::kReorder,
                           .payload = reorderPayload({move.beforeMemoId, move.afterMemoId, move.reorderedAt})};
        co_await recordChange(tx, std::move(change));
    });
}

}  // namespace orsel
