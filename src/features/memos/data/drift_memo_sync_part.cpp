#include "features/memos/data/drift_memo_local_data_source.h"

#include "core/log/debug_log.h"
#include "features/memos/data/memo_json_columns.h"

#include <QFuture>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace orsel {

namespace {

const QString kSynced = QStringLiteral("synced");
const Utf8Text kSyncedText{kSynced.toUtf8()};

// One backend row, converted before the transaction so the worker only binds and steps.
struct PreparedUpsert {
    QString id;
    // Every column in table order, then the merged space for the skip rule.
    SqlArguments values;
    QByteArray attachmentsText;
    // Photos of the new version that have a local copy.
    QSet<QString> localPaths;
};

using PreparedUpserts = std::vector<PreparedUpsert>;

// The worker's side of one page, carried from one chunk of rows to the next.
struct MemoMergeWorkerState {
    // Stored photo lists that name a local copy, by memo id.
    QHash<QString, QByteArray> storedPhotos;
    // Local files that the merged versions no longer name.
    QStringList replaced;
};

// Rows are converted in chunks on the thread pool, and the worker stores each chunk as soon as
// it is ready: a page of JSON columns to encode never waits on this thread, nor the other way round.
constexpr std::size_t kMergeChunkRows = 64;

// Text goes to the worker as UTF-8 already, so binding a page converts nothing there.
SqlValue mergeValue(const QString& text)
{
    return Utf8Text{text.toUtf8()};
}
SqlValue mergeValue(const std::optional<QString>& text)
{
    return text ? mergeValue(*text) : SqlValue();
}
SqlValue mergeValue(const OptionalDateTime& time)
{
    return sqlValue(time);
}

QStringList columnNames(const auto& table)
{
    QStringList names;
    for (const auto& column : table.columns)
        names << QString::fromUtf8(column.name);
    return names;
}

// "INSERT INTO t (a, b) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET a = excluded.a, b = excluded.b", unterminated.
QString upsertSql(const auto& table, const QStringList& key)
{
    QStringList names;
    QStringList marks;
    QStringList assignments;
    for (const QString& name : columnNames(table)) {
        const QString quoted = quoteIdentifier(name);
        names << quoted;
        marks << QStringLiteral("?");
        assignments << quoted + QLatin1String(" = excluded.") + quoted;
    }
    QStringList keyColumns;
    for (const QString& column : key)
        keyColumns << quoteIdentifier(column);
    return QLatin1String("INSERT INTO ") + quoteIdentifier(QString::fromUtf8(table.name)) + QLatin1String(" (") +
           names.join(QLatin1String(", ")) + QLatin1String(") VALUES (") + marks.join(QLatin1String(", ")) +
           QLatin1String(") ON CONFLICT(") + keyColumns.join(QLatin1String(", ")) + QLatin1String(") DO UPDATE SET ") +
           assignments.join(QLatin1String(", "));
}

// The merge rules in the upsert itself, checked against the stored row inside the transaction:
// a memo of the merged space with unsent changes ("pending" or "failed") is kept, and so is a
// stored version newer than the backend's.
const QString& memoUpsertSql()
{
    static const QString sql =
        upsertSql(LocalMemo::table(), {QStringLiteral("id")}) +
        QLatin1String(R"( WHERE NOT ("local_memos"."space_id" = ? AND "local_memos"."sync_state" <> 'synced'))"
                      R"( AND ("local_memos"."remote_updated_at" IS NULL OR excluded."remote_updated_at" IS NULL)"
                      R"( OR excluded."remote_updated_at" >= "local_memos"."remote_updated_at");)");
    return sql;
}

const QString& receiptUpsertSql()
{
    static const QString sql =
        upsertSql(LocalMemoReceipt::table(), {QStringLiteral("memo_id"), QStringLiteral("user_id")}) + QLatin1Char(';');
    return sql;
}

std::optional<std::int64_t> databaseSeconds(const OptionalDateTime& time)
{
    return time ? std::optional(time->toDatabaseSeconds()) : std::nullopt;
}

QSet<QString> localPathsOf(const JsonObjects& photos)
{
    QSet<QString> paths;
    for (const Json& photo : photos) {
        if (const std::optional<QString> path = jsonString(photo, "local_path"))
            paths.insert(*path);
    }
    return paths;
}

// Null when the row can be stored; otherwise why it is skipped.
QString memoRowProblem(const RemoteMemoRow& row, const QString& spaceId)
{
    if (row.id.isEmpty())
        return QStringLiteral("it has no id");
    if (row.spaceId != spaceId)
        return QStringLiteral("it belongs to space ") + row.spaceId;
    if (std::isnan(row.sortOrder))
        return QStringLiteral("its sort order is not a number");
    return {};
}

// Every column of "local_memos", in table order; absent backend values are null.
// spaceText is the row's space, already checked to be the merged one, as UTF-8.
SqlArguments memoRowValues(const RemoteMemoRow& row, const Utf8Text& spaceText, const QByteArray& attachmentsText,
                           const DateTime& fetchedAt)
{
    SqlArguments values{mergeValue(row.id),
                        spaceText,
                        mergeValue(row.authorId),
                        mergeValue(row.content),
                        sqlValue(row.createdAt.value_or(fetchedAt)),
                        mergeValue(row.dueOn),
                        mergeValue(row.remindAt),
                        mergeValue(row.doneAt),
                        mergeValue(row.doneBy),
                        mergeValue(row.deletedAt),
                        mergeValue(row.updatedAt),
                        Utf8Text{encodeJsonObjectsUtf8(row.items)},
                        Utf8Text{attachmentsText},
                        row.sortOrder,
                        mergeValue(row.activityAt),
                        mergeValue(row.activityBy),
                        mergeValue(row.activityId),
                        kSyncedText};
    Q_ASSERT(values.size() == LocalMemo::table().columns.size());
    return values;
}

// The rows that can be stored, with a debug line for each that cannot.
std::vector<const RemoteMemoRow*> storableRows(const RemoteMemoMerge& merge)
{
    std::vector<const RemoteMemoRow*> rows;
    rows.reserve(merge.memos.size());
    for (const RemoteMemoRow& row : merge.memos) {
        if (const QString problem = memoRowProblem(row, merge.spaceId); !problem.isEmpty()) {
            debugLine(QStringLiteral("Skipped a backend memo row: id=") + row.id + QStringLiteral(", because ") +
                      problem);
            continue;
        }
        rows.push_back(&row);
    }
    return rows;
}

// The memo ids as one JSON array, for a single look-up of their stored photos.
QString idsJsonOf(const std::vector<const RemoteMemoRow*>& rows)
{
    Json ids = Json::array();
    for (const RemoteMemoRow* row : rows)
        ids.push_back(jsonText(row->id));
    return toJsonText(ids);
}

PreparedUpserts prepareUpserts(const RemoteMemoRow* const* first, const RemoteMemoRow* const* last,
                               const Utf8Text& spaceText, const DateTime& fetchedAt)
{
    PreparedUpserts prepared;
    prepared.reserve(std::size_t(last - first));
    for (; first != last; ++first) {
        const RemoteMemoRow& row = **first;
        const QByteArray attachmentsText = encodeJsonObjectsUtf8(row.attachments);
        SqlArguments values = memoRowValues(row, spaceText, attachmentsText, fetchedAt);
        values.push_back(spaceText);
        prepared.push_back({row.id, std::move(values), attachmentsText, localPathsOf(row.attachments)});
    }
    return prepared;
}

// Runs on the database worker inside the merge transaction, before the first chunk.
void readStoredLocalCopies(SqliteConnection& connection, const QString& idsJson, MemoMergeWorkerState& state)
{
    // Only rows whose stored photos name a local copy can leave a file behind; most name none.
    static const QString kReadLocalCopies = QStringLiteral(
        R"(SELECT "id", "attachments_json" FROM "local_memos" WHERE "id" IN (SELECT "value" FROM json_each(?)))"
        R"( AND instr("attachments_json", '"local_path"') > 0;)");
    connection.query(kReadLocalCopies, sqlArguments(idsJson), [&](const SqliteRow& stored) {
        state.storedPhotos.insert(stored.text(0), stored.text(1).toUtf8());
    });
}

// Runs on the database worker inside the merge transaction, one chunk after another.
void upsertMemoRows(SqliteConnection& connection, const PreparedUpserts& rows, MemoMergeWorkerState& state)
{
    SqlitePreparedStatement upsert = connection.prepare(memoUpsertSql());
    for (const PreparedUpsert& row : rows) {
        if (upsert.execute(row.values) == 0)
            continue;
        if (const auto old = state.storedPhotos.constFind(row.id); old != state.storedPhotos.cend()) {
            for (const Json& photo : decodeJsonObjects(*old)) {
                const std::optional<QString> path = jsonString(photo, "local_path");
                if (path && !path->isEmpty() && !row.localPaths.contains(*path))
                    state.replaced.append(*path);
            }
        }
        // A later row of the same page replaces this version, not the one stored before.
        if (row.localPaths.isEmpty())
            state.storedPhotos.remove(row.id);
        else
            state.storedPhotos.insert(row.id, row.attachmentsText);
    }
}

// Starts converting the rows on the thread pool, chunk by chunk.
std::vector<QFuture<PreparedUpserts>> startConversions(const RemoteMemoMerge& merge,
                                                       const std::vector<const RemoteMemoRow*>& rows)
{
    std::vector<QFuture<PreparedUpserts>> chunks;
    chunks.reserve((rows.size() + kMergeChunkRows - 1) / kMergeChunkRows);
    const Utf8Text spaceText{merge.spaceId.toUtf8()};
    for (std::size_t start = 0; start < rows.size(); start += kMergeChunkRows) {
        const RemoteMemoRow* const* first = rows.data() + start;
        const RemoteMemoRow* const* last = rows.data() + std::min(rows.size(), start + kMergeChunkRows);
        chunks.push_back(QtConcurrent::run([first, last, spaceText, fetchedAt = merge.fetchedAt] {
            return prepareUpserts(first, last, spaceText, fetchedAt);
        }));
    }
    return chunks;
}

// Runs on the database worker inside the merge transaction: stores the chunks in order, waiting for
// each that the pool has not converted yet; answers the files that the merged versions no longer name.
QStringList upsertChunks(SqliteConnection& connection, const QString& idsJson,
                         const std::vector<QFuture<PreparedUpserts>>& chunks)
{
    MemoMergeWorkerState state;
    readStoredLocalCopies(connection, idsJson, state);
    for (const QFuture<PreparedUpserts>& chunk : chunks) {
        // Waits for the chunk (rethrowing a failure of its conversion) and reads it in place, where
        // result() would copy it.
        const auto converted = chunk.constBegin();
        if (converted == chunk.constEnd())
            throw std::runtime_error("a merge chunk was not converted");
        upsertMemoRows(connection, *converted, state);
    }
    return std::move(state.replaced);
}

struct PreparedReceipt {
    QString memoId;
    QString userId;
    std::optional<std::int64_t> updatedSeconds;
    SqlArguments values;
};

using PreparedReceipts = std::vector<PreparedReceipt>;

PreparedReceipts prepareReceiptMerge(const RemoteReceiptMerge& merge)
{
    PreparedReceipts prepared;
    for (const RemoteMemoReceiptRow& receipt : merge.receipts) {
        if (receipt.spaceId != merge.spaceId || receipt.memoId.isEmpty()) {
            debugLine(QStringLiteral("Skipped a backend receipt: memo=") + receipt.memoId + QStringLiteral(", space=") +
                      receipt.spaceId);
            continue;
        }
        if (receipt.userId != merge.currentUserId || !receipt.seenAt)
            continue;
        // Every column of "local_memo_receipts", in table order.
        prepared.push_back(
            {receipt.memoId, receipt.userId, databaseSeconds(receipt.updatedAt),
             sqlArguments(receipt.memoId, receipt.spaceId, receipt.userId, *receipt.seenAt, receipt.updatedAt)});
    }
    return prepared;
}

void upsertReceiptRows(SqliteConnection& connection, const PreparedReceipts& merge, const QSet<QString>& unsynced)
{
    static const QString kReadStored = QStringLiteral(
        R"(SELECT "remote_updated_at" FROM "local_memo_receipts" WHERE "memo_id" = ? AND "user_id" = ?;)");
    for (const PreparedReceipt& receipt : merge) {
        if (unsynced.contains(receipt.memoId))
            continue;
        std::optional<std::int64_t> storedSeconds;
        connection.query(kReadStored, sqlArguments(receipt.memoId, receipt.userId),
                         [&](const SqliteRow& stored) { storedSeconds = stored.optionalInteger(0); });
        if (storedSeconds && receipt.updatedSeconds && *receipt.updatedSeconds < *storedSeconds)
            continue;
        connection.execute(receiptUpsertSql(), receipt.values);
    }
}

}  // namespace

