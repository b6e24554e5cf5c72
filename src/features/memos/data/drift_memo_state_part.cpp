/*
 * Records four user actions on a memo (seen, done, reopened, deleted) as local changes. Each
 * method opens one transaction, fills a LocalChange with the columns to store, a command type and
 * its payload, and passes it to recordChange in that same transaction. Seen and done are built
 * from the mark alone. Reopening and deleting first read the stored row, because its checklist or
 * photo list decides what goes into the change.
 */
#include "features/memos/data/drift_memo_local_data_source.h"

#include "features/memos/data/memo_command_payloads.h"
#include "features/memos/data/memo_json_columns.h"

namespace orsel {

namespace {

// The ticked-off checklist item with the latest tick-off time; the earliest of equal times wins.
JsonObjects::iterator latestDoneChecklistItem(JsonObjects& items, const QString& memoId)
{
    // The end iterator stands for "nothing picked". The result points into the caller's list, so
    // the caller can edit the item in place but must not add or remove items before using it.
    auto picked = items.end();
    OptionalDateTime pickedAt;
    for (auto item = items.begin(); item != items.end(); ++item) {
        const std::optional<QString> id = jsonString(*item, "id");
        // An item carrying the memo's own id is passed over like one without an id, so it never
        // turns a reopening into an item toggle.
        if (!id || *id == memoId)
            continue;
        const std::optional<QString> text = jsonString(*item, "done_at");
        const OptionalDateTime doneAt = text ? DateTime::parse(*text) : std::nullopt;
        if (!doneAt)
            continue;
        // Strictly later only: with tick-offs at 09:00, 12:00 and 12:00 the second item stays
        // picked, since the third is not after it.
        if (!pickedAt || doneAt->isAfter(*pickedAt)) {
            picked = item;
            pickedAt = doneAt;
        }
    }
    return picked;
}

}  // namespace

QCoro::Task<> DriftMemoLocalDataSource::markSeen(LocalSeenMark mark)
{
    // The body captures by reference. That holds because this coroutine's frame keeps mark alive
    // until the awaited transaction has ended.
    co_await m_database.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        LocalChange change{.memoId = mark.memoId,
                           .spaceId = mark.spaceId,
                           .at = mark.seenAt,
                           .row = LocalMemosCompanion{},
                           .seenBy = mark.userId,
                           .commandType = memo_command::kSeen,
                           .payload = seenPayload(mark.seenAt)};
        co_await recordChange(tx, std::move(change));
    });
}

QCoro::Task<> DriftMemoLocalDataSource::markDone(LocalDoneMark mark)
{
    co_await m_database.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        // The same user is passed as doneBy and as seenBy, so marking a memo done carries a seen
        // mark with it.
        LocalChange change{
            .memoId = mark.memoId,
            .spaceId = mark.spaceId,
            .at = mark.doneAt,
            .row = LocalMemosCompanion{.remindAt = std::nullopt, .doneAt = mark.doneAt, .doneBy = mark.userId},
            .seenBy = mark.userId,
            .commandType = memo_command::kDone,
            .payload = donePayload(mark.doneAt)};
        co_await recordChange(tx, std::move(change));
    });
}

QCoro::Task<> DriftMemoLocalDataSource::reopenMemo(LocalReopening reopening)
{
    co_await m_database.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        // Read inside the transaction, so that the checklist edited below is the one that the
        // change replaces.
        const LocalMemo row = co_await requireMemo(tx, reopening.memoId);
        JsonObjects items = decodeJsonObjects(row.itemsJson);
        const auto picked = latestDoneChecklistItem(items, row.id);

        LocalMemosCompanion update{.doneAt = std::nullopt, .doneBy = std::nullopt};
        std::optional<QString> pickedId;
        if (picked != items.end()) {
            // Set exactly when an item was picked, as the search skips items without an id; the
            // command type and the payload below both depend on it.
            pickedId = jsonString(*picked, "id");
            (*picked)["done_at"] = nullptr;
            (*picked)["done_by"] = nullptr;
            // The checklist is stored as one text, so changing a single item means encoding the
            // whole list again. Without a picked item the column is left out of the update.
            update.itemsJson = encodeJsonObjects(items);
        }
        // One reopening gives one command. With item A ticked at 09:00 and B at 12:00, only B is
        // unticked and the command toggles B to false; A keeps its tick. With no ticked item the
        // command reopens the memo itself.
        LocalChange change{.memoId = reopening.memoId,
                           .spaceId = reopening.spaceId,
                           .at = reopening.reopenedAt,
                           .row = std::move(update),
                           .commandType = pickedId ? memo_command::kToggleItem : memo_command::kReopen,
                           .payload =
                               pickedId ? toggleItemPayload(*pickedId, false, reopening.reopenedAt) : reopenPayload()};
        co_await recordChange(tx, std::move(change));
    });
}

QCoro::Task<> DriftMemoLocalDataSource::deleteMemo(LocalMemoDeletion deletion)
{
    co_await m_database.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        // A memo without a stored row is still recorded as deleted, with an empty photo list in
        // its payload.
        const std::optional<LocalMemo> row = co_await findMemo(tx, deletion.memoId);
        const JsonObjects photos = row ? decodeJsonObjects(row->attachmentsJson) : JsonObjects{};
        LocalChange change{.memoId = deletion.memoId,
                           .spaceId = deletion.spaceId,
                           .at = deletion.deletedAt,
                           .row = LocalMemosCompanion{.deletedAt = deletion.deletedAt},
                           .commandType = memo_command::kDelete,
                           .payload = deletePayload(deletion.deletedAt, toJsonArray(photos))};
        co_await recordChange(tx, std::move(change));
    });
}

}  // namespace orsel
