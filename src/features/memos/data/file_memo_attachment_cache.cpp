/*
 * Keeps the photos of memo attachments as files below one user's folder and remembers the paths it
 * has found. A request tries the remembered path, then the file in the current layout, then a file
 * in the flat legacy layout, which is moved; resolving goes on to a local copy or a download.
 * Requests for one storage path share a single run, and new files are written under a temporary
 * name and renamed when complete. Evictions forget the paths, cancel matching writes, wait for
 * running copies and then delete on the housekeeping pool. Coroutines check after suspending
 * whether the cache still exists before they touch its members.
 */
#include "features/memos/data/file_memo_attachment_cache.h"

#include "core/platform/download_client.h"
#include "core/util/app_failure.h"
#include "features/memos/data/memo_attachment_file_copy.h"
#include "features/memos/data/memo_photo_cache_layout.h"
#include "features/memos/domain/memo_attachment_storage_path.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QUrl>
#include <QtConcurrent>

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace orsel {

// One running resolution or migration, so that an eviction can stop it from writing its file.
struct FileMemoAttachmentCache::PendingWrite {
    // Evictions select writes by this path, either as a whole or by the space it names.
    QString storagePath;
    // The temporary file once the write has begun.
    QString partPath;
    // The open temporary file of a running download.
    QFile* sink = nullptr;
    // The running copy into the temporary file.
    QFuture<QString> copying;
    // Set by cancelWrites; read before a write begins, before its file is renamed into place, and
    // once more when shareByPath hands out the result.
    bool cancelled = false;
};

namespace {

const QString kPartSuffix = QStringLiteral(".part");
std::filesystem::path fileSystemPath(const QString& path)
{
#ifdef Q_OS_WIN
    // Built from wide text, because Windows would read a narrow string in the active code page and
    // could lose characters of the name.
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Recency of use is the file's modification time; failing to set it only weakens the pruning order.
void touch(const QString& file)
{
    std::error_code ignored;
    std::filesystem::last_write_time(fileSystemPath(file), std::filesystem::file_time_type::clock::now(), ignored);
}

// Size and time as they were during the scan; pruning subtracts this size instead of asking the
// disk again.
struct CacheEntry {
    QString file;
    qint64 size = 0;
    QDateTime modified;
};

// Blocking. Deletes the photos modified longest ago until the folder holds at most maxBytes; answers
// the deleted files.
QSet<QString> pruneFolder(const QString& userFolder, const QString& keepPath, qint64 maxBytes)
{
    if (!QFileInfo(userFolder).isDir())
        return {};
    QList<CacheEntry> entries;
    qint64 total = 0;
    QDirIterator files(userFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QFileInfo info = files.fileInfo();
        // Temporary files belong to running writes, so they are neither counted nor deleted here.
        // A file may also vanish between being listed and being examined.
        if (file.endsWith(kPartSuffix) || !info.exists())
            continue;
        entries.append({file, info.size(), info.lastModified()});
        total += info.size();
    }
    QSet<QString> deleted;
    if (total <= maxBytes)
        return deleted;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CacheEntry& a, const CacheEntry& b) { return a.modified < b.modified; });
    for (const CacheEntry& entry : entries) {
        // With a limit of 100 and files of 40, 50 and 30 bytes from oldest to newest, the total is
        // 120; deleting the first leaves 80 and the loop stops.
        if (total <= maxBytes)
            break;
        // The kept file and files that cannot be removed still count towards the total, so newer
        // files are deleted in their place and the folder may end above the limit.
        if (entry.file == keepPath || !QFile::remove(entry.file))
            continue;
        deleted.insert(entry.file);
        total -= entry.size;
    }
    return deleted;
}

// Blocking. Deletes every file below the folder whose name is one of names; answers a failure text.
QString deleteNamedFiles(const QString& folder, const QSet<QString>& names)
{
    QStringList kept;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        // One failure does not stop the pass: the remaining matches are still deleted and the
        // failed ones are named together in the answer.
        if (names.contains(files.fileName()) && !QFile::remove(file))
            kept.append(file);
    }
    return kept.isEmpty() ? QString() : QStringLiteral("Could not delete cached photo files: ") + kept.join(u", ");
}

