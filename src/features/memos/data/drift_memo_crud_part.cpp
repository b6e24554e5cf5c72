/*
 * Creates and edits whole memos in the local database. Each operation turns its photos into JSON
 * entries, writes the memo row and queues the matching command through recordChange, all in one
 * transaction, so the row and its command commit together. createMemo inserts the row itself and
 * hands recordChange only the command, while updateMemo passes its new columns along to be written
 * there. An edit needs the photos already in the row to work out which stored ones it drops, which
 * is why editedPhotos runs inside the transaction.
 */
#include "features/memos/data/drift_memo_local_data_source.h"

#include "core/util/uuid.h"
#include "features/memos/data/memo_command_payloads.h"
#include "features/memos/data/memo_json_columns.h"
#include "features/memos/data/memo_photo_entry.h"
#include "features/memos/domain/memo_order.h"

#include <QSet>

namespace orsel {

namespace {

// The photos of one edit in three forms: the entries the row keeps, the entries the command sends,
// and the storage paths the edit drops.
struct EditedPhotos {
    JsonObjects rowPhotos;
    Json payloadPhotos = Json::array();
    Json removedPaths = Json::array();
};

// Retained photos come first and added ones after them, in the row and in the payload alike. With
// old photos stored at a and b, a retained and one draft added, the row gets a and the draft, and
// removedPaths gets b.
EditedPhotos editedPhotos(const LocalMemoEdit& edit, const JsonObjects& oldPhotos)
{
    EditedPhotos result;
    for (const MemoAttachment& attachment : edit.retainedAttachments)
        result.rowPhotos.push_back(memoPhotoEntry(attachment));
    // Lets updatedMemoPhotoEntry tell the photos added by this edit from the retained ones.
    QSet<QString> addedPaths;
    for (const MemoAttachmentDraft& draft : edit.addedAttachments) {
        result.rowPhotos.push_back(memoPhotoEntry(newMemoPhoto(draft, {edit.spaceId, edit.memoId})));
        addedPaths.insert(draft.localPath);
    }

    // Has to be complete before the old photos are compared below, or a retained photo would be
    // listed as removed.
    QSet<QString> keptStoragePaths;
    for (const Json& photo : result.rowPhotos) {
        result.payloadPhotos.push_back(updatedMemoPhotoEntry(photo, addedPaths));
        if (const std::optional<QString> storagePath = photoStoragePath(photo))
            keptStoragePaths.insert(*storagePath);
    }
    for (const Json& photo : oldPhotos) {
        const std::optional<QString> storagePath = photoStoragePath(photo);
        // An old photo without a storage path adds nothing to the removed paths, even when the
        // edit drops it.
        if (storagePath && !storagePath->isEmpty() && !keptStoragePaths.contains(*storagePath))
            result.removedPaths.push_back(jsonText(*storagePath));
    }
    return result;
}

}  // namespace

QCoro::Task<> DriftMemoLocalDataSource::createMemo(LocalMemoCreation creation)
{
    // Made before the photos because their entries are built from it; the row, its activity and
    // the command then use the same id.
    const QString memoId = newUuidV4();
    Json photos = Json::array();
    for (const MemoAttachmentDraft& draft : creation.attachments)
        photos.push_back(createdMemoPhotoEntry(newMemoPhoto(draft, {creation.spaceId, memoId})));

    co_await m_database.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        // The order is descending, so a limit of one row yields the highest sort order among the
        // open memos.
        const std::vector<LocalMemo> top = co_await kMemos.select(tx, openMemosOf(creation.spaceId), displayOrder(), 1);
        // Puts the new memo on top: with a spacing of s and a top memo at 3s it gets 4s, and in a
        // space without open memos it gets s.
        const double sortOrder = top.empty() ? kMemoSortSpacing : top.front().sortOrder + kMemoSortSpacing;
        LocalMemosCompanion row{.id = memoId,
                                .spaceId = creation.spaceId,
                                .authorId = creation.authorId,
                                .content = creation.content,
                                .createdAt = creation.createdAt,
                                .dueOn = creation.dueOn,
                                .remindAt = creation.remindAt,
                                .attachmentsJson = toJsonText(photos),
                                .sortOrder = sortOrder,
                                .activityAt = creation.createdAt,
                                .activityBy = creation.authorId,
                                .activityId = memoId,
                                .syncState = kPending};
        co_await kMemos.insert(tx, std::move(row));
        // No row is set since the insert above wrote it, including the pending state that
        // recordChange marks only on rows it writes itself.
        LocalChange change{.memoId = memoId,
                           .spaceId = creation.spaceId,
                           .at = creation.createdAt,
                           .commandType = memo_command::kCreate,
                           .payload = createPayload({.content = creation.content,
                                                     .createdAt = creation.createdAt,
                                                     .dueOn = creation.dueOn,
                                                     .remindAt = creation.remindAt,
                                                     .attachments = photos})};
        co_await recordChange(tx, std::move(change));
    });
}

QCoro::Task<> DriftMemoLocalDataSource::updateMemo(LocalMemoEdit edit)
{
    // The row is read inside the transaction, so a merge or another change that lands between a
    // read and this write can never be overwritten with stale items or photos.
    co_await m_database.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        // A missing memo does not throw here, unlike in the item operations: items and old photos
        // then start empty, so no removed paths are reported.
        const std::optional<LocalMemo> row = co_await findMemo(tx, edit.memoId);
        JsonObjects items = row ? decodeJsonObjects(row->itemsJson) : JsonObjects{};
        const JsonObjects oldPhotos = row ? decodeJsonObjects(row->attachmentsJson) : JsonObjects{};
        const EditedPhotos photos = editedPhotos(edit, oldPhotos);
        // The first item is the headline, which repeats the memo's text, so both must change
        // together. A memo without items keeps an empty list.
        if (!items.empty())
            items.front()["content"] = jsonText(edit.content);

        LocalMemosCompanion update{.content = edit.content,
                                   .dueOn = edit.dueOn,
                                   .remindAt = edit.remindAt,
                                   .itemsJson = encodeJsonObjects(items),
                                   .attachmentsJson = encodeJsonObjects(photos.rowPhotos),
                                   .activityAt = std::optional(edit.updatedAt),
                                   .activityBy = row ? std::optional(row->authorId) : std::nullopt,
                                   .activityId = std::optional(edit.memoId)};
        // The row stores rowPhotos while the command carries payloadPhotos and the removed paths.
        // seenBy stays unset, so an edit moves no receipt.
        LocalChange change{.memoId = edit.memoId,
                           .spaceId = edit.spaceId,
                           .at = edit.updatedAt,
                           .row = std::move(update),
                           .commandType = memo_command::kUpdate,
                           .payload = updatePayload({.content = edit.content,
                                                     .dueOn = edit.dueOn,
                                                     .remindAt = edit.remindAt,
                                                     .contentUpdatedAt = edit.updatedAt,
                                                     .attachments = photos.payloadPhotos,
                                                     .removedAttachmentPaths = photos.removedPaths})};
        co_await recordChange(tx, std::move(change));
    });
}

}  // namespace orsel
