/*
 * Maps a photo's storage path to its place in one user's cache folder and, the other way round,
 * decides whether a local path found elsewhere is such a place. Folder and file names are hashes
 * made by userKeyText, so a storage path never appears in them as text. Writers go through fileOf,
 * while holdsPhotoOf rebuilds the same folder and stem and compares. A change to the naming in one
 * therefore has to be made in the other too.
 */
#include "features/memos/data/memo_photo_cache_layout.h"

#include "core/database/user_key_text.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace orsel {
namespace {

const QString kUnscopedSpace = QStringLiteral("unscoped");
const std::array<QString, 5> kExtensions{QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
                                         QStringLiteral(".webp"), QStringLiteral(".gif")};

// Windows paths differ only by case for the same file.
#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

QString safeExtension(const MemoAttachment& attachment)
{
    // The file name decides before the content type: "a.JPEG" gives ".jpeg" whatever its type,
    // while "a.heic" with "image/png" gives ".png". With neither known, the result is ".jpg".
    const QString name = attachment.fileName.toLower();
    for (const QString& extension : kExtensions) {
        if (name.endsWith(extension))
            return extension;
    }
    const QString type = attachment.contentType.toLower();
    if (type == u"image/png")
        return QStringLiteral(".png");
    if (type == u"image/webp")
        return QStringLiteral(".webp");
    if (type == u"image/gif")
        return QStringLiteral(".gif");
    return QStringLiteral(".jpg");
}

// The extension comes from the file name or the content type that the photo had when it was
// cached, which a later version of the row may word differently: any of the cache's own will do.
bool isPhotoFileName(const QString& name, const QString& stem)
{
    if (!name.startsWith(stem, kPathCase))
        return false;
    // The whole rest after the stem must be an extension, so "<stem>.jpg.tmp" and the bare stem
    // are both refused.
    const QString extension = name.mid(stem.size());
    return std::any_of(kExtensions.begin(), kExtensions.end(),
                       [&](const QString& own) { return extension.compare(own, kPathCase) == 0; });
}

// A link, however it is named, shows whatever it points at.
bool isNoLinkElsewhere(const QString& path, const QString& folder)
{
    const QFileInfo file(path);
    // exists() follows links and is false for a link whose target is gone, so isSymLink() is asked
    // as well. A path with nothing at it passes, as the file may not be cached yet.
    if (!file.exists() && !file.isSymLink())
        return true;
    // The folder is resolved too, so a user folder that itself lies behind a link still matches;
    // only a last step leading elsewhere fails. A dangling link resolves to an empty text and is
    // refused.
    const QString resolved = file.canonicalFilePath();
    return !resolved.isEmpty() &&
           resolved.compare(QFileInfo(folder).canonicalFilePath() + u'/' + file.fileName(), kPathCase) == 0;
}

}  // namespace

const std::array<QString, 5>& MemoPhotoCacheLayout::extensions()
{
    return kExtensions;
}

QString MemoPhotoCacheLayout::spaceFolder(const QString& spaceId) const
{
    return m_userFolder + u'/' + userKeyText(spaceId);
}

QString MemoPhotoCacheLayout::fileOf(const MemoAttachment& attachment) const
{
    return spaceFolder(spaceOf(attachment.storagePath)) + u'/' + fileStemOf(attachment.storagePath) +
           safeExtension(attachment);
}

QString MemoPhotoCacheLayout::flatFileOf(const MemoAttachment& attachment) const
{
    return m_userFolder + u'/' + fileStemOf(attachment.storagePath) + safeExtension(attachment);
}

QString MemoPhotoCacheLayout::fileStemOf(const QString& storagePath)
{
    // The same hash text that names the user's database file.
    return userKeyText(storagePath);
}

QString MemoPhotoCacheLayout::spaceOf(const QString& storagePath)
{
    const qsizetype slash = storagePath.indexOf(u'/');
    // A slash at position 0 counts like no slash: "/a.jpg" and "a.jpg" both fall to the unscoped
    // space, never to an empty name.
    return slash > 0 ? storagePath.left(slash) : kUnscopedSpace;
}

bool MemoPhotoCacheLayout::holdsPhotoOf(const QString& localPath, const QString& storagePath,
                                        const MemoStoragePathOwner& owner) const
{
    if (m_userFolder.isEmpty() || localPath.isEmpty() || !isStoragePathOfMemo(storagePath, owner))
        return false;
    const QString path = QDir::fromNativeSeparators(localPath);
    // A path that cleaning would change is refused, not repaired, so "/u/x/../y.jpg" fails even if
    // it ends in the right folder.
    if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path)
        return false;
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = path.left(slash);
    const QString userFolder = QDir::cleanPath(m_userFolder);
    const bool ownFolder = folder.compare(QDir::cleanPath(spaceFolder(owner.spaceId)), kPathCase) == 0 ||
                           folder.compare(userFolder, kPathCase) == 0;
    // The disk is touched last, only for a path whose folder and name already fit.
    return ownFolder && isPhotoFileName(path.mid(slash + 1), fileStemOf(storagePath)) &&
           isNoLinkElsewhere(path, folder);
}

}  // namespace orsel
