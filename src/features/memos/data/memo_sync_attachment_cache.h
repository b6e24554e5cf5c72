#pragma once

#include "features/memos/domain/memo_attachment.h"
#include "features/memos/domain/memo_attachment_storage_path.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orsel {

// What the sync side needs of the user's photo cache beyond MemoAttachmentCache: a lookup that
// never downloads, and the eviction of one storage path after its object was removed. Lookups name
// the memo of the photo, whose "<space id>/<memo id>/" the storage path must start with.
class MemoSyncAttachmentCache {
public:
    virtual ~MemoSyncAttachmentCache() = default;

    // A cached file (or one moved over from an older layout), without downloading.
    virtual QCoro::Task<std::optional<QString>> find(MemoAttachment attachment, MemoStoragePathOwner owner) = 0;
    // A cached file, else one copied from the local path, else one downloaded from the address.
    virtual QCoro::Task<std::optional<QString>> resolve(MemoAttachment attachment, MemoStoragePathOwner owner) = 0;
    // Deletes the cached files of exactly that storage path.
    virtual QCoro::Task<> evictStoragePath(QString storagePath) = 0;
};

}  // namespace orsel
