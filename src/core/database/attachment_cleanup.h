#pragma once

#include "core/time/date_time.h"

#include <QString>
#include <QStringList>

namespace orsel {

// A queued removal of storage objects that a delivered command made obsolete: one outbox row of the
// kind "cleanup_attachments", its payload {"paths": [...]}, every other column at its default.
struct AttachmentCleanup {
    static constexpr const char* kCommandType = "cleanup_attachments";

    QString id;
    QString spaceId;
    // A memo id of the clean-up's own, so that it neither waits for nor blocks the memo's commands.
    QString memoId;
    // The payload's "paths", in this order.
    QStringList paths;
    DateTime createdAt;
};

}  // namespace orsel
