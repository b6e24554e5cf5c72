/*
 * Puts the tray icon's bytes on disk under a fixed name, so that the tray can be given a path. The
 * folder is made first, then checked, and only then is anything in it removed or written. Both
 * platform branches write a temporary file beside the target and rename it over the old one, so a
 * failed write leaves the previous icon in place. Failures are thrown as AppFailure, except those
 * of the Unix background flush, which are dropped.
 */
#include "core/platform/tray_icon_file.h"

#include "core/util/app_failure.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#endif

namespace orsel {
namespace {

void requireOwnFolder(const QString& path)
{
#ifdef Q_OS_UNIX
    struct stat info {};
    // lstat() describes a link itself, not its target, so a link to a folder fails the S_ISDIR
    // test below.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        throw AppFailure(QStringLiteral("cannot inspect the tray icon folder ") + path);
    if (!S_ISDIR(info.st_mode))
        throw AppFailure(QStringLiteral("the tray icon folder is not a plain folder: ") + path);
    if (info.st_uid != ::getuid())
        throw AppFailure(QStringLiteral("the tray icon folder belongs to another user: ") + path);
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        throw AppFailure(QStringLiteral("the tray icon folder is writable by others: ") + path);
#else
    const QFileInfo info(path);
    if (info.isSymLink() || info.isJunction() || !info.isDir())
        throw AppFailure(QStringLiteral("the tray icon folder is not a plain folder: ") + path);
#endif
}

}  // namespace

QString writeTrayIconFile(const QString& temporaryFolder, const QByteArray& bytes)
{
    const QString folder = QDir(temporaryFolder).filePath(QStringLiteral("orsel_bim"));
    if (!QDir().mkpath(folder))
        throw AppFailure(QStringLiteral("cannot create the tray icon folder ") + folder);
    // mkpath() also succeeds when the folder already exists, whoever made it, so the check has to
    // come after it and before the first write.
    requireOwnFolder(folder);

    const QString path = QDir(folder).filePath(QStringLiteral("tray_icon.ico"));
    // QSaveFile writes to a link's target; a link has no business here, so it goes first.
    if (QFileInfo(path).isSymLink() && !QFile::remove(path))
        throw AppFailure(QStringLiteral("cannot remove a link at the tray icon path ") + path);
#ifdef Q_OS_UNIX
    // The whole file replaces the old one at once, and reaches the disk on a worker thread:
    // waiting for the disk here held the first frame up by milliseconds, sometimes by tens, for
    // a file that every start writes anew anyway.
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("tray_icon.ico.XXXXXX")));
    if (!file.open())
        throw AppFailure(QStringLiteral("cannot write the tray icon: ") + file.errorString());
    // flush() hands Qt's buffer to the system; without it the rename could publish a file that
    // still lacks its last bytes.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw AppFailure(QStringLiteral("cannot write the tray icon: ") + file.errorString());
    const QByteArray encodedPath = QFile::encodeName(path);
    if (std::rename(QFile::encodeName(file.fileName()).constData(), encodedPath.constData()) != 0)
        throw AppFailure(QStringLiteral("cannot write the tray icon: ") + QString::fromLocal8Bit(std::strerror(errno)));
    // Until here the destructor deletes the temporary file on every throw. After the rename its
    // old name is gone, so there is nothing left to remove.
    file.setAutoRemove(false);
    // The thread may outlive this call, so it owns a copy of the path and opens the file anew
    // instead of using `file`.
    std::thread([encodedPath] {
        const int descriptor = ::open(encodedPath.constData(), O_RDONLY | O_CLOEXEC);
        if (descriptor >= 0) {
            ::fdatasync(descriptor);
            ::close(descriptor);
        }
    }).detach();
#else
    QSaveFile file(path);
    // Without the fallback, open() fails when no temporary file can be made, instead of
    // overwriting the icon in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw AppFailure(QStringLiteral("cannot write the tray icon: ") + file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw AppFailure(QStringLiteral("cannot write the tray icon: ") + file.errorString());
#endif
    return QFileInfo(path).absoluteFilePath();
}

}  // namespace orsel
