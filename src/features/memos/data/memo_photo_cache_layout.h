#pragma once

#include "features/memos/domain/memo_attachment.h"
#include "features/memos/domain/memo_attachment_storage_path.h"

#include <QString>

#include <array>

namespace orsel {

// Where the photo cache keeps one user's photos: in the user folder, a folder per space (named by
// the hash of the space id) holding one file per storage path (named by the hash of the path and
// an image extension); earlier versions kept the same files in the user folder itself. The cache
// writes there, and the merge keeps only the local paths that name a memo's own files there.
class MemoPhotoCacheLayout final {
public:
    explicit MemoPhotoCacheLayout(QString userFolder) : m_userFolder(std::move(userFolder)) {}

    [[nodiscard]] const QString& userFolder() const { return m_userFolder; }
    [[nodiscard]] QString spaceFolder(const QString& spaceId) const;
    [[nodiscard]] QString fileOf(const MemoAttachment& attachment) const;
    [[nodiscard]] QString flatFileOf(const MemoAttachment& attachment) const;
    // The hash text that names a storage path's files.
    [[nodiscard]] static QString fileStemOf(const QString& storagePath);
    // The extensions a cached file may have.
    [[nodiscard]] static const std::array<QString, 5>& extensions();
    // The space a storage path belongs to: the part before its first "/", or "unscoped".
    [[nodiscard]] static QString spaceOf(const QString& storagePath);

    // Whether localPath names the file in which the cache keeps the photo at storagePath, and that
    // photo belongs to the owner's memo: the storage path lies below "<space>/<memo>/", and the
    // path, as written, is that photo's file in the owner's space folder (or in the older flat
    // layout), with no "." or ".." in it; a file that exists there must not be a link elsewhere.
    [[nodiscard]] bool holdsPhotoOf(const QString& localPath, const QString& storagePath,
                                    const MemoStoragePathOwner& owner) const;

private:
    QString m_userFolder;
};

}  // namespace orsel