// Blocking. Deletes the folder with everything in it; answers a failure text. A write that was
// cancelled cleans up after itself on another thread meanwhile: an entry it removed first fails
// this pass (which then leaves the folder), and the next pass finds it gone.
QString deleteFolder(const QString& folder)
{
    QDir dir(folder);
    for (int pass = 0; pass < 3; ++pass) {
        // A folder that does not exist counts as deleted.
        if (!dir.exists() || dir.removeRecursively())
            return {};
    }
    return QStringLiteral("Could not delete the photo folder: ") + folder;
}

void throwOnFailure(const QString& failure)
{
    // The blocking helpers report failure as text from a pool thread; here, back in the awaiting
    // coroutine, it becomes an exception. Empty text means success.
    if (!failure.isEmpty())
        throw AppFailure(failure);
}

}  // namespace

// Members are initialized in the order the class declares them, so m_folders must be declared
// before m_userFolder, and that before m_layout: each reads the one before it. The download client
// is held by reference and must outlive the cache.
FileMemoAttachmentCache::FileMemoAttachmentCache(Folders folders, DownloadClient& downloads, QObject* parent)
    : QObject(parent), m_folders(MemoPhotoFolders::forUser(folders.supportFolder, folders.userKey)),
      m_userFolder(m_folders.cacheFolder), m_layout(m_userFolder), m_downloads(downloads)
{
    // With a single thread, prunings and deletions run one after another, so a pruning does not
    // walk a folder that a deletion is taking apart.
    m_housekeeping.setMaxThreadCount(1);
}

FileMemoAttachmentCache::~FileMemoAttachmentCache() = default;

QString FileMemoAttachmentCache::spaceFolderFor(const QString& spaceId) const
{
    return m_layout.spaceFolder(spaceId);
}

QString FileMemoAttachmentCache::cacheFileFor(const MemoAttachment& attachment) const
{
    return m_layout.fileOf(attachment);
}

QString FileMemoAttachmentCache::legacyFileFor(const MemoAttachment& attachment) const
{
    return m_layout.flatFileOf(attachment);
}

// Answers without copying or downloading. A photo that exists only in the legacy layout is not
// found here; find() moves it first.
std::optional<QString> FileMemoAttachmentCache::findSync(const MemoAttachment& attachment,
                                                         const MemoStoragePathOwner& owner)
{
    if (!isStoragePathOfMemo(attachment.storagePath, owner))
        return std::nullopt;
    return findSyncOwn(attachment);
}

std::optional<QString> FileMemoAttachmentCache::localFileOf(const MemoAttachment& attachment) const
{
    if (!attachment.localPath)
        return std::nullopt;
    return m_folders.existingFileInside(*attachment.localPath);
}

// The storage path is known to belong to the memo asking.
std::optional<QString> FileMemoAttachmentCache::findSyncOwn(const MemoAttachment& attachment)
{
    // The remembered file is checked on disk each time, since it may have been deleted since. A
    // stale entry simply falls through to the layout's path and is overwritten when the photo is
    // found again.
    if (const auto known = m_knownPaths.constFind(attachment.storagePath);
        known != m_knownPaths.cend() && QFileInfo::exists(*known)) {
        return *known;
    }
    const QString file = cacheFileFor(attachment);
    if (!QFileInfo::exists(file))
        return std::nullopt;
    m_knownPaths.insert(attachment.storagePath, file);
    return file;
}

QCoro::Task<std::optional<QString>> FileMemoAttachmentCache::find(MemoAttachment attachment, MemoStoragePathOwner owner)
{
    if (!isStoragePathOfMemo(attachment.storagePath, owner))
        co_return std::nullopt;
    co_return co_await findOwn(std::move(attachment));
}

QCoro::Task<FileMemoAttachmentCache::PathResult> FileMemoAttachmentCache::findOwn(MemoAttachment attachment)
{
    if (const auto known = findSyncOwn(attachment)) {
        // Marks the photo as just used, which puts it last in line for pruning. findSync does not
        // do this.
        touch(*known);
        co_return known;
    }
    const QString storagePath = attachment.storagePath;
    // Named: GCC 12 destroys a lambda temporary of a co_await expression twice.
    PathTask work = [this, attachment](WritePtr write) { return migrate(attachment, std::move(write)); };
    // Migrations have their own table because resolveNow calls findOwn while its path is already
    // listed in m_inFlight. With one common table the inner call would find the outer run's future
    // and wait for itself forever.
    co_return co_await shareByPath(m_migrations, storagePath, std::move(work));
}

