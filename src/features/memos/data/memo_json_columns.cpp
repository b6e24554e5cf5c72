/*
 * Converts between the JSON text of a memo row's list columns and typed items, photos or raw JSON
 * objects. Reading is lenient: text that is no list gives an empty result, and a bad element costs
 * only itself, so one damaged entry does not hide the rest of the memo. Writing goes through one
 * array writer that appends UTF-8 straight to a string.
 */
#include "features/memos/data/memo_json_columns.h"

#include "core/json/json_text_writer.h"
#include "core/log/debug_log.h"
#include "features/memos/data/memo_command_payloads.h"

#include <functional>

namespace orsel {

namespace {

// Takes the optional that parseJson returns, so unreadable text and a value that is no array end
// the same way, as an empty list without a log line.
JsonObjects objectsOf(const std::optional<Json>& value)
{
    JsonObjects objects;
    if (!value || !value->is_array())
        return objects;
    objects.reserve(value->size());
    for (const Json& element : *value) {
        if (element.is_object())
            objects.push_back(element);
    }
    return objects;
}

// Id, content and a readable created_at are required; without one of them the entry is dropped. A
// missing author falls back to kDeletedUserId, and a done_at that cannot be parsed leaves the item
// open.
std::optional<MemoItem> memoItemFromJson(const Json& object)
{
    const std::optional<QString> id = jsonString(object, "id");
    const std::optional<QString> content = jsonString(object, "content");
    const std::optional<QString> createdText = jsonString(object, "created_at");
    const OptionalDateTime createdAt = createdText ? DateTime::parse(*createdText) : std::nullopt;
    if (!id || !content || !createdAt)
        return std::nullopt;
    const std::optional<QString> doneText = jsonString(object, "done_at");
    return MemoItem{.id = *id,
                    .content = *content,
                    .authorId = jsonStringOr(object, "author_id", kDeletedUserId),
                    .createdAt = *createdAt,
                    .doneAt = doneText ? DateTime::parse(*doneText) : std::nullopt,
                    .doneBy = jsonString(object, "done_by")};
}

// Reads the objects of one JSON column; what cannot be read is reported and skipped.
template <typename Entry>
QList<Entry> decodeColumn(const QString& text, const QString& memoId, const char* what,
                          const std::function<std::optional<Entry>(const Json&)>& decode)
{
    QList<Entry> entries;
    // Most memos have neither items nor photos: their column is the empty list, not worth a parse.
    if (text == QLatin1String("[]"))
        return entries;
    const std::optional<Json> value = parseJson(text);
    if (!value || !value->is_array()) {
        debugLine(QStringLiteral("Memo %1: %2 column is not a list; shown without them.")
                      .arg(memoId, QString::fromLatin1(what)));
        return entries;
    }
    // Counts every element, also those that are not objects and are passed over silently, so the
    // log names the position in the stored array: in [5, {}] the empty object is reported as entry
    // 1.
    qsizetype index = 0;
    for (const Json& element : *value) {
        if (element.is_object()) {
            if (std::optional<Entry> entry = decode(element))
                entries.append(std::move(*entry));
            else
                debugLine(QStringLiteral("Memo %1: left out unreadable %2 entry %3.")
                              .arg(memoId, QString::fromLatin1(what))
                              .arg(index));
        }
        ++index;
    }
    return entries;
}

// Writes the elements that keep takes as one JSON array, element by element: a merge or a backend
// page writes thousands of rows, and copying them into one array value first would cost about as
// much as writing the text.
template <typename Elements, typename Keep> void appendArrayText(std::string& out, const Elements& elements, Keep keep)
{
    out.push_back('[');
    bool first = true;
    for (const Json& element : elements) {
        if (!keep(element))
            continue;
        // Depends on what was written, not on the position: if the first element is rejected, as
        // in [1,{"a":2}], the result is [{"a":2}] without a leading comma.
        if (!first)
            out.push_back(',');
        first = false;
        appendJsonText(out, element);
    }
    out.push_back(']');
}

}  // namespace

JsonObjects decodeJsonObjects(const QString& text)
{
    return objectsOf(parseJson(text));
}

JsonObjects decodeJsonObjects(const QByteArray& utf8)
{
    return objectsOf(parseJson(utf8));
}

Json toJsonArray(const JsonObjects& objects)
{
    Json array = Json::array();
    for (const Json& object : objects)
        array.push_back(object);
    return array;
}

// Appends to what out already holds, so a caller can build a larger text around the array.
void appendJsonObjectsUtf8(std::string& out, const JsonObjects& objects)
{
    appendArrayText(out, objects, [](const Json&) { return true; });
}

QByteArray encodeJsonObjectsUtf8(const JsonObjects& objects)
{
    std::string text;
    // Only an estimate plus two bytes for the brackets, 1602 for ten objects; a wrong guess costs
    // a reallocation or spare memory, not correctness.
    text.reserve(objects.size() * 160 + 2);
    appendJsonObjectsUtf8(text, objects);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Writes the array's objects without first collecting them into a list. A value that is no array
// becomes "[]", the same text an empty list gives and the one decodeColumn recognises without
// parsing.
QByteArray jsonObjectsTextOf(const Json& value)
{
    std::string text;
    if (value.is_array()) {
        text.reserve(value.size() * 160 + 2);
        appendArrayText(text, value, [](const Json& element) { return element.is_object(); });
    } else {
        text = "[]";
    }
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QString encodeJsonObjects(const JsonObjects& objects)
{
    return QString::fromUtf8(encodeJsonObjectsUtf8(objects));
}

// Uses the same keys that memoItemFromJson reads, so a change here needs one there. An open item
// still carries done_at and done_by, as null when unset.
Json memoItemObject(const MemoItem& item)
{
    Json object = Json::object();
    object["id"] = jsonText(item.id);
    object["content"] = jsonText(item.content);
    object["author_id"] = jsonText(item.authorId);
    object["created_at"] = jsonText(memoTimeText(item.createdAt));
    object["done_at"] = item.doneAt ? jsonText(memoTimeText(*item.doneAt)) : Json(nullptr);
    object["done_by"] = jsonNullable(item.doneBy);
    return object;
}

QList<MemoItem> decodeMemoItems(const QString& text, const QString& memoId)
{
    // The entry type is spelled out because it cannot be deduced from a plain function passed as
    // std::function.
    return decodeColumn<MemoItem>(text, memoId, "item", memoItemFromJson);
}

QList<MemoAttachment> decodeMemoAttachments(const QString& text, const QString& memoId)
{
    return decodeColumn<MemoAttachment>(text, memoId, "photo", memoAttachmentFromJson);
}

}  // namespace orsel
