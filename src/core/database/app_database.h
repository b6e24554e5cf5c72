#pragma once

#include "core/database/attachment_cleanup.h"
#include "core/database/database.h"
#include "core/database/database_watch.h"
#include "core/database/local_memo.h"
#include "core/database/local_memo_receipt.h"
#include "core/database/outbox_command.h"
#include "core/database/outbox_queue_reading.h"
#include "core/database/sync_cursor.h"
#include "core/database/table_accessor.h"

#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace orsel {

// The outcome of a retryable send failure.
struct CommandRetry {
    std::optional<QString> code;
    std::optional<QString> message;
    // Stored rounded up to the whole second, so the command never falls due before it.
    DateTime nextAttemptAt;
    bool pause = false;
};

// The outcome of a permanent send failure.
struct CommandDeadLetter {
    std::optional<QString> code;
    std::optional<QString> message;
    DateTime failedAt;
};

struct SyncCursorKey {
    QString spaceId;
    QString resourceType;
};

struct ReceiptScope {
    QString spaceId;
    QString userId;
};

using LocalMemoList = std::vector<LocalMemo>;
using LocalMemoReceiptList = std::vector<LocalMemoReceipt>;

// The signed-in user's local database: memos, the user's receipts, the outbox and the sync
// cursors. Generic writes go through the table accessors with an executor (the database, or the
// DatabaseTransaction handed to a transaction body); the named queries below serve the sync side.
class AppDatabase final : public Database {
    Q_OBJECT

public:
    // The user's own file in the application-support folder, adopting the shared file of earlier
    // versions when it is the user's. Returns at once; the file work runs before the first statement.
    [[nodiscard]] static std::unique_ptr<AppDatabase> forUser(const QString& userId, QObject* parent = nullptr);
    // A database at an explicit path, with the same schema steps; for tools, tests and benchmarks.
    // Either way a damaged file is refused when it is opened and left as it is: opened() and every
    // statement fail with DatabaseDamagedError.
    [[nodiscard]] static std::unique_ptr<AppDatabase> atPath(const QString& path, QObject* parent = nullptr);
    // "orsel_bim_user_" and the user key text.
    [[nodiscard]] static QString userDatabaseName(const QString& userId);
    // A job still running on the worker (a merge saving its cursor) reads the table accessors.
    ~AppDatabase() override;

    [[nodiscard]] const TableAccessor<LocalMemosCompanion>& localMemos() const { return m_localMemos; }
    [[nodiscard]] const TableAccessor<LocalMemoReceiptsCompanion>& localMemoReceipts() const { return m_receipts; }
    [[nodiscard]] const TableAccessor<OutboxCommandsCompanion>& outboxCommands() const { return m_outbox; }
    [[nodiscard]] const TableAccessor<SyncCursorsCompanion>& syncCursors() const { return m_cursors; }

    // Unfinished commands of the space ("pending", "sending", "paused"), oldest first.
    QCoro::Task<std::vector<OutboxCommand>> pendingCommands(QString spaceId);
    // Of those, the first of each memo, oldest first, up to and including the first head that
    // stopAfter (called on the worker thread) answers true for: all a sender needs to choose its
    // next command, without reading the whole queue before every send.
    QCoro::Task<std::vector<OutboxCommand>>
    pendingHeadCommands(QString spaceId, std::function<bool(const OutboxCommand&)> stopAfter = {});
    // Deletes the command; marks its memo "synced" when no unfinished command of it is left.
    QCoro::Task<> markCommandSucceeded(OutboxCommand command);
    // The space's unfinished commands, for a sender that records many outcomes in a row.
    QCoro::Task<QueuedCommands> readOutboxQueue(QString spaceId);
    // The same as markCommandSucceeded(command), in one trip to the worker, with the memo's other
    // unfinished commands looked up by the sequences a reading holds and only the commands queued
    // after the reading read: the cost stays the same however long the queue is. Answers the
    // space's commands queued after the reading, for it to take in.
    QCoro::Task<QueuedCommands> markCommandSucceeded(OutboxCommand command, OutboxSuccessLookup lookup);
    QCoro::Task<> markCommandRetry(OutboxCommand command, CommandRetry retry);
    // The command and every later unfinished command of its memo become dead letters; the memo "failed".
    QCoro::Task<> deadLetterCommandAndTail(OutboxCommand command, CommandDeadLetter deadLetter);
    // Paused commands of the space become pending again with a fresh attempt count.
    QCoro::Task<std::int64_t> resumePaused(QString spaceId);
    QCoro::Task<std::int64_t> deadLetterCount(QString spaceId);
    // Queues the clean-up; when a row of its id is queued already, that row stays as it is.
    QCoro::Task<> queueAttachmentCleanup(AttachmentCleanup cleanup);
    // Deletes the clean-up's row, its work done.
    QCoro::Task<> dropAttachmentCleanup(AttachmentCleanup cleanup);

    // Ids of the space's memos whose sync state is not "synced", deleted ones included.
    QCoro::Task<QSet<QString>> unsyncedMemoIds(DatabaseExecutor& executor, QString spaceId);
    QCoro::Task<QSet<QString>> unsyncedMemoIds(QString spaceId) { return unsyncedMemoIds(*this, std::move(spaceId)); }
    QCoro::Task<std::optional<SyncCursor>> syncCursor(DatabaseExecutor& executor, SyncCursorKey key);
    QCoro::Task<std::optional<SyncCursor>> syncCursor(SyncCursorKey key) { return syncCursor(*this, std::move(key)); }
    // Inserts the cursor, or overwrites the one of the same space and resource.
    QCoro::Task<> saveSyncCursor(DatabaseExecutor& executor, SyncCursor cursor);
    QCoro::Task<> saveSyncCursor(SyncCursor cursor) { return saveSyncCursor(*this, std::move(cursor)); }
    // The same, on the worker, inside work that already runs there (a merge and its cursor in one
    // transaction).
    void saveSyncCursor(SqliteConnection& connection, const SyncCursor& cursor) const;

    // Every memo row of the space, deleted ones too, by sort order then creation time, both descending.
    [[nodiscard]] std::unique_ptr<DatabaseWatch<LocalMemoList>>
    watchMemos(QString spaceId, DatabaseWatch<LocalMemoList>::DataHandler onData,
               DatabaseWatch<LocalMemoList>::ErrorHandler onError = {});
    // The receipts of that space and user.
    [[nodiscard]] std::unique_ptr<DatabaseWatch<LocalMemoReceiptList>>
    watchReceipts(ReceiptScope scope, DatabaseWatch<LocalMemoReceiptList>::DataHandler onData,
                  DatabaseWatch<LocalMemoReceiptList>::ErrorHandler onError = {});

    // Deletes the space's commands, receipts, cursors and memos in one transaction.
    QCoro::Task<> clearSpace(QString spaceId);
    // Empties the four tables in one transaction; tables and schema version stay.
    QCoro::Task<> clearAllLocalData();

private:
    explicit AppDatabase(DatabaseOpening opening, QObject* parent);

    TableAccessor<LocalMemosCompanion> m_localMemos;
    TableAccessor<LocalMemoReceiptsCompanion> m_receipts;
    TableAccessor<OutboxCommandsCompanion> m_outbox;
    TableAccessor<SyncCursorsCompanion> m_cursors;
};

}  // namespace orsel