QCoro::Task<std::optional<QString>> FileMemoAttachmentCache::resolve(MemoAttachment attachment,
                                                                     MemoStoragePathOwner owner)
{
    if (!isStoragePathOfMemo(attachment.storagePath, owner))
        co_return std::nullopt;
    const QString storagePath = attachment.storagePath;
    PathTask work = [this, attachment](WritePtr write) { return resolveNow(attachment, std::move(write)); };
    // Callers are joined by storage path alone, so the attachment of the first caller, with its
    // local path and download address, serves those who join later.
    co_return co_await shareByPath(m_inFlight, storagePath, std::move(work));
}

// Runs the work for a storage path once at a time: the first caller does it, and callers arriving
// meanwhile await the same future and get the same result or exception.
QCoro::Task<FileMemoAttachmentCache::PathResult>
FileMemoAttachmentCache::shareByPath(QHash<QString, QFuture<PathResult>>& running, QString storagePath, PathTask work)
{
    if (const auto pending = running.constFind(storagePath); pending != running.cend()) {
        QFuture<PathResult> shared = *pending;
        co_return co_await shared;
    }
    QPromise<PathResult> promise;
    promise.start();
    // Entered before the work starts, so that a request arriving while the work is suspended finds
    // it.
    running.insert(storagePath, promise.future());
    QPointer<FileMemoAttachmentCache> self(this);
    const auto write = std::make_shared<PendingWrite>();
    write->storagePath = storagePath;
    m_pendingWrites.append(write);
    PathResult result;
    try {
        result = co_await work(write);
    } catch (...) {
        // The table is a member of the cache, so its reference is only valid while the cache
        // exists.
        if (self) {
            running.remove(storagePath);
            m_pendingWrites.removeOne(write);
        }
        // Joined callers receive the failure through the promise, this caller through the rethrow.
        promise.setException(std::current_exception());
        promise.finish();
        throw;
    }
    if (self) {
        // The entry goes before the promise finishes, so a caller that reacts to the result by
        // asking again starts a new run.
        running.remove(storagePath);
        m_pendingWrites.removeOne(write);
        // An eviction during the work wins over whatever the work found on the way.
        if (write->cancelled)
            result.reset();
    }
    promise.addResult(result);
    promise.finish();
    co_return result;
}

QCoro::Task<FileMemoAttachmentCache::PathResult> FileMemoAttachmentCache::migrate(MemoAttachment attachment,
                                                                                  WritePtr write)
{
    const QString target = cacheFileFor(attachment);
    if (!QFileInfo::exists(target)) {
        const QString legacy = legacyFileFor(attachment);
        if (!QFileInfo::exists(legacy))
            co_return std::nullopt;
        QPointer<FileMemoAttachmentCache> self(this);
        const PathResult moved = co_await copyAtomically(legacy, target, write);
        if (!self)
            co_return std::nullopt;
        // After a failed copy the legacy file still serves the request, but is not remembered, so
        // a later find() tries the move again. If an eviction has deleted it meanwhile, there is
        // no photo.
        if (!moved)
            co_return QFileInfo::exists(legacy) ? PathResult(legacy) : std::nullopt;
        // Deleted only once the copy stands complete under its new name, so a failure on the way
        // does not lose the photo.
        QFile::remove(legacy);
        Q_EMIT m_arrivals.stored(attachment.storagePath);
    }
    touch(target);
    m_knownPaths.insert(attachment.storagePath, target);
    co_return target;
}

QCoro::Task<FileMemoAttachmentCache::PathResult> FileMemoAttachmentCache::resolveNow(MemoAttachment attachment,
                                                                                     WritePtr write)
{
    QPointer<FileMemoAttachmentCache> self(this);
    if (const PathResult found = co_await findOwn(attachment))
        co_return found;
    if (!self)
        co_return std::nullopt;
    const QString target = cacheFileFor(attachment);
    PathResult written;
    // An existing local file is the only source used: if copying it fails, the answer is empty and
    // no download follows.
    if (const std::optional<QString> source = localFileOf(attachment)) {
        written = co_await copyAtomically(*source, target, write);
    } else {
        if (!attachment.downloadUrl || attachment.downloadUrl->isEmpty())
            co_return std::nullopt;
        written = co_await downloadAtomically(*attachment.downloadUrl, target, write);
    }
    if (!self || !written)
        co_return std::nullopt;
    // Remembered and announced before pruning, so listeners do not wait for the housekeeping. The
    // write stays pending meanwhile, so an eviction during the pruning still empties the result in
    // shareByPath.
    m_knownPaths.insert(attachment.storagePath, *written);
    Q_EMIT m_arrivals.stored(attachment.storagePath);
    co_await pruneIfNeeded(*written);
    co_return written;
}

