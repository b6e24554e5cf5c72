#include "features/memos/data/memo_json_columns.h"

#include "features/memos/data/memo_command_payloads.h"

namespace orsel {

JsonObjects decodeJsonObjects(const QString& text)
{
    JsonObjects objects;
    const std::optional<Json> value = parseJson(text);
    if (!value || !value->is_array())
        return objects;
    objects.reserve(value->size());
    for (const Json& element : *value) {
        if (element.is_object())
            objects.push_back(element);
    }
    return objects;
}

Json toJsonArray(const JsonObjects& objects)
{
    Json array = Json::array();
    for (const Json& object : objects)
        array.push_back(object);
    return array;
}

QString encodeJsonObjects(const JsonObjects& objects)
{
    return toJsonText(toJsonArray(objects));
}

Json memoItemObject(const MemoItemObjectFields& fields)
{
    Json item = Json::object();
    item["id"] = jsonText(fields.id);
    item["content"] = jsonText(fields.content);
    item["author_id"] = jsonText(fields.authorId);
    item["created_at"] = jsonText(memoTimeText(fields.createdAt));
    item["done_at"] = fields.doneAt ? jsonText(memoTimeText(*fields.doneAt)) : Json(nullptr);
    item["done_by"] = jsonNullable(fields.doneBy);
    return item;
}

QString memoAttachmentExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral(".jpg");
    return fileName.mid(dot).toLower();
}

QString memoAttachmentStoragePath(const MemoAttachmentPathParts& parts)
{
    return parts.spaceId + QLatin1Char('/') + parts.memoId + QLatin1Char('/') + parts.attachmentId +
           memoAttachmentExtension(parts.fileName);
}

Json backendAttachmentObject(const Json& photo)
{
    Json reduced = Json::object();
    for (const char* key : {"id", "file_name", "content_type", "storage_path"}) {
        const auto it = photo.find(key);
        if (it != photo.end())
            reduced[key] = *it;
    }
    return reduced;
}

}  // namespace orsel