QCoro::Task<> DriftMemoLocalDataSource::mergeRemoteMemos(RemoteMemoMerge merge)
{
    const std::vector<const RemoteMemoRow*> rows = storableRows(merge);
    if (rows.empty())
        co_return;
    // Converting starts before the transaction, so the worker soon has a first chunk to store. The
    // worker only reads the chunks (freeing them there, while the pool still allocates the later
    // ones, would make both wait on the allocator).
    std::vector<QFuture<PreparedUpserts>> chunks = startConversions(merge, rows);
    const QString idsJson = idsJsonOf(rows);
    const MemoPhotoFolders folders = m_photoFolders;
    const auto upsert = [&chunks, &idsJson](DatabaseTransaction& tx) -> QCoro::Task<QStringList> {
        return tx.run(
            [&chunks, &idsJson](SqliteConnection& connection) { return upsertChunks(connection, idsJson, chunks); });
    };
    std::exception_ptr failure;
    QStringList replaced;
    try {
        replaced = co_await m_database.transaction(upsert);
    } catch (...) {
        failure = std::current_exception();
    }
    // The conversions read the rows of this frame; none may outlive it.
    for (QFuture<PreparedUpserts>& chunk : chunks)
        chunk.waitForFinished();
    if (failure)
        std::rethrow_exception(failure);
    // Only after the commit: a rolled-back merge still points at these files.
    deleteReplacedLocalFiles(replaced, folders);
    // A page of rows and its converted values are thousands of small blocks: the pool frees them,
    // off this thread, once nothing converts or stores any more.
    QtConcurrent::run([rows = std::move(merge.memos), chunks = std::move(chunks)] {});
}

QCoro::Task<> DriftMemoLocalDataSource::mergeRemoteReceipts(RemoteReceiptMerge merge)
{
    const PreparedReceipts prepared = prepareReceiptMerge(merge);
    if (prepared.empty())
        co_return;
    AppDatabase* database = &m_database;
    co_await m_database.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        const QSet<QString> unsynced = co_await database->unsyncedMemoIds(tx, merge.spaceId);
        auto upsert = [&prepared, unsynced](SqliteConnection& connection) {
            upsertReceiptRows(connection, prepared, unsynced);
        };
        co_await tx.run(std::move(upsert));
    });
}

QCoro::Task<std::int64_t> DriftMemoLocalDataSource::deadLetterCount(QString spaceId)
{
    return m_database.deadLetterCount(std::move(spaceId));
}

QCoro::Task<std::optional<SyncCursor>> DriftMemoLocalDataSource::syncCursor(SyncCursorKey key)
{
    return m_database.syncCursor(std::move(key));
}

QCoro::Task<std::int64_t> DriftMemoLocalDataSource::resumePaused(QString spaceId)
{
    return m_database.resumePaused(std::move(spaceId));
}

}  // namespace orsel