FileMemoAttachmentCache::PathResult FileMemoAttachmentCache::finishWrite(const WritePtr& write, const QString& target)
{
    // Nothing suspends between this check and the rename, so a cancellation on this thread comes
    // either before the check or after the file is in place, where the eviction's own deletion
    // finds it.
    if (write->cancelled) {
        QFile::remove(write->partPath);
        // A clear may have removed the folders that this write created again; leave none of them behind.
        const QString spaceFolder = QFileInfo(target).absolutePath();
        // rmdir removes only empty folders, so folders with other photos stay. The inner folder
        // goes first, as the user folder cannot be empty before that.
        QDir().rmdir(spaceFolder);
        QDir().rmdir(m_userFolder);
        return std::nullopt;
    }
    std::error_code error;
    // The temporary file lies in the target's own folder, so the rename replaces the target in one
    // step and readers do not see a half-written photo.
    std::filesystem::rename(fileSystemPath(write->partPath), fileSystemPath(target), error);
    if (error) {
        QFile::remove(write->partPath);
        return std::nullopt;
    }
    return target;
}

QCoro::Task<FileMemoAttachmentCache::PathResult> FileMemoAttachmentCache::copyAtomically(QString source, QString target,
                                                                                         WritePtr write)
{
    // An eviction may have come while resolveNow awaited findOwn, before there was any temporary
    // file to delete.
    if (write->cancelled)
        co_return std::nullopt;
    const QString part = target + kPartSuffix;
    write->partPath = part;
    QPointer<FileMemoAttachmentCache> self(this);
    // The task holds copies of the paths and nothing of the cache, as it may still run on its pool
    // thread after the cache is gone.
    QFuture<QString> copy = QtConcurrent::run([source, target, part] {
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return QStringLiteral("cannot create the folder");
        QFile::remove(part);
        return copyPhotoFile(source, part);
    });
    // A running copy cannot be interrupted; publishing its future lets deleteAfter wait until it
    // no longer touches the folder.
    write->copying = copy;
    const QString failure = co_await copy;
    if (!self || !failure.isEmpty()) {
        QFile::remove(part);
        co_return std::nullopt;
    }
    co_return finishWrite(write, target);
}

QCoro::Task<FileMemoAttachmentCache::PathResult>
FileMemoAttachmentCache::downloadAtomically(QString address, QString target, WritePtr write)
{
    if (write->cancelled)
        co_return std::nullopt;
    const QString part = target + kPartSuffix;
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        co_return std::nullopt;
    QFile::remove(part);
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return std::nullopt;
    write->partPath = part;
    // Points at a local variable of this coroutine, so it must be reset before the file goes out
    // of scope. An eviction closes the file through it.
    write->sink = &file;
    QPointer<FileMemoAttachmentCache> self(this);
    DownloadResult result;
    try {
        const QUrl url(address);
        result = co_await m_downloads.download(url, &file);
    } catch (...) {
        // Every download problem means the photo is unavailable for now.
        result = {};
    }
    write->sink = nullptr;
    // A file closed by an eviction fails the first test. Flushing brings out write errors, such as
    // a full disk, while the result can still be refused.
    const bool flushed = file.isOpen() && file.flush();
    // Closed before finishWrite, because Windows does not rename a file that is open in this way.
    file.close();
    if (!self || !result.isSuccess() || !flushed) {
        QFile::remove(part);
        co_return std::nullopt;
    }
    co_return finishWrite(write, target);
}

QCoro::Task<> FileMemoAttachmentCache::pruneIfNeeded(QString keepPath)
{
    QPointer<FileMemoAttachmentCache> self(this);
    QFuture<QSet<QString>> pruning = QtConcurrent::run(&m_housekeeping, pruneFolder, m_userFolder, keepPath, kMaxBytes);
    const QSet<QString> deleted = co_await pruning;
    if (!self || deleted.isEmpty())
        co_return;
    // Pruning knows only file names, so entries are matched by file, not by storage path.
    forgetPaths([&deleted](const QString&, const QString& file) { return deleted.contains(file); });
}

