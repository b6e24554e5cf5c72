#pragma once

#include "features/memos/application/memo_attachment_arrivals.h"
#include "features/memos/application/memo_attachment_cache.h"
#include "features/memos/application/memo_photo_folders.h"
#include "features/memos/data/memo_photo_cache_layout.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace orsel {

class DownloadClient;

// The signed-in user's photos on disk, keyed by each photo's backend storage path. Files are written
// through a ".part" file and renamed, so readers never see half a photo; the folder is kept at or below
// kMaxBytes by deleting the photos used longest ago. One per user, shared by all of the user's stores.
// Every lookup names the memo asking, and a storage path outside that memo's "<space>/<memo>/" finds
// nothing; local files are copied in only from this user's photo folders.
class FileMemoAttachmentCache final : public QObject, public MemoAttachmentCache {
    Q_OBJECT

public:
    static constexpr qint64 kMaxBytes = 524'288'000;

    struct Folders {
        // The per-user application-support folder of the application.
        QString supportFolder;
        // The user key text of the signed-in user.
        QString userKey;
    };

    // downloads must outlive the cache.
    FileMemoAttachmentCache(Folders folders, DownloadClient& downloads, QObject* parent = nullptr);
    ~FileMemoAttachmentCache() override;

    // Where this user's photos lie: support folder, "orsel_bim", "memo_images", user key.
    [[nodiscard]] const QString& userFolder() const { return m_folders.cacheFolder; }
    // The staging folder of the user's picker and this cache's folder.
    [[nodiscard]] const MemoPhotoFolders& photoFolders() const { return m_folders; }
    [[nodiscard]] const MemoPhotoCacheLayout& layout() const { return m_layout; }

    // Never touches a file beyond two existence checks.
    [[nodiscard]] std::optional<QString> findSync(const MemoAttachment& attachment,
                                                  const MemoStoragePathOwner& owner) override;
    [[nodiscard]] std::optional<QString> localFileOf(const MemoAttachment& attachment) const override;
    [[nodiscard]] MemoAttachmentArrivals* arrivals() override { return &m_arrivals; }
    // A cached file (moved over from the older flat layout when needed), marked as just used.
    QCoro::Task<std::optional<QString>> find(MemoAttachment attachment, MemoStoragePathOwner owner);
    // A cached file, else one copied from the attachment's local file when it lies in the photo
    // folders, else one downloaded from its download address; none when neither works. One
    // resolution per storage path runs at a time.
    QCoro::Task<std::optional<QString>> resolve(MemoAttachment attachment, MemoStoragePathOwner owner) override;

    // The evictions also stop running writes of what they evict, so nothing comes back afterwards.
    QCoro::Task<> evictStoragePath(QString storagePath);
    QCoro::Task<> evictSpace(QString spaceId);
    QCoro::Task<> clear();

private:
    using PathResult = std::optional<QString>;
    struct PendingWrite;
    using WritePtr = std::shared_ptr<PendingWrite>;
    using PathTask = std::function<QCoro::Task<PathResult>(WritePtr)>;

    QCoro::Task<PathResult> shareByPath(QHash<QString, QFuture<PathResult>>& running, QString storagePath,
                                        PathTask work);
    QCoro::Task<PathResult> findOwn(MemoAttachment attachment);
    QCoro::Task<PathResult> migrate(MemoAttachment attachment, WritePtr write);
    QCoro::Task<PathResult> resolveNow(MemoAttachment attachment, WritePtr write);
    QCoro::Task<PathResult> copyAtomically(QString source, QString target, WritePtr write);
    QCoro::Task<PathResult> downloadAtomically(QString address, QString target, WritePtr write);
    QCoro::Task<> pruneIfNeeded(QString keepPath);

    [[nodiscard]] QString cacheFileFor(const MemoAttachment& attachment) const;
    [[nodiscard]] QString legacyFileFor(const MemoAttachment& attachment) const;
    [[nodiscard]] QString spaceFolderFor(const QString& spaceId) const;
    [[nodiscard]] std::optional<QString> findSyncOwn(const MemoAttachment& attachment);

    PathResult finishWrite(const WritePtr& write, const QString& target);
    // Answers the copies still running for the cancelled writes: they must end before their folder goes.
    QList<QFuture<QString>> cancelWrites(const std::function<bool(const PendingWrite&)>& matches);
    QCoro::Task<> deleteAfter(QList<QFuture<QString>> copies, std::function<QString()> deletion);
    void forgetPaths(const std::function<bool(const QString& storagePath, const QString& file)>& matches);

    MemoPhotoFolders m_folders;
    MemoAttachmentArrivals m_arrivals;
    QString m_userFolder;
    MemoPhotoCacheLayout m_layout;
    DownloadClient& m_downloads;
    QHash<QString, QFuture<PathResult>> m_inFlight;
    QHash<QString, QFuture<PathResult>> m_migrations;
    QHash<QString, QString> m_knownPaths;
    QList<std::shared_ptr<PendingWrite>> m_pendingWrites;
    // Pruning and evictions run here one at a time, so two of them never delete for the same reason.
    QThreadPool m_housekeeping;
};

}  // namespace orsel
