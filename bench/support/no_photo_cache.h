/*
 * Answers both lookups with no value and ignores evictions, each without waiting on anything, so
 * code that requires a cache runs with no photo work in its timings.
 */
#pragma once

#include "features/memos/data/memo_sync_attachment_cache.h"

namespace orsel::bench {

// The sync benchmarks never show photos.
class NoPhotoCache final : public MemoSyncAttachmentCache {
public:
    QCoro::Task<std::optional<QString>> find(MemoAttachment, MemoStoragePathOwner) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> resolve(MemoAttachment, MemoStoragePathOwner) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<> evictStoragePath(QString) override { co_return; }
};

}  // namespace orsel::bench
