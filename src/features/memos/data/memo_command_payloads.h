#pragma once

#include "core/json/json.h"
#include "core/time/date_time.h"

#include <QLatin1StringView>
#include <QString>

#include <optional>

namespace orsel {

// The kinds of command that the local data source queues; the sender passes them on unchanged.
namespace memo_command {
inline constexpr QLatin1StringView kCreate{"create"};
inline constexpr QLatin1StringView kUpdate{"update"};
inline constexpr QLatin1StringView kAddItem{"add_item"};
inline constexpr QLatin1StringView kUpdateItem{"update_item"};
inline constexpr QLatin1StringView kToggleItem{"toggle_item"};
inline constexpr QLatin1StringView kDeleteItem{"delete_item"};
inline constexpr QLatin1StringView kSeen{"seen"};
inline constexpr QLatin1StringView kDone{"done"};
inline constexpr QLatin1StringView kReopen{"reopen"};
inline constexpr QLatin1StringView kDelete{"delete"};
inline constexpr QLatin1StringView kReorder{"reorder"};
}  // namespace memo_command

// Time text of the payloads: ISO 8601 in the value's own zone ("Z" only for UTC values).
[[nodiscard]] inline QString memoTimeText(const DateTime& time)
{
    return time.toIsoText();
}
// The same instant written as UTC text.
[[nodiscard]] inline QString memoUtcTimeText(const DateTime& time)
{
    return time.toUtc().toIsoText();
}
// "2026-03-07": the calendar day of the value in its own zone; the year without added zeros.
[[nodiscard]] QString memoDateText(const DateTime& date);

struct CreatePayloadFields {
    QString content;
    DateTime createdAt;
    OptionalDateTime dueOn;
    OptionalDateTime remindAt;
    // Photo objects as written to the memo row.
    Json attachments = Json::array();
};

struct UpdatePayloadFields {
    QString content;
    OptionalDateTime dueOn;
    OptionalDateTime remindAt;
    DateTime contentUpdatedAt;
    Json attachments = Json::array();
    Json removedAttachmentPaths = Json::array();
};

struct ItemTextPayloadFields {
    QString itemId;
    QString content;
    DateTime at;
};

struct ReorderPayloadFields {
    std::optional<QString> beforeMemoId;
    std::optional<QString> afterMemoId;
    DateTime reorderedAt;
};

[[nodiscard]] Json createPayload(const CreatePayloadFields& fields);
[[nodiscard]] Json updatePayload(const UpdatePayloadFields& fields);
[[nodiscard]] Json addItemPayload(const ItemTextPayloadFields& fields);
[[nodiscard]] Json updateItemPayload(const ItemTextPayloadFields& fields);
[[nodiscard]] Json toggleItemPayload(const QString& itemId, bool done, const DateTime& changedAt);
[[nodiscard]] Json deleteItemPayload(const QString& itemId, const DateTime& deletedAt);
[[nodiscard]] Json seenPayload(const DateTime& seenAt);
[[nodiscard]] Json donePayload(const DateTime& doneAt);
[[nodiscard]] Json reopenPayload();
// attachments: the memo's photo objects before the deletion; only their backend fields are sent.
[[nodiscard]] Json deletePayload(const DateTime& deletedAt, const Json& attachments);
[[nodiscard]] Json reorderPayload(const ReorderPayloadFields& fields);

}  // namespace orsel
