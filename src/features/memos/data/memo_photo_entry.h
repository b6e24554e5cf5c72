#pragma once

#include "core/json/json.h"
#include "features/memos/domain/memo_attachment.h"
#include "features/memos/domain/memo_attachment_draft.h"
#include "features/memos/domain/memo_attachment_storage_path.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace orsel {

// A photo as one JSON object: an entry of the "attachments_json" column and of the photo lists that
// the "create", "update" and "delete" commands carry. Every form of the entry is written and read here.

// The extension of a photo's storage object: the file name from its last "." on, lower case;
// ".jpg" when the name has none.
[[nodiscard]] QString memoAttachmentExtension(const QString& fileName);

struct MemoAttachmentPathParts {
    QString spaceId;
    QString memoId;
    QString attachmentId;
    QString fileName;
};

// "<spaceId>/<memoId>/<attachmentId><extension>"
[[nodiscard]] QString memoAttachmentStoragePath(const MemoAttachmentPathParts& parts);

// A photo that is being added to the memo: a new id, its storage path below the memo's folder, and
// the staged copy as its local file until the backend version arrives.
[[nodiscard]] MemoAttachment newMemoPhoto(const MemoAttachmentDraft& draft, const MemoStoragePathOwner& memo);

// "id", "file_name", "content_type", "storage_path" and, while a local copy is known, "local_path".
[[nodiscard]] Json memoPhotoEntry(const MemoAttachment& photo);
// The order a "create" command lists its photos in: "local_path" before "storage_path".
[[nodiscard]] Json createdMemoPhotoEntry(const MemoAttachment& photo);

// An entry reduced to the fields the backend keeps: "id", "file_name", "content_type",
// "storage_path" (those present, in that order). Local paths and signed addresses stay behind.
[[nodiscard]] Json backendAttachmentObject(const Json& photo);
// The entry as a command sends it to the backend after the upload: exactly those four keys, an
// absent one as null.
[[nodiscard]] Json sentMemoPhotoEntry(const Json& photo);
// The entry as an "update" command lists it: the backend's keys, then "local_path" only for a photo
// that the edit adds (its local path among addedLocalPaths), which the transport uploads.
[[nodiscard]] Json updatedMemoPhotoEntry(const Json& photo, const QSet<QString>& addedLocalPaths);

// The keys of an entry, read as texts: none when absent or not a text.
[[nodiscard]] std::optional<QString> photoStoragePath(const Json& photo);
[[nodiscard]] std::optional<QString> photoLocalPath(const Json& photo);
[[nodiscard]] std::optional<QString> photoContentType(const Json& photo);
// Whether the entry names a local file at all: "local_path" present and not null, a text or not.
[[nodiscard]] bool namesLocalPath(const Json& photo);
// The local paths that the entries name as texts.
[[nodiscard]] QSet<QString> localPathsOf(const std::vector<Json>& photos);

void setPhotoLocalPath(Json& photo, const QString& path);
void setPhotoDownloadUrl(Json& photo, const QString& url);
void dropPhotoLocalPath(Json& photo);

// What an encoded photo list holds wherever one of its entries has a local path (the key in its
// quotes): a test of the stored text that spares decoding the many lists that name no local file.
[[nodiscard]] QString photoListLocalPathMarker();

// A stored entry as a memo's photo. It needs "id"; a null "file_name" reads as "사진", a null
// "content_type" as "image/jpeg", a null "storage_path" as "".
[[nodiscard]] std::optional<MemoAttachment> memoAttachmentFromJson(const Json& photo);
// The photo the cache is asked for, the entry's storage path given: the id falls back to the
// storage path and the file name to "image.jpg", from which the cache takes the file's extension.
// Neither a local path nor a download address is taken from the entry.
[[nodiscard]] MemoAttachment cacheableMemoPhoto(const Json& photo, const QString& storagePath);

// Whether the storage path may be used for the memo's photo (isStoragePathOfMemo); a refused path
// is written as a debug line.
[[nodiscard]] bool acceptsStoragePathOfMemo(const QString& storagePath, const MemoStoragePathOwner& memo);

}  // namespace orsel
