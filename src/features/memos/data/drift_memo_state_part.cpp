#include "features/memos/data/drift_memo_local_data_source.h"

#include "features/memos/data/memo_command_payloads.h"
#include "features/memos/data/memo_json_columns.h"

namespace orsel {

namespace {

// The ticked-off checklist item with the latest tick-off time; the earliest of equal times wins.
JsonObjects::iterator latestDoneChecklistItem(JsonObjects& items, const QString& memoId)
{
    auto picked = items.end();
    OptionalDateTime pickedAt;
    for (auto item = items.begin(); item != items.end(); ++item) {
        const std::optional<QString> id = jsonString(*item, "id");
        if (!id || *id == memoId)
            continue;
        const std::optional<QString> text = jsonString(*item, "done_at");
        const OptionalDateTime doneAt = text ? DateTime::parse(*text) : std::nullopt;
        if (!doneAt)
            continue;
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
    co_await m_database.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        ReceiptWrite receipt{mark.memoId, mark.spaceId, mark.userId, mark.seenAt};
        co_await writeReceipt(tx, std::move(receipt));
        LocalMemosCompanion update{.syncState = kPending};
        co_await updateMemoRow(tx, mark.memoId, std::move(update));
        OutboxEntry entry{.commandType = memo_command::kSeen,
                          .createdAt = mark.seenAt,
                          .memoId = mark.memoId,
                          .payload = seenPayload(mark.seenAt),
                          .spaceId = mark.spaceId};
        co_await enqueue(tx, std::move(entry));
    });
}

QCoro::Task<> DriftMemoLocalDataSource::markDone(LocalDoneMark mark)
{
    co_await m_database.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        ReceiptWrite receipt{mark.memoId, mark.spaceId, mark.userId, mark.doneAt};
        co_await writeReceipt(tx, std::move(receipt));
        LocalMemosCompanion update{
            .remindAt = std::nullopt, .doneAt = mark.doneAt, .doneBy = mark.userId, .syncState = kPending};
        co_await updateMemoRow(tx, mark.memoId, std::move(update));
        OutboxEntry entry{.commandType = memo_command::kDone,
                          .createdAt = mark.doneAt,
                          .memoId = mark.memoId,
                          .payload = donePayload(mark.doneAt),
                          .spaceId = mark.spaceId};
        co_await enqueue(tx, std::move(entry));
    });
}

QCoro::Task<> DriftMemoLocalDataSource::reopenMemo(LocalReopening reopening)
{
    co_await m_database.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        const LocalMemo row = co_await requireMemo(tx, reopening.memoId);
        JsonObjects items = decodeJsonObjects(row.itemsJson);
        const auto picked = latestDoneChecklistItem(items, row.id);

        LocalMemosCompanion update{.doneAt = std::nullopt, .doneBy = std::nullopt, .syncState = kPending};
        std::optional<QString> pickedId;
        if (picked != items.end()) {
            pickedId = jsonString(*picked, "id");
            (*picked)["done_at"] = nullptr;
            (*picked)["done_by"] = nullptr;
            update.itemsJson = encodeJsonObjects(items);
        }
        co_await updateMemoRow(tx, reopening.memoId, std::move(update));
        OutboxEntry entry{.commandType = pickedId ? memo_command::kToggleItem : memo_command::kReopen,
                          .createdAt = reopening.reopenedAt,
                          .memoId = reopening.memoId,
                          .payload =
                              pickedId ? toggleItemPayload(*pickedId, false, reopening.reopenedAt) : reopenPayload(),
                          .spaceId = reopening.spaceId};
        co_await enqueue(tx, std::move(entry));
    });
}

QCoro::Task<> DriftMemoLocalDataSource::deleteMemo(LocalMemoDeletion deletion)
{
    co_await m_database.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        const std::optional<LocalMemo> row = co_await findMemo(tx, deletion.memoId);
        const JsonObjects photos = row ? decodeJsonObjects(row->attachmentsJson) : JsonObjects{};
        LocalMemosCompanion update{.deletedAt = deletion.deletedAt, .syncState = kPending};
        co_await updateMemoRow(tx, deletion.memoId, std::move(update));
        OutboxEntry entry{.commandType = memo_command::kDelete,
                          .createdAt = deletion.deletedAt,
                          .memoId = deletion.memoId,
                          .payload = deletePayload(deletion.deletedAt, toJsonArray(photos)),
                          .spaceId = deletion.spaceId};
        co_await enqueue(tx, std::move(entry));
    });
}

}  // namespace orsel
