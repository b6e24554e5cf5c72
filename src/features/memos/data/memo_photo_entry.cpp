#include "features/memos/data/memo_photo_entry.h"

#include "core/log/debug_log.h"
#include "core/util/uuid.h"

namespace orsel {

namespace {

constexpr const char* kBackendKeys[] = {"id", "file_name", "content_type", "storage_path"};

Json photoEntry(const MemoAttachment& photo, bool localPathFirst)
{
    Json entry = Json::object();
    entry["id"] = jsonText(photo.id);
    entry["file_name"] = jsonText(photo.fileName);
    entry["content_type"] = jsonText(photo.contentType);
    if (localPathFirst && photo.localPath)
        entry["local_path"] = jsonText(*photo.localPath);
    entry["storage_path"] = jsonText(photo.storagePath);
    if (!localPathFirst && photo.localPath)
        entry["local_path"] = jsonText(*photo.localPath);
    return entry;
}

// The readers differ only in what stands for a missing id, storage path and file name.
MemoAttachment photoOf(const Json& entry, QString id, QString storagePath, const QString& missingFileName)
{
    return MemoAttachment{.id = std::move(id),
                          .fileName = jsonStringOr(entry, "file_name", missingFileName),
                          .contentType = jsonStringOr(entry, "content_type", QStringLiteral("image/jpeg")),
                          .storagePath = std::move(storagePath)};
}

}  // namespace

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

MemoAttachment newMemoPhoto(const MemoAttachmentDraft& draft, const MemoStoragePathOwner& memo)
{
    const QString id = newUuidV4();
    return MemoAttachment{.id = id,
                          .fileName = draft.fileName,
                          .contentType = draft.contentType,
                          .storagePath = memoAttachmentStoragePath({memo.spaceId, memo.memoId, id, draft.fileName}),
                          .localPath = draft.localPath};
}

Json memoPhotoEntry(const MemoAttachment& photo)
{
    return photoEntry(photo, false);
}

Json createdMemoPhotoEntry(const MemoAttachment& photo)
{
    return photoEntry(photo, true);
}

Json backendAttachmentObject(const Json& photo)
{
    Json reduced = Json::object();
    for (const char* key : kBackendKeys) {
        const auto it = photo.find(key);
        if (it != photo.end())
            reduced[key] = *it;
    }
    return reduced;
}

Json sentMemoPhotoEntry(const Json& photo)
{
    Json sent = Json::object();
    for (const char* key : kBackendKeys)
        sent[key] = jsonMemberOr(photo, key, Json(nullptr));
    return sent;
}

std::optional<MemoAttachment> memoAttachmentFromJson(const Json& photo)
{
    std::optional<QString> id = jsonString(photo, "id");
    if (!id)
        return std::nullopt;
    MemoAttachment attachment =
        photoOf(photo, std::move(*id), jsonStringOr(photo, "storage_path", QString()), QStringLiteral("사진"));
    attachment.localPath = jsonString(photo, "local_path");
    attachment.downloadUrl = jsonString(photo, "download_url");
    return attachment;
}

MemoAttachment cacheableMemoPhoto(const Json& photo, const QString& storagePath)
{
    return photoOf(photo, jsonStringOr(photo, "id", storagePath), storagePath, QStringLiteral("image.jpg"));
}

bool acceptsStoragePathOfMemo(const QString& storagePath, const MemoStoragePathOwner& memo)
{
    if (isStoragePathOfMemo(storagePath, memo))
        return true;
    // The path may have come from a backend row: outside text.
    debugLine(QStringLiteral("Memo attachment path refused: memo=") + debugExcerpt(memo.memoId) +
              QStringLiteral(", path=") + debugExcerpt(storagePath));
    return false;
}

}  // namespace orsel
