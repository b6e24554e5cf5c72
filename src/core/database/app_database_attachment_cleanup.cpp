/*
 * Stores the removal of obsolete storage objects as a row of the outbox table, with the paths as
 * JSON in its payload. The row's id and memo id are both built from the command's id, so queueing
 * and dropping find the same row without a lookup.
 */
#include "core/database/app_database.h"

namespace orsel {
namespace {

const QString kCleanupIdPrefix = QStringLiteral("attachment-cleanup:");
const QString kCleanupMemoMarker = QStringLiteral(":attachment-cleanup:");

OutboxCommandsCompanion cleanupRow(const AttachmentCleanup& cleanup)
{
    Json paths = Json::array();
    for (const QString& path : cleanup.paths)
        paths.push_back(path.toStdString());
    Json payload = Json::object();
    payload["paths"] = std::move(paths);
    return OutboxCommandsCompanion{.id = cleanup.id(),
                                   .spaceId = cleanup.spaceId,
                                   .memoId = cleanup.queuedMemoId(),
                                   .commandType = QString::fromLatin1(AttachmentCleanup::kCommandType),
                                   .payloadJson = toJsonText(payload),
                                   .createdAt = cleanup.createdAt};
}

}  // namespace

QString AttachmentCleanup::id() const
{
    return kCleanupIdPrefix + commandId;
}

QString AttachmentCleanup::queuedMemoId() const
{
    return memoId + kCleanupMemoMarker + commandId;
}

QString AttachmentCleanup::memoIdOfQueued(const QString& queuedMemoId)
{
    // Keeps the text before the first marker: "m1:attachment-cleanup:c7" gives "m1". An id without
    // the marker comes back whole.
    return queuedMemoId.section(kCleanupMemoMarker, 0, 0);
}

QCoro::Task<> AppDatabase::queueAttachmentCleanup(AttachmentCleanup cleanup)
{
    const OutboxCommandsCompanion row = cleanupRow(cleanup);
    // The id depends on the command alone, so a repeated delivery collides with the queued row and
    // the insert is skipped.
    QCoro::Task<std::int64_t> inserted = m_outbox.insert(*this, row, InsertMode::OrIgnore);
    co_await std::move(inserted);
}

QCoro::Task<> AppDatabase::dropAttachmentCleanup(AttachmentCleanup cleanup)
{
    // Matches by id only; the paths and times of the given clean-up play no part.
    QCoro::Task<std::int64_t> removed = m_outbox.remove(*this, SqlFilter::equals("id", cleanup.id()));
    co_await std::move(removed);
}

}  // namespace orsel
