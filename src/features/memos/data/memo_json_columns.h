#pragma once

#include "core/json/json.h"
#include "core/time/date_time.h"
#include "features/memos/data/memo_photo_entry.h"
#include "features/memos/domain/deleted_user.h"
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
// The same text of the objects in value, read as decodeJsonObjects reads a column, without copying
// them out of value first.
[[nodiscard]] QByteArray jsonObjectsTextOf(const Json& value);

// One checklist entry of "items_json"; the nullable keys are always present.
[[nodiscard]] Json memoItemObject(const MemoItem& item);

// Reading the two columns of a memo into its records. An item needs "id", "content" and a parsable
// "created_at"; a null "author_id" is the deleted user. A photo reads as memoAttachmentFromJson
// says. A column that is not a list gives none, and an entry that lacks what it needs is left out,
// each with a debug line naming the memo, so one bad row never hides the rest of the list.
[[nodiscard]] QList<MemoItem> decodeMemoItems(const QString& text, const QString& memoId);
[[nodiscard]] QList<MemoAttachment> decodeMemoAttachments(const QString& text, const QString& memoId);

}  // namespace orsel
