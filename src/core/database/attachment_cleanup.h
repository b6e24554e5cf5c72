#pragma once

#include "core/time/date_time.h"

#include <QString>
#include <QStringList>

namespace orsel {

// A queued removal of storage objects that a delivered command made obsolete: one outbox row of the
// kind "cleanup_attachments", its payload {"paths": [...]}, every other column at its default. Its
// id and memo id are made from the command's, here only.
struct AttachmentCleanup {
    static constexpr const char* kCommandType = "cleanup_attachments";

    // The command that made the photos obsolete.
    QString commandId;
    QString spaceId;
    QString memoId;
    // The payload's "paths", in this order.
    QStringList paths;
    DateTime createdAt;

    // "attachment-cleanup:" and the command's id: the one row of the command's clean-up, however
    // often the command is delivered.
    [[nodiscard]] QString id() const;
    // The command's memo id, ":attachment-cleanup:" and the command's id: a memo id of the
    // clean-up's own, so that it neither waits for nor blocks the memo's commands, and its success
    // marks no memo row.
    [[nodiscard]] QString queuedMemoId() const;
    // The memo whose photos a queued clean-up removes, read back from its row's memo id.
    [[nodiscard]] static QString memoIdOfQueued(const QString& queuedMemoId);
};

}  // namespace orsel
