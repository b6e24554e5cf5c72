/*
 * Builds the JSON bodies of the queued memo commands, one function per kind, from plain values and
 * without side effects. Optional values are written as explicit nulls, so a body has the same keys
 * whatever is set. Most action times keep their own zone, whereas reminders and the reorder time
 * are turned into UTC.
 */
#include "features/memos/data/memo_command_payloads.h"

#include "features/memos/data/memo_json_columns.h"

namespace orsel {

namespace {

// For instants whose zone does not matter: 09:00 at +09:00 is written as 00:00 UTC of the same
// day.
Json nullableUtcTime(const OptionalDateTime& time)
{
    return time ? jsonText(memoUtcTimeText(*time)) : Json(nullptr);
}

// No conversion to UTC here: midnight of 7 March at +09:00 is still 6 March in UTC, and the due
// day would slip back by one.
Json nullableDate(const OptionalDateTime& date)
{
    return date ? jsonText(memoDateText(*date)) : Json(nullptr);
}

}  // namespace

// Month and day are padded to two digits, so March 7 gives "03-07"; the parts are read in the
// value's own zone.
QString memoDateText(const DateTime& date)
{
    const DateTime::Parts parts = date.parts();
    return QStringLiteral("%1-%2-%3")
        .arg(parts.year)
        .arg(parts.month, 2, 10, QLatin1Char('0'))
        .arg(parts.day, 2, 10, QLatin1Char('0'));
}

Json createPayload(const CreatePayloadFields& fields)
{
    Json payload = Json::object();
    payload["content"] = jsonText(fields.content);
    payload["created_at"] = jsonText(memoTimeText(fields.createdAt));
    payload["due_on"] = nullableDate(fields.dueOn);
    payload["remind_at"] = nullableUtcTime(fields.remindAt);
    payload["attachments"] = fields.attachments;
    return payload;
}

// Carries the whole editable state, not a difference: a due date or reminder that is not set goes
// out as null. The photo lists are passed on as given, unlike in deletePayload.
Json updatePayload(const UpdatePayloadFields& fields)
{
    Json payload = Json::object();
    payload["content"] = jsonText(fields.content);
    payload["due_on"] = nullableDate(fields.dueOn);
    payload["remind_at"] = nullableUtcTime(fields.remindAt);
    payload["content_updated_at"] = jsonText(memoTimeText(fields.contentUpdatedAt));
    payload["attachments"] = fields.attachments;
    payload["removed_attachment_paths"] = fields.removedAttachmentPaths;
    return payload;
}

// Shares its field struct with updateItemPayload; here the time "at" becomes created_at, there
// updated_at.
Json addItemPayload(const ItemTextPayloadFields& fields)
{
    Json payload = Json::object();
    payload["item_id"] = jsonText(fields.itemId);
    payload["content"] = jsonText(fields.content);
    payload["created_at"] = jsonText(memoTimeText(fields.at));
    return payload;
}

Json updateItemPayload(const ItemTextPayloadFields& fields)
{
    Json payload = Json::object();
    payload["item_id"] = jsonText(fields.itemId);
    payload["content"] = jsonText(fields.content);
    payload["updated_at"] = jsonText(memoTimeText(fields.at));
    return payload;
}

// One body serves both directions: done holds the new state, and changed_at is the time of the
// change even when the item is reopened.
Json toggleItemPayload(const QString& itemId, bool done, const DateTime& changedAt)
{
    Json payload = Json::object();
    payload["item_id"] = jsonText(itemId);
    payload["done"] = done;
    payload["changed_at"] = jsonText(memoTimeText(changedAt));
    return payload;
}

Json deleteItemPayload(const QString& itemId, const DateTime& deletedAt)
{
    Json payload = Json::object();
    payload["item_id"] = jsonText(itemId);
    payload["deleted_at"] = jsonText(memoTimeText(deletedAt));
    return payload;
}

Json seenPayload(const DateTime& seenAt)
{
    Json payload = Json::object();
    payload["seen_at"] = jsonText(memoTimeText(seenAt));
    return payload;
}

Json donePayload(const DateTime& doneAt)
{
    Json payload = Json::object();
    payload["done_at"] = jsonText(memoTimeText(doneAt));
    return payload;
}

// An empty object rather than null, so this body has the same JSON type as the others.
Json reopenPayload()
{
    return Json::object();
}

// Anything but an array counts as no photos, and elements that are not objects are dropped, so
// attachments is an array of objects in every case.
Json deletePayload(const DateTime& deletedAt, const Json& attachments)
{
    Json photos = Json::array();
    if (attachments.is_array()) {
        for (const Json& photo : attachments) {
            if (photo.is_object())
                photos.push_back(backendAttachmentObject(photo));
        }
    }
    Json payload = Json::object();
    payload["deleted_at"] = jsonText(memoTimeText(deletedAt));
    payload["attachments"] = std::move(photos);
    return payload;
}

// Either neighbour may be missing and is then written as null, its key still present.
Json reorderPayload(const ReorderPayloadFields& fields)
{
    Json payload = Json::object();
    payload["before_memo_id"] = jsonNullable(fields.beforeMemoId);
    payload["after_memo_id"] = jsonNullable(fields.afterMemoId);
    payload["reordered_at"] = jsonText(memoUtcTimeText(fields.reorderedAt));
    return payload;
}

}  // namespace orsel
