/*
 * Lets sync code that knows only the MemoSyncAttachmentCache interface work on the file cache.
 * Each call is handed on with its arguments moved, and the cache's own task is returned directly,
 * so results and failures reach the caller unchanged. It holds a reference and no other state.
 */
#pragma once

#include "features/memos/data/file_memo_attachment_cache.h"
#include "features/memos/data/memo_sync_attachment_cache.h"

namespace orsel {

// The user's photo cache on disk as the sync side sees it.
class MemoSyncFileAttachmentCache final : public MemoSyncAttachmentCache {
public:
    // cache must outlive this.
    explicit MemoSyncFileAttachmentCache(FileMemoAttachmentCache& cache) : m_cache(cache) {}

    QCoro::Task<std::optional<QString>> find(MemoAttachment attachment, MemoStoragePathOwner owner) override
    {
        return m_cache.find(std::move(attachment), std::move(owner));
    }
    QCoro::Task<std::optional<QString>> resolve(MemoAttachment attachment, MemoStoragePathOwner owner) override
    {
        return m_cache.resolve(std::move(attachment), std::move(owner));
    }
    QCoro::Task<> evictStoragePath(QString storagePath) override
    {
        return m_cache.evictStoragePath(std::move(storagePath));
    }

private:
    FileMemoAttachmentCache& m_cache;
};

}  // namespace orsel
