#include "core/database/app_database.h"

namespace orsel {
namespace {

OutboxCommandsCompanion cleanupRow(const AttachmentCleanup& cleanup)
{
    Json paths = Json::array();
    for (const QString& path : cleanup.paths)
        paths.push_back(path.toStdString());
    Json payload = Json::object();
    payload["paths"] = std::move(paths);
    return OutboxCommandsCompanion{.id = cleanup.id,
                                   .spaceId = cleanup.spaceId,
                                   .memoId = cleanup.memoId,
                                   .commandType = QString::fromLatin1(AttachmentCleanup::kCommandType),
                                   .payloadJson = toJsonText(payload),
                                   .createdAt = cleanup.createdAt};
}

}  // namespace

QCoro::Task<> AppDatabase::queueAttachmentCleanup(AttachmentCleanup cleanup)
{
    const OutboxCommandsCompanion row = cleanupRow(cleanup);
    QCoro::Task<std::int64_t> inserted = m_outbox.insert(*this, row, InsertMode::OrIgnore);
    co_await std::move(inserted);
}

}  // namespace orsel
