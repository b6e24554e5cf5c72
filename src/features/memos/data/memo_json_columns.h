#pragma once

#include "core/json/json.h"
#include "core/time/date_time.h"

#include <QString>

#include <optional>
#include <vector>

namespace orsel {

// The objects of an "items_json" or "attachments_json" column, as the operations change them.
using JsonObjects = std::vector<Json>;

// Text that is not a JSON array gives no objects; elements that are not objects are dropped.
[[nodiscard]] JsonObjects decodeJsonObjects(const QString& text);
[[nodiscard]] Json toJsonArray(const JsonObjects& objects);
[[nodiscard]] QString encodeJsonObjects(const JsonObjects& objects);

struct MemoItemObjectFields {
    QString id;
    QString content;
    QString authorId;
    DateTime createdAt;
    OptionalDateTime doneAt;
    std::optional<QString> doneBy;
};

// One checklist entry of "items_json"; the nullable keys are always present.
[[nodiscard]] Json memoItemObject(const MemoItemObjectFields& fields);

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

}  // namespace orsel
