/*
 * Holds the shared steps under the memo operations: finding and updating a row, writing a receipt,
 * queueing a command and deleting replaced photo files. recordChange is the centre, taking an
 * optional row update, an optional receipt and a command in that order. The helpers that touch the
 * database take an executor instead of opening a transaction, so the caller decides what commits
 * together.
 */
#include "features/memos/data/drift_memo_local_data_source.h"

#include "core/log/debug_log.h"
#include "core/util/uuid.h"

#include <QFile>
#include <QFileInfo>

namespace orsel {

namespace {

// Braced temporaries stay out of co_await expressions: GCC 12 miscompiles them in coroutines.
std::vector<const char*> receiptKey()
{
    // One receipt exists per memo and user; a second one conflicts on this pair and updates the
    // first.
    return {"memo_id", "user_id"};
}

}  // namespace

const QString DriftMemoLocalDataSource::kPending = QStringLiteral("pending");
// The accessors hold no database of their own; each call is handed the executor to run on.
const TableAccessor<LocalMemosCompanion> DriftMemoLocalDataSource::kMemos{};
const TableAccessor<LocalMemoReceiptsCompanion> DriftMemoLocalDataSource::kReceipts{};
const TableAccessor<OutboxCommandsCompanion> DriftMemoLocalDataSource::kOutbox{};

// Keeps only a reference to the database but its own copy of the folders.
DriftMemoLocalDataSource::DriftMemoLocalDataSource(AppDatabase& database, MemoPhotoFolders photoFolders)
    : m_database(database), m_photoFolders(std::move(photoFolders))
{
}

std::unique_ptr<DatabaseWatch<LocalMemoList>>
DriftMemoLocalDataSource::watchMemos(QString spaceId, DatabaseWatch<LocalMemoList>::DataHandler onData,
                                     DatabaseWatch<LocalMemoList>::ErrorHandler onError)
{
    return m_database.watchMemos(std::move(spaceId), std::move(onData), std::move(onError));
}

std::unique_ptr<DatabaseWatch<LocalMemoReceiptList>>
DriftMemoLocalDataSource::watchReceipts(ReceiptScope scope, DatabaseWatch<LocalMemoReceiptList>::DataHandler onData,
                                        DatabaseWatch<LocalMemoReceiptList>::ErrorHandler onError)
{
    return m_database.watchReceipts(std::move(scope), std::move(onData), std::move(onError));
}

// Must run inside the caller's transaction: if queueing the command fails, the row and receipt
// have to roll back with it.
QCoro::Task<> DriftMemoLocalDataSource::recordChange(DatabaseExecutor& executor, LocalChange change)
{
    if (change.row) {
        // Set here so that callers passing a row need not mark it; those that write the row
        // themselves must do so.
        change.row->syncState = kPending;
        co_await updateMemoRow(executor, change.memoId, std::move(*change.row));
    }
    if (change.seenBy)
        co_await writeReceipt(executor, change.memoId, change.spaceId, *change.seenBy, change.at);
    // Every call queues a command, even with neither row nor receipt, as for the completion that
    // follows a toggle.
    OutboxCommandsCompanion command{.id = newUuidV4(),
                                    .spaceId = change.spaceId,
                                    .memoId = change.memoId,
                                    .commandType = QString(change.commandType),
                                    .payloadJson = toJsonText(change.payload),
                                    .createdAt = change.at};
    co_await kOutbox.insert(executor, std::move(command));
}

// The item operations call this first, so a missing memo fails them before anything is written or
// queued.
QCoro::Task<LocalMemo> DriftMemoLocalDataSource::requireMemo(DatabaseExecutor& executor, QString memoId)
{
    SqlFilter byId = SqlFilter::equals("id", memoId);
    co_return co_await kMemos.single(executor, std::move(byId));
}

QCoro::Task<std::optional<LocalMemo>> DriftMemoLocalDataSource::findMemo(DatabaseExecutor& executor, QString memoId)
{
    SqlFilter byId = SqlFilter::equals("id", memoId);
    co_return co_await kMemos.singleOrNone(executor, std::move(byId));
}

// Columns left unset in the companion keep their values; renumbering relies on this to leave the
// neighbours' sync state alone.
QCoro::Task<> DriftMemoLocalDataSource::updateMemoRow(DatabaseExecutor& executor, QString memoId,
                                                      LocalMemosCompanion row)
{
    SqlFilter byId = SqlFilter::equals("id", memoId);
    co_await kMemos.update(executor, std::move(row), std::move(byId));
}

QCoro::Task<> DriftMemoLocalDataSource::writeReceipt(DatabaseExecutor& executor, QString memoId, QString spaceId,
                                                     QString userId, DateTime seenAt)
{
    LocalMemoReceiptsCompanion row{
        .memoId = std::move(memoId), .spaceId = std::move(spaceId), .userId = std::move(userId), .seenAt = seenAt};
    co_await kReceipts.insertOnConflictUpdate(executor, std::move(row), receiptKey());
}

// Deleted memos remain as rows with deleted_at set, so they have to be filtered out.
SqlFilter DriftMemoLocalDataSource::openMemosOf(const QString& spaceId)
{
    return SqlFilter::equals("space_id", spaceId) && SqlFilter::isNull("deleted_at") && SqlFilter::isNull("done_at");
}

// Creation time settles equal sort orders, newer first. createMemo and reorderMemo both depend on
// the highest order coming first.
std::vector<SqlOrder> DriftMemoLocalDataSource::displayOrder()
{
    return {SqlOrder{"sort_order", true}, SqlOrder{"created_at", true}};
}

// Takes the folders as an argument, so it needs no live data source. A file that cannot be deleted
// is logged and the rest still get their turn.
void DriftMemoLocalDataSource::deleteReplacedLocalFiles(const QStringList& paths, const MemoPhotoFolders& folders)
{
    for (const QString& path : paths) {
        // Skips directories and files already gone, so a path listed twice does no harm.
        if (!QFileInfo(path).isFile())
            continue;
        // Resolving first means neither "..", nor a link, nor a relative path can point outside.
        const std::optional<QString> resolved = folders.existingFileInside(path);
        if (!resolved) {
            debugLine(QStringLiteral("Kept a replaced memo photo outside the photo folders: path=") + path);
            continue;
        }
        // Removes the resolved path, not the one passed in, so the file deleted is the one that
        // was checked.
        if (!QFile::remove(*resolved))
            debugLine(QStringLiteral("Could not delete a replaced memo photo: path=") + *resolved);
    }
}

}  // namespace orsel
