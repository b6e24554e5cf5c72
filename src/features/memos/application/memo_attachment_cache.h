#pragma once

#include "features/memos/domain/memo_attachment.h"
#include "features/memos/domain/memo_attachment_storage_path.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orsel {

class MemoAttachmentArrivals;

// Finds a local file for a memo photo. A photo is looked up for the memo that shows it: a storage
// path outside "<space id>/<memo id>/" of that memo never yields a file.
class MemoAttachmentCache {
public:
    virtual ~MemoAttachmentCache() = default;

    // A local file showing the photo, fetched when needed; none when it cannot be obtained.
    virtual QCoro::Task<std::optional<QString>> resolve(MemoAttachment attachment, MemoStoragePathOwner owner) = 0;
    // An already known or existing local file, without waiting.
    [[nodiscard]] virtual std::optional<QString> findSync(const MemoAttachment& attachment,
                                                          const MemoStoragePathOwner& owner) = 0;
    // The photo's own local file (a staged or cached copy) when it lies inside this program's photo
    // folders; a local path that points anywhere else is never read.
    [[nodiscard]] virtual std::optional<QString> localFileOf(const MemoAttachment& attachment) const = 0;
    // Where the cache tells of the files it stores; none for a cache that never stores one.
    [[nodiscard]] virtual MemoAttachmentArrivals* arrivals() { return nullptr; }
};

}  // namespace orsel
