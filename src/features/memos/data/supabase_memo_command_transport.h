#pragma once

#include "core/json/json.h"
#include "features/memos/data/memo_command_transport.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace orsel {

class AppDatabase;
class BackendClient;
class MemoSyncAttachmentCache;

// The three backend calls of a command delivery, as function values so that tests can stand in.
struct MemoCommandBackend {
    std::function<QCoro::Task<>(OutboxCommand command, Json payload)> executeCommand;
    std::function<QCoro::Task<>(QString storagePath, QString localPath, std::optional<QString> contentType)> uploadFile;
    std::function<QCoro::Task<>(QStringList storagePaths)> removeFiles;

    // "execute_memo_command" and the bucket "memo-images" of the client.
    [[nodiscard]] static MemoCommandBackend forClient(BackendClient& client);
};

// Delivers one outbox command: uploads the photos a "create" or "update" brings, calls the remote
// procedure, then removes the photos the command made obsolete. Backend refusals become
// MemoCommandFailure (permanent or not); the retry policy is the outbox's. Removals that cannot run
// at once are queued as "cleanup_attachments" commands of their own and sent later like any other.
class SupabaseMemoCommandTransport final : public MemoCommandTransport {
public:
    static constexpr const char* kBucket = "memo-images";

    // database and cache must outlive the transport.
    SupabaseMemoCommandTransport(MemoCommandBackend backend, AppDatabase& database, MemoSyncAttachmentCache& cache);

    QCoro::Task<> send(OutboxCommand command) override;

private:
    QCoro::Task<> deliver(OutboxCommand command, QStringList* uploaded);
    QCoro::Task<Json> uploadAttachments(OutboxCommand command, Json attachments, QStringList* uploaded);
    QCoro::Task<> enqueueAndTryAttachmentCleanup(OutboxCommand command, QStringList paths);
    QCoro::Task<> removeAndEvictAttachments(QStringList paths);
    QCoro::Task<> sendAttachmentCleanup(OutboxCommand command);

    MemoCommandBackend m_backend;
    AppDatabase& m_database;
    MemoSyncAttachmentCache& m_cache;
};

}  // namespace orsel
