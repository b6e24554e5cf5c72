#pragma once

#include "core/json/json.h"
#include "core/time/date_time.h"
#include "features/memos/domain/memo_attachment.h"
#include "features/memos/domain/memo_item.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace orsel {

// The objects of an "items_json" or "attachments_json" column, as the operations change them.
using JsonObjects = std::vector<Json>;

// Text that is not a JSON array gives no objects; elements that are not objects are dropped.
[[nodiscard]] JsonObjects decodeJsonObjects(const QString& text);
[[nodiscard]] JsonObjects decodeJsonObjects(const QByteArray& utf8);
[[nodiscard]] Json toJsonArray(const JsonObjects& objects);
[[nodiscard]] QString encodeJsonObjects(const JsonObjects& objects);
[[nodiscard]] QByteArray encodeJsonObjectsUtf8(const JsonObjects& objects);
// The same text, written at the end of out.
void appendJsonObjectsUtf8(std::string& out, const JsonObjects& objects);

// One checklist entry of "items_json"; the nullable keys are always present.
[[nodiscard]] Json memoItemObject(const MemoItem& item);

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

// A photo object reduced to the fields the backend keeps: "id", "file_name", "content_type",
// "storage_path" (those present, in that order). Local paths and signed addresses stay behind.
[[nodiscard]] Json backendAttachmentObject(const Json& photo);

// The author id that stands for a deleted account.
inline const QString kDeletedUserId = QStringLiteral("__deleted_user__");

// Reading the two columns into memo records. An item needs "id", "content" and a parsable
// "created_at"; a null "author_id" is the deleted user. A photo needs "id"; a null "file_name"
// reads as "사진", a null "content_type" as "image/jpeg", a null "storage_path" as "".
// Entries that lack what they need are left out.
[[nodiscard]] std::optional<MemoItem> memoItemFromJson(const Json& object);
[[nodiscard]] std::optional<MemoAttachment> memoAttachmentFromJson(const Json& object);
[[nodiscard]] QList<MemoItem> memoItemsFromJson(const QString& text);
[[nodiscard]] QList<MemoAttachment> memoAttachmentsFromJson(const QString& text);

}  // namespace orsel
