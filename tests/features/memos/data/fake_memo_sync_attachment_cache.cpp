/*
 * Mimics a photo cache with a set of storage paths: resolve adds a path, find answers for paths in
 * the set, and evictStoragePath removes one. Calls are recorded before a forced failure is thrown,
 * so failed attempts show up too, while the set stays as it was.
 */
#include "fake_memo_sync_attachment_cache.h"

#include "core/util/app_failure.h"

namespace orsel::test {

QCoro::Task<std::optional<QString>> FakeMemoSyncAttachmentCache::find(MemoAttachment attachment,
                                                                      MemoStoragePathOwner owner)
{
    found << attachment.storagePath;
    // find and resolve share this list, so it shows both kinds of lookup in call order.
    owners << owner.spaceId + u'/' + owner.memoId;
    if (!cachedPaths.contains(attachment.storagePath))
        co_return std::nullopt;
    co_return QStringLiteral("/cache/") + attachment.storagePath;
}

QCoro::Task<std::optional<QString>> FakeMemoSyncAttachmentCache::resolve(MemoAttachment attachment,
                                                                         MemoStoragePathOwner owner)
{
    resolved << attachment;
    owners << owner.spaceId + u'/' + owner.memoId;
    if (failResolve)
        throw AppFailure(QStringLiteral("디스크가 가득 찼습니다"));
    cachedPaths.insert(attachment.storagePath);
    co_return QStringLiteral("/cache/") + attachment.storagePath;
}

QCoro::Task<> FakeMemoSyncAttachmentCache::evictStoragePath(QString storagePath)
{
    evicted << storagePath;
    if (failEvict)
        throw AppFailure(QStringLiteral("사용 중인 파일"));
    cachedPaths.remove(storagePath);
    co_return;
}

}  // namespace orsel::test
