/*
 * Changes the checklist, which is kept as one JSON list in the memo's row. Each operation reads
 * the row inside its transaction, changes the decoded list, writes it back whole and queues a
 * command. Add, edit and delete go through writeItemChange, which also records activity and the
 * user's receipt; toggling calls recordChange directly, because it decides there whether the memo
 * as a whole is done. The list is either empty or starts with a headline item whose id is the
 * memo's own id, and several checks here depend on that id.
 */
#include "features/memos/data/drift_memo_local_data_source.h"

#include "core/util/uuid.h"
#include "features/memos/data/memo_command_payloads.h"
#include "features/memos/data/memo_json_columns.h"

#include <algorithm>

namespace orsel {

namespace {

// A missing key and a JSON null both count as no time; toggling an item back to open writes null.
bool hasTime(const Json& item, const char* key)
{
    const auto it = item.find(key);
    return it != item.end() && !it->is_null();
}

// Returns end() when no item has the id. The iterator points into the caller's list, so the caller
// can change or erase the item through it.
JsonObjects::iterator findItem(JsonObjects& items, const QString& itemId)
{
    return std::find_if(items.begin(), items.end(),
                        [&](const Json& item) { return jsonString(item, "id") == std::optional(itemId); });
}

// The checklist item the user may edit or delete: an own item of an open memo, never the headline.
JsonObjects::iterator ownEditableItem(const LocalMemo& row, JsonObjects& items, const QString& itemId,
                                      const QString& userId)
{
    // The headline is refused because it mirrors the memo's text, which updateMemo changes in both
    // places.
    if (row.doneAt || itemId == row.id)
        return items.end();
    // An unknown item and another user's item both give end(), which the callers take as nothing
    // to do.
    const auto item = findItem(items, itemId);
    if (item == items.end() || jsonString(*item, "author_id") != std::optional(userId))
        return items.end();
    return item;
}

// Tells whether the checklist completes its memo. A headline with two items, one of them done,
// gives false; both done gives true.
bool allChecklistItemsDone(const JsonObjects& items, const QString& memoId)
{
    bool any = false;
    for (const Json& item : items) {
        // The headline is no task of its own, so its done state must not hold back or cause
        // completion.
        if (jsonString(item, "id") == std::optional(memoId))
            continue;
        if (!hasTime(item, "done_at"))
            return false;
        any = true;
    }
    // Stays false when there is nothing but the headline, so an empty checklist does not count as
    // finished.
    return any;
}

}  // namespace

// Builds the shared part of an item change: new list, activity and receipt. The executor is the
// caller's transaction, so the list it read and the one written here belong together.
QCoro::Task<> DriftMemoLocalDataSource::writeItemChange(DatabaseExecutor& executor, ItemChange change)
{
    LocalMemosCompanion update{.itemsJson = encodeJsonObjects(change.items),
                               .activityAt = change.at,
                               .activityBy = change.userId,
                               .activityId = change.itemId};
    // Without this flag the completion columns are not assigned at all, so a mere text edit has no
    // say in them.
    if (change.reopens) {
        update.doneAt = std::nullopt;
        update.doneBy = std::nullopt;
    }
    LocalChange local{.memoId = change.memoId,
                      .spaceId = change.spaceId,
                      .at = change.at,
                      .row = std::move(update),
                      .seenBy = change.userId,
                      .commandType = change.commandType,
                      .payload = std::move(change.payload)};
    co_await recordChange(executor, std::move(local));
}

QCoro::Task<> DriftMemoLocalDataSource::addMemoItem(LocalItemAddition addition)
{
    // Shared by the new item, the activity and the command, so the backend hears of the item under
    // its local id.
    const QString itemId = newUuidV4();
    co_await m_database.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        const LocalMemo row = co_await requireMemo(tx, addition.memoId);
        JsonObjects items = decodeJsonObjects(row.itemsJson);
        // The first item turns a plain memo into a checklist, so the headline is added before it.
        // Adding "Milk" to a memo "Shopping" without items gives the list Shopping, Milk.
        if (items.empty())
            items.push_back(memoItemObject(
                {.id = row.id, .content = row.content, .authorId = row.authorId, .createdAt = row.createdAt.toUtc()}));
        items.push_back(memoItemObject(
            {.id = itemId, .content = addition.content, .authorId = addition.userId, .createdAt = addition.createdAt}));

        ItemChange change{.memoId = addition.memoId,
                          .spaceId = addition.spaceId,
                          .userId = addition.userId,
                          .at = addition.createdAt,
                          .itemId = itemId,
                          .items = std::move(items),
                          .reopens = true,
                          .commandType = memo_command::kAddItem,
                          .payload = addItemPayload({itemId, addition.content, addition.createdAt})};
        co_await writeItemChange(tx, std::move(change));
    });
}