// Marks the matching writes as cancelled without waiting for them, and answers the copies still
// running so that the caller can await them.
QList<QFuture<QString>> FileMemoAttachmentCache::cancelWrites(const std::function<bool(const PendingWrite&)>& matches)
{
    QList<QFuture<QString>> copies;
    for (const auto& write : std::as_const(m_pendingWrites)) {
        if (!matches(*write))
            continue;
        write->cancelled = true;
        // Closed before the removal below, as Windows refuses to delete an open file. For the
        // download this means further writes fail.
        if (write->sink != nullptr)
            write->sink->close();
        if (!write->partPath.isEmpty())
            QFile::remove(write->partPath);
        // A write that has started no copy holds a default future, which is not valid and must not
        // be awaited.
        if (write->copying.isValid() && !write->copying.isFinished())
            copies.append(write->copying);
    }
    return copies;
}

QCoro::Task<> FileMemoAttachmentCache::deleteAfter(QList<QFuture<QString>> copies, std::function<QString()> deletion)
{
    QPointer<FileMemoAttachmentCache> self(this);
    // A copy creates its folder and temporary file on another thread, so deleting before it ends
    // could leave new files behind.
    for (QFuture<QString>& copy : copies)
        co_await copy;
    if (!self)
        co_return;
    QFuture<QString> deleting = QtConcurrent::run(&m_housekeeping, std::move(deletion));
    throwOnFailure(co_await deleting);
}

void FileMemoAttachmentCache::forgetPaths(
    const std::function<bool(const QString& storagePath, const QString& file)>& matches)
{
    for (auto known = m_knownPaths.begin(); known != m_knownPaths.end();) {
        if (matches(known.key(), known.value()))
            known = m_knownPaths.erase(known);
        else
            ++known;
    }
}

QCoro::Task<> FileMemoAttachmentCache::evictStoragePath(QString storagePath)
{
    // Forgetting, cancelling and queuing the deletion follow this order in all three evictions,
    // with no suspension before the writes are cancelled, so no request slips in between.
    m_knownPaths.remove(storagePath);
    QList<QFuture<QString>> copies =
        cancelWrites([&storagePath](const PendingWrite& write) { return write.storagePath == storagePath; });
    // Whole names only: the hash text of one path can be the beginning of another's.
    const QString hash = MemoPhotoCacheLayout::fileStemOf(storagePath);
    // A photo's extension is not known from its path, so each possible one is listed, finished and
    // temporary. For stem ab12 and an extension .jpg these are ab12.jpg and ab12.jpg.part.
    QSet<QString> names;
    for (const QString& extension : MemoPhotoCacheLayout::extensions()) {
        names.insert(hash + extension);
        names.insert(hash + extension + kPartSuffix);
    }
    std::function<QString()> deletion = [folder = m_userFolder, names] { return deleteNamedFiles(folder, names); };
    co_await deleteAfter(std::move(copies), std::move(deletion));
}

QCoro::Task<> FileMemoAttachmentCache::evictSpace(QString spaceId)
{
    // The space is read from the storage path, the key of the remembered files, so no attachment
    // is needed.
    forgetPaths([&spaceId](const QString& storagePath, const QString&) {
        return MemoPhotoCacheLayout::spaceOf(storagePath) == spaceId;
    });
    QList<QFuture<QString>> copies = cancelWrites(
        [&spaceId](const PendingWrite& write) { return MemoPhotoCacheLayout::spaceOf(write.storagePath) == spaceId; });
    std::function<QString()> deletion = [folder = spaceFolderFor(spaceId)] { return deleteFolder(folder); };
    co_await deleteAfter(std::move(copies), std::move(deletion));
}

QCoro::Task<> FileMemoAttachmentCache::clear()
{
    m_knownPaths.clear();
    QList<QFuture<QString>> copies = cancelWrites([](const PendingWrite&) { return true; });
    // The user folder itself goes too; the next write creates it again with mkpath.
    std::function<QString()> deletion = [folder = m_userFolder] { return deleteFolder(folder); };
    co_await deleteAfter(std::move(copies), std::move(deletion));
}

}  // namespace orsel
