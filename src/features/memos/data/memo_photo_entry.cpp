/*
 * Converts photos between MemoAttachment and their JSON entries, and builds the storage path of a
 * new photo. The entry comes in several shapes: with a local path for the stored lists and
 * "create", without it for the backend, and with it only for newly added photos in "update". All
 * of them draw on the same key constants, and the readers share one helper that differs only in
 * its fallbacks.
 */
#include "features/memos/data/memo_photo_entry.h"

#include "core/log/debug_log.h"
#include "core/util/uuid.h"

namespace orsel {

namespace {

constexpr const char* kId = "id";
constexpr const char* kFileName = "file_name";
constexpr const char* kLocalPath = "local_path";
constexpr const char* kStoragePath = "storage_path";
constexpr const char* kContentType = "content_type";
constexpr const char* kDownloadUrl = "download_url";
// Both backendAttachmentObject and sentMemoPhotoEntry walk this list, so a key added here reaches
// both, and updatedMemoPhotoEntry through the first.
constexpr const char* kBackendKeys[] = {kId, kFileName, kContentType, kStoragePath};

Json photoEntry(const MemoAttachment& photo, bool localPathFirst)
{
    Json entry = Json::object();
    entry[kId] = jsonText(photo.id);
    entry[kFileName] = jsonText(photo.fileName);
    entry[kContentType] = jsonText(photo.contentType);
    // Of the two places for the local path at most one runs. Without a local path the key is left
    // out, not written as null.
    if (localPathFirst && photo.localPath)
        entry[kLocalPath] = jsonText(*photo.localPath);
    entry[kStoragePath] = jsonText(photo.storagePath);
    if (!localPathFirst && photo.localPath)
        entry[kLocalPath] = jsonText(*photo.localPath);
    return entry;
}

// The readers differ only in what stands for a missing id, storage path and file name.
MemoAttachment photoOf(const Json& entry, QString id, QString storagePath, const QString& missingFileName)
{
    // The local path and download address are not read here; memoAttachmentFromJson adds them
    // itself, and cacheableMemoPhoto goes without.
    return MemoAttachment{.id = std::move(id),
                          .fileName = jsonStringOr(entry, kFileName, missingFileName),
                          .contentType = jsonStringOr(entry, kContentType, QStringLiteral("image/jpeg")),
                          .storagePath = std::move(storagePath)};
}

}  // namespace

QString memoAttachmentExtension(const QString& fileName)
{
    // "Cat.PNG" gives ".png" and "a.tar.gz" gives ".gz"; unlike the cache's own extensions, the
    // result is not held to a fixed list.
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
    // The id is made once and used twice, as the photo's id and as the file part of its path:
    // space "s1", memo "m1", id "a1" and "Cat.PNG" give "s1/m1/a1.png".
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
        // An absent key stays absent, but one present as null is copied as null;
        // sentMemoPhotoEntry instead fills every gap.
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

Json updatedMemoPhotoEntry(const Json& photo, const QSet<QString>& addedLocalPaths)
{
    Json sent = backendAttachmentObject(photo);
    const std::optional<QString> localPath = photoLocalPath(photo);
    // A photo that was there before the edit may have a cached local path as well. Only membership
    // in the set marks it as added, so its path is dropped here otherwise.
    if (localPath && addedLocalPaths.contains(*localPath))
        sent[kLocalPath] = jsonText(*localPath);
    return sent;
}

std::optional<QString> photoStoragePath(const Json& photo)
{
    return jsonString(photo, kStoragePath);
}

std::optional<QString> photoLocalPath(const Json& photo)
{
    return jsonString(photo, kLocalPath);
}

std::optional<QString> photoContentType(const Json& photo)
{
    return jsonString(photo, kContentType);
}

bool namesLocalPath(const Json& photo)
{
    if (!photo.is_object())
        return false;
    const auto path = photo.find(kLocalPath);
    // A "local_path" of 5 counts here although photoLocalPath reads none from it, so the two
    // answers may differ for the same entry.
    return path != photo.end() && !path->is_null();
}

QSet<QString> localPathsOf(const std::vector<Json>& photos)
{
    QSet<QString> paths;
    for (const Json& photo : photos) {
        // Entries without a readable path are passed over, and a path named twice is kept once.
        if (const std::optional<QString> path = photoLocalPath(photo))
            paths.insert(*path);
    }
    return paths;
}

void setPhotoLocalPath(Json& photo, const QString& path)
{
    photo[kLocalPath] = jsonText(path);
}

void setPhotoDownloadUrl(Json& photo, const QString& url)
{
    photo[kDownloadUrl] = jsonText(url);
}

void dropPhotoLocalPath(Json& photo)
{
    photo.erase(kLocalPath);
}

QString photoListLocalPathMarker()
{
    // A hit is only a hint: a null "local_path", or a file name that is exactly local_path,
    // matches as well. The entries still have to be decoded to know.
    return QLatin1Char('"') + QLatin1String(kLocalPath) + QLatin1Char('"');
}

std::optional<MemoAttachment> memoAttachmentFromJson(const Json& photo)
{
    // The id is the one field without a fallback; an entry lacking it yields no photo at all.
    std::optional<QString> id = jsonString(photo, kId);
    if (!id)
        return std::nullopt;
    MemoAttachment attachment =
        photoOf(photo, std::move(*id), jsonStringOr(photo, kStoragePath, QString()), QStringLiteral("사진"));
    attachment.localPath = photoLocalPath(photo);
    attachment.downloadUrl = jsonString(photo, kDownloadUrl);
    return attachment;
}

MemoAttachment cacheableMemoPhoto(const Json& photo, const QString& storagePath)
{
    // The storage path given by the caller is used even if the entry names another.
    return photoOf(photo, jsonStringOr(photo, kId, storagePath), storagePath, QStringLiteral("image.jpg"));
}

bool acceptsStoragePathOfMemo(const QString& storagePath, const MemoStoragePathOwner& memo)
{
    // An accepted path returns without a log line, so the debug log holds refusals only.
    if (isStoragePathOfMemo(storagePath, memo))
        return true;
    // The path may have come from a backend row: outside text.
    debugLine(QStringLiteral("Memo attachment path refused: memo=") + debugExcerpt(memo.memoId) +
              QStringLiteral(", path=") + debugExcerpt(storagePath));
    return false;
}

}  // namespace orsel
