#pragma once

#include "features/memos/domain/memo_attachment.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orsel {

// Finds a local file for a memo photo.
class MemoAttachmentCache {
public:
    virtual ~MemoAttachmentCache() = default;

    // A local file showing the photo, fetched when needed; none when it cannot be obtained.
    virtual QCoro::Task<std::optional<QString>> resolve(MemoAttachment attachment) = 0;
    // An already known or existing local file, without waiting.
    [[nodiscard]] virtual std::optional<QString> findSync(const MemoAttachment& attachment) = 0;
};

}  // namespace orsel