QCoro::Task<> DriftMemoLocalDataSource::updateMemoItem(LocalItemEdit edit)
{
    // Blank text ends the edit before a transaction is opened; otherwise the trimmed text goes to
    // both the row and the command.
    const QString content = edit.content.trimmed();
    if (content.isEmpty())
        co_return;
    co_await m_database.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        const LocalMemo row = co_await requireMemo(tx, edit.memoId);
        JsonObjects items = decodeJsonObjects(row.itemsJson);
        const auto item = ownEditableItem(row, items, edit.itemId, edit.userId);
        // Leaves the transaction with nothing written and no command queued.
        if (item == items.end())
            co_return;
        (*item)["content"] = jsonText(content);

        ItemChange change{.memoId = edit.memoId,
                          .spaceId = edit.spaceId,
                          .userId = edit.userId,
                          .at = edit.updatedAt,
                          .itemId = edit.itemId,
                          .items = std::move(items),
                          .commandType = memo_command::kUpdateItem,
                          .payload = updateItemPayload({edit.itemId, content, edit.updatedAt})};
        co_await writeItemChange(tx, std::move(change));
    });
}

// Flips one item and lets the memo's completion follow. There is no author check, so a user can
// also tick items that others added.
QCoro::Task<> DriftMemoLocalDataSource::toggleMemoItem(LocalItemToggle toggle)
{
    co_await m_database.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        const LocalMemo row = co_await requireMemo(tx, toggle.memoId);
        JsonObjects items = decodeJsonObjects(row.itemsJson);
        const auto item = findItem(items, toggle.itemId);
        if (item == items.end())
            co_return;
        // Read before done_at is overwritten, since both fields below and the command's payload
        // depend on it.
        const bool nowDone = !hasTime(*item, "done_at");
        (*item)["done_at"] = nowDone ? jsonText(memoTimeText(toggle.changedAt)) : Json(nullptr);
        (*item)["done_by"] = nowDone ? jsonText(toggle.userId) : Json(nullptr);
        // Must follow the flip to see the new state. With A done and B open, toggling B completes
        // the memo; toggling A afterwards makes this false again.
        const bool allDone = allChecklistItemsDone(items, row.id);

        LocalMemosCompanion update{.itemsJson = encodeJsonObjects(items)};
        if (allDone) {
            update.doneAt = toggle.changedAt;
            update.doneBy = toggle.userId;
            // Completion touches the reminder too, but the other branch assigns only the
            // completion columns, so reopening does not bring a reminder back.
            update.remindAt = std::nullopt;
        } else {
            update.doneAt = std::nullopt;
            update.doneBy = std::nullopt;
        }
        LocalChange change{.memoId = toggle.memoId,
                           .spaceId = toggle.spaceId,
                           .at = toggle.changedAt,
                           .row = std::move(update),
                           .commandType = memo_command::kToggleItem,
                           .payload = toggleItemPayload(toggle.itemId, nowDone, toggle.changedAt)};
        // Queued ahead of the completion below, so the toggle gets the lower number although both
        // carry the same time.
        co_await recordChange(tx, std::move(change));
        if (allDone) {
            // The row already holds the completion; only the backend still needs to hear of it.
            LocalChange done{.memoId = toggle.memoId,
                             .spaceId = toggle.spaceId,
                             .at = toggle.changedAt,
                             .commandType = memo_command::kDone,
                             .payload = donePayload(toggle.changedAt)};
            co_await recordChange(tx, std::move(done));
        }
    });
}

QCoro::Task<> DriftMemoLocalDataSource::deleteMemoItem(LocalItemDeletion deletion)
{
    co_await m_database.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        const LocalMemo row = co_await requireMemo(tx, deletion.memoId);
        JsonObjects items = decodeJsonObjects(row.itemsJson);
        const auto item = ownEditableItem(row, items, deletion.itemId, deletion.userId);
        if (item == items.end())
            co_return;
        // Ends the use of the iterator; the checks below look at the shortened list.
        items.erase(item);
        // A headline left alone is dropped, so the memo is plain again: Shopping, Milk without
        // Milk becomes an empty list. The next addMemoItem builds the headline anew from the
        // memo's current text.
        if (items.size() == 1 && jsonString(items.front(), "id") == std::optional(row.id))
            items.clear();

        ItemChange change{.memoId = deletion.memoId,
                          .spaceId = deletion.spaceId,
                          .userId = deletion.userId,
                          .at = deletion.deletedAt,
                          .itemId = deletion.itemId,
                          .items = std::move(items),
                          .reopens = true,
                          .commandType = memo_command::kDeleteItem,
                          .payload = deleteItemPayload(deletion.itemId, deletion.deletedAt)};
        co_await writeItemChange(tx, std::move(change));
    });
}

}  // namespace orsel
