#pragma once

#include "features/memos/data/memo_sync_attachment_cache.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

namespace orsel::test {

// A photo cache in memory: storage paths it "holds" answer a file name below /cache; every call is
// recorded.
class FakeMemoSyncAttachmentCache final : public MemoSyncAttachmentCache {
public:
    QCoro::Task<std::optional<QString>> find(MemoAttachment attachment, MemoStoragePathOwner owner) override;
    QCoro::Task<std::optional<QString>> resolve(MemoAttachment attachment, MemoStoragePathOwner owner) override;
    QCoro::Task<> evictStoragePath(QString storagePath) override;

    QSet<QString> cachedPaths;
    QList<MemoAttachment> resolved;
    // The memo each lookup was made for, as "<space id>/<memo id>".
    QStringList owners;
    QStringList found;
    QStringList evicted;
    bool failResolve = false;
    bool failEvict = false;
};

}  // namespace orsel::test
