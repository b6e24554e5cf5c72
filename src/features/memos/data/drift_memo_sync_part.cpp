#include "features/memos/data/drift_memo_local_data_source.h"

#include "core/database/whole_row_upsert.h"
#include "core/log/debug_log.h"
#include "features/memos/data/memo_json_columns.h"
#include "features/memos/data/memo_merge_chunk.h"

#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <stdexcept>

namespace orsel {

namespace {

// The worker's side of one page, carried from one chunk of rows to the next.
struct MemoMergeWorkerState {
    // Stored photo lists that name a local copy, by memo id.
    QHash<QString, QByteArray> storedPhotos;
    // Local files that the merged versions no longer name.
    QStringList replaced;
    // Rows of the page whose id is stored under another space.
    QStringList foreign;
};

// Rows are converted in chunks on the thread pool, and the worker stores each chunk as soon as
// it is ready: a page of JSON columns to encode never waits on this thread, nor the other way round.
constexpr std::size_t kMergeChunkRows = 64;

// The merge rules in the upsert itself, checked against the stored row inside the transaction: a
// memo is never moved to another space, a memo with unsent changes ("pending" or "failed") is kept,
// and so is a stored version newer than the backend's; a version equal to the stored row is left
// as it is (a stream emission carries every row of the space again, and rewriting the unchanged
// ones would cost a write per row for nothing).
const QString& memoUpsertSql()
{
    static const QString sql =
        wholeRowUpsertSql(LocalMemo::table(), {QStringLiteral("id")}) +
        QLatin1String(R"( WHERE "local_memos"."space_id" = excluded."space_id")"
                      R"( AND "local_memos"."sync_state" = 'synced')"
                      R"( AND ("local_memos"."remote_updated_at" IS NULL OR excluded."remote_updated_at" IS NULL)"
                      R"( OR excluded."remote_updated_at" >= "local_memos"."remote_updated_at"))") +
        QLatin1String(" AND ") + storedRowDiffersSql(LocalMemo::table(), QStringLiteral("remote_updated_at")) +
        QLatin1Char(';');
    return sql;
}

const QString& receiptUpsertSql()
{
    static const QString sql =
        wholeRowUpsertSql(LocalMemoReceipt::table(), {QStringLiteral("memo_id"), QStringLiteral("user_id")}) +
        QLatin1String(" WHERE ") + storedRowDiffersSql(LocalMemoReceipt::table(), QStringLiteral("remote_updated_at")) +
        QLatin1Char(';');
    return sql;
}

std::optional<std::int64_t> databaseSeconds(const OptionalDateTime& time)
{
    return time ? std::optional(time->toDatabaseSeconds()) : std::nullopt;
}

// Null when the row can be stored; otherwise why it is skipped.
QString memoRowProblem(const RemoteMemoRow& row, const QString& spaceId)
{
    if (row.id.isEmpty())
        return QStringLiteral("it has no id");
    if (row.spaceId != spaceId)
        return QStringLiteral("it belongs to space ") + debugExcerpt(row.spaceId);
    if (std::isnan(row.sortOrder))
        return QStringLiteral("its sort order is not a number");
    return {};
}

// The rows that can be stored, with a debug line for each that cannot.
std::vector<const RemoteMemoRow*> storableRows(const RemoteMemoMerge& merge)
{
    std::vector<const RemoteMemoRow*> rows;
    rows.reserve(merge.memos.size());
    for (const RemoteMemoRow& row : merge.memos) {
        if (const QString problem = memoRowProblem(row, merge.spaceId); !problem.isEmpty()) {
            debugLine(kSkippedMemo + debugExcerpt(row.id) + QStringLiteral(", because ") + problem);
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

// Runs on the database worker inside the merge transaction, before the first chunk: one look-up
// per stored row of the page finds both the rows stored under another space and the stored photo
// lists that name a local copy (only those can leave a file behind; most name none).
void readStoredRows(SqliteConnection& connection, const QString& idsJson, const QString& spaceId,
                    MemoMergeWorkerState& state)
{
    static const QString kReadStored = QStringLiteral(
        R"(SELECT "id", "space_id" <> ?2, CASE WHEN instr("attachments_json", '"local_path"') > 0)"
        R"( THEN "attachments_json" END FROM "local_memos" WHERE "id" IN (SELECT "value" FROM json_each(?1)))"
        R"( AND ("space_id" <> ?2 OR instr("attachments_json", '"local_path"') > 0);)");
    connection.query(kReadStored, sqlArguments(idsJson, spaceId), [&](const SqliteRow& stored) {
        const QString id = stored.text(0);
        if (stored.integer(1) != 0)
            state.foreign.append(id);
        if (!stored.isNull(2))
            state.storedPhotos.insert(id, stored.utf8(2).toByteArray());
    });
}

// Runs on the database worker inside the merge transaction, one chunk after another.
void upsertMemoRows(SqliteConnection& connection, const PreparedMemoChunk& chunk, MemoMergeWorkerState& state)
{
    SqlitePreparedStatement upsert = connection.prepare(memoUpsertSql());
    for (std::size_t index = 0; index < chunk.rows().size(); ++index) {
        const PreparedMemoChunk::Row& row = chunk.rows()[index];
        if (upsert.execute(chunk.valuesOf(index)) == 0)
            continue;
        if (const auto old = state.storedPhotos.constFind(row.id); old != state.storedPhotos.cend()) {
            for (const Json& photo : decodeJsonObjects(*old)) {
                const std::optional<QString> path = jsonString(photo, "local_path");
                if (path && !path->isEmpty() && !row.localPaths.contains(*path))
                    state.replaced.append(*path);
            }
        }
        // A later row of the same page replaces this version, not the one stored before. A copy:
        // the chunk's text is freed with the chunk.
        if (row.localPaths.isEmpty())
            state.storedPhotos.remove(row.id);
        else
            state.storedPhotos.insert(row.id, QByteArray(row.attachmentsText.constData(), row.attachmentsText.size()));
    }
}

// Converted chunks of a page, each the future of its own task on the thread pool, so the chunks
// convert side by side (converting a row costs more than storing it). The futures exist, started,
// before the tasks do: the worker may wait for them from the moment the transaction is queued.
struct MergeConversions {
    std::vector<QPromise<PreparedMemoChunk>> promises;
    std::vector<QFuture<PreparedMemoChunk>> chunks;
};

MergeConversions conversionsFor(const std::vector<const RemoteMemoRow*>& rows)
{
    MergeConversions conversions;
    const std::size_t count = (rows.size() + kMergeChunkRows - 1) / kMergeChunkRows;
    conversions.promises.resize(count);
    for (QPromise<PreparedMemoChunk>& promise : conversions.promises) {
        promise.start();
        conversions.chunks.push_back(promise.future());
    }
    return conversions;
}

// Hands each chunk's rows to the pool; its promise ends with the converted rows or the failure.
void startConversions(std::vector<QPromise<PreparedMemoChunk>> promises, const RemoteMemoMerge& merge,
                      const std::vector<const RemoteMemoRow*>& rows, const MemoPhotoFolders& folders)
{
    const auto context =
        std::make_shared<const MemoMergeContext>(MemoMergeContext{merge.spaceId, merge.fetchedAt, folders});
    for (std::size_t chunk = 0; chunk < promises.size(); ++chunk) {
        const std::size_t start = chunk * kMergeChunkRows;
        const std::span<const RemoteMemoRow* const> part =
            std::span(rows).subspan(start, std::min(kMergeChunkRows, rows.size() - start));
        auto convert = [promise = std::move(promises[chunk]), part, context]() mutable {
            try {
                promise.addResult(PreparedMemoChunk::convert(part, *context));
            } catch (...) {
                promise.setException(std::current_exception());
            }
            promise.finish();
        };
        static_cast<void>(QtConcurrent::run(std::move(convert)));
    }
}

// Runs on the database worker inside the merge transaction: stores the chunks in order, waiting for
// each that the pool has not converted yet; answers the files that the merged versions no longer
// name and the rows that belong to another space.
MemoMergeWorkerState upsertChunks(SqliteConnection& connection, const QString& idsJson, const QString& spaceId,
                                  const std::vector<QFuture<PreparedMemoChunk>>& chunks)
{
    MemoMergeWorkerState state;
    readStoredRows(connection, idsJson, spaceId, state);
    for (const QFuture<PreparedMemoChunk>& chunk : chunks) {
        // Waits for the chunk (rethrowing a failure of its conversion) and reads it in place, where
        // result() would copy it.
        const auto converted = chunk.constBegin();
        if (converted == chunk.constEnd())
            throw std::runtime_error("a merge chunk was not converted");
        upsertMemoRows(connection, *converted, state);
    }
    return state;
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
            debugLine(kSkippedReceipt + debugExcerpt(receipt.memoId) + QStringLiteral(", space=") +
                      debugExcerpt(receipt.spaceId));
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

// Answers the memo ids whose receipt or memo is stored under another space: those are never moved.
QStringList upsertReceiptRows(SqliteConnection& connection, const PreparedReceipts& merge,
                              const QSet<QString>& unsynced, const QString& spaceId)
{
    static const QString kReadStored = QStringLiteral(
        R"(SELECT "remote_updated_at", "space_id" FROM "local_memo_receipts" WHERE "memo_id" = ? AND "user_id" = ?;)");
    static const QString kReadForeignMemo =
        QStringLiteral(R"(SELECT 1 FROM "local_memos" WHERE "id" = ? AND "space_id" <> ?;)");
    QStringList foreign;
    for (const PreparedReceipt& receipt : merge) {
        if (unsynced.contains(receipt.memoId))
            continue;
        std::optional<std::int64_t> storedSeconds;
        bool elsewhere = false;
        connection.query(kReadStored, sqlArguments(receipt.memoId, receipt.userId), [&](const SqliteRow& stored) {
            storedSeconds = stored.optionalInteger(0);
            elsewhere = stored.text(1) != spaceId;
        });
        if (!elsewhere)
            connection.query(kReadForeignMemo, sqlArguments(receipt.memoId, spaceId),
                             [&](const SqliteRow&) { elsewhere = true; });
        if (elsewhere) {
            foreign.append(receipt.memoId);
            continue;
        }
        if (storedSeconds && receipt.updatedSeconds && *receipt.updatedSeconds < *storedSeconds)
            continue;
        connection.execute(receiptUpsertSql(), receipt.values);
    }
    return foreign;
}

void reportForeign(const QStringList& ids, const QString& skipped)
{
    for (const QString& id : ids)
        debugLine(skipped + debugExcerpt(id) + QStringLiteral(", because it is stored under another space"));
}

}  // namespace

QCoro::Task<> DriftMemoLocalDataSource::mergeRemoteMemos(RemoteMemoMerge merge)
{
    const std::vector<const RemoteMemoRow*> rows = storableRows(merge);
    if (rows.empty()) {
        QCoro::Task<> saved = saveCursorAlone(merge.cursor);
        co_await std::move(saved);
        co_return;
    }
    // The transaction is queued first, so the worker begins it and reads the stored rows while the
    // pool converts the first chunk. The worker only reads the chunks (freeing them there, while the
    // pool still allocates the later ones, would make both wait on the allocator).
    const MemoPhotoFolders folders = m_photoFolders;
    MergeConversions conversions = conversionsFor(rows);
    std::vector<QFuture<PreparedMemoChunk>>& chunks = conversions.chunks;
    const QString spaceId = merge.spaceId;
    const std::optional<SyncCursor> cursor = merge.cursor;
    const AppDatabase* database = &m_database;
    // The ids' text is made on the worker, which would otherwise wait there for the first chunk;
    // the rows are only read, here and on the pool, until the merge has ended.
    const auto upsert = [&rows, &chunks, &spaceId, &cursor, database](SqliteConnection& connection) {
        MemoMergeWorkerState state = upsertChunks(connection, idsJsonOf(rows), spaceId, chunks);
        if (cursor)
            database->saveSyncCursor(connection, *cursor);
        return state;
    };
    QCoro::Task<MemoMergeWorkerState> merging = m_database.transactionOnWorker(upsert);
    startConversions(std::move(conversions.promises), merge, rows, folders);
    std::exception_ptr failure;
    MemoMergeWorkerState outcome;
    try {
        outcome = co_await std::move(merging);
    } catch (...) {
        failure = std::current_exception();
    }
    // The conversions read the rows of this frame; none may outlive it.
    for (QFuture<PreparedMemoChunk>& chunk : chunks)
        chunk.waitForFinished();
    if (failure)
        std::rethrow_exception(failure);
    reportForeign(outcome.foreign, kSkippedMemo);
    // Only after the commit: a rolled-back merge still points at these files.
    deleteReplacedLocalFiles(outcome.replaced, folders);
    // A page of rows and its converted values are thousands of small blocks: the pool frees them,
    // off this thread, once nothing converts or stores any more.
    static_cast<void>(QtConcurrent::run([rows = std::move(merge.memos), chunks = std::move(chunks)] {}));
}

QCoro::Task<> DriftMemoLocalDataSource::mergeRemoteReceipts(RemoteReceiptMerge merge)
{
    const PreparedReceipts prepared = prepareReceiptMerge(merge);
    if (prepared.empty()) {
        QCoro::Task<> saved = saveCursorAlone(merge.cursor);
        co_await std::move(saved);
        co_return;
    }
    AppDatabase* database = &m_database;
    const auto body = [&](DatabaseTransaction& tx) -> QCoro::Task<QStringList> {
        const QSet<QString> unsynced = co_await database->unsyncedMemoIds(tx, merge.spaceId);
        auto upsert = [&prepared, unsynced, spaceId = merge.spaceId, cursor = merge.cursor,
                       database](SqliteConnection& connection) {
            QStringList foreign = upsertReceiptRows(connection, prepared, unsynced, spaceId);
            if (cursor)
                database->saveSyncCursor(connection, *cursor);
            return foreign;
        };
        co_return co_await tx.run(std::move(upsert));
    };
    const QStringList foreign = co_await m_database.transaction(body);
    reportForeign(foreign, kSkippedReceipt);
}

QCoro::Task<> DriftMemoLocalDataSource::saveCursorAlone(std::optional<SyncCursor> cursor)
{
    if (!cursor)
        co_return;
    QCoro::Task<> saved = m_database.saveSyncCursor(std::move(*cursor));
    co_await std::move(saved);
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
