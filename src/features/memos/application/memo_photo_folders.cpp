/*
 * Decides whether a photo path belongs to one user's staging or cache folder. One check works on
 * the path text alone and accepts files that do not exist yet; the other asks the file system and
 * answers the resolved path. Both end in the same prefix test, so the two sides must be in the
 * same cleaned or canonical form first.
 */
#include "features/memos/application/memo_photo_folders.h"

#include <QDir>
#include <QFileInfo>

namespace orsel {
namespace {

// Windows paths differ only by case for the same file.
#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

bool isInside(const QString& root, const QString& path)
{
    // The added slash keeps "/a/bc" from counting as inside "/a/b", and the root is not inside
    // itself. An empty root would become "/" and match any absolute Unix path.
    return !root.isEmpty() && path.startsWith(root + u'/', kPathCase);
}

}  // namespace

MemoPhotoFolders MemoPhotoFolders::forUser(const QString& supportFolder, const QString& userKey)
{
    return {.stagingFolder = QDir::cleanPath(supportFolder + QStringLiteral("/memo-images/") + userKey),
            .cacheFolder = QDir::cleanPath(supportFolder + QStringLiteral("/orsel_bim/memo_images/") + userKey)};
}

bool MemoPhotoFolders::holds(const QString& path) const
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    // Cleaning must precede the prefix test: "/a/u1/../u2/x" becomes "/a/u2/x", which is outside
    // "/a/u1". Links are not followed here.
    const QString cleaned = QDir::cleanPath(QDir::fromNativeSeparators(path));
    return (!stagingFolder.isEmpty() && isInside(QDir::cleanPath(stagingFolder), cleaned)) ||
           (!cacheFolder.isEmpty() && isInside(QDir::cleanPath(cacheFolder), cleaned));
}

std::optional<QString> MemoPhotoFolders::existingFileInside(const QString& path) const
{
    for (const QString& folder : {stagingFolder, cacheFolder}) {
        if (std::optional<QString> file = resolvedFileInside(folder, path))
            return file;
    }
    return std::nullopt;
}

std::optional<QString> resolvedFileInside(const QString& folder, const QString& path)
{
    if (folder.isEmpty() || path.isEmpty())
        return std::nullopt;
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QFileInfo file(path);
    const QString resolved = file.canonicalFilePath();
    // A canonical path is empty when nothing exists there. Directories are refused by isFile, and
    // a missing folder leaves root empty, which isInside refuses.
    if (resolved.isEmpty() || !file.isFile() || !isInside(root, resolved))
        return std::nullopt;
    return resolved;
}

}  // namespace orsel
