#include "features/memos/data/drift_memo_local_data_source.h"

#include "core/database/memo_merge_statements.h"
#include "core/json/json_text_writer.h"
#include "core/log/debug_log.h"
#include "features/memos/data/memo_json_columns.h"
#include "features/memos/data/memo_merge_chunk.h"
#include "features/memos/data/memo_photo_entry.h"

#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <QSet>

#include <algorithm>
#include <atomic>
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

// Rows are converted in chunks beside the worker, which stores each chunk as soon as it is ready:
// a page of rows to convert never waits on this thread, nor the other way round.
constexpr std::size_t kMergeChunkRows = 64;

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

// The memo ids as one JSON array of UTF-8 text, for a single look-up of their stored photos. Written
// straight into the text: a page's ids built as a JSON value first cost more than the look-up.
Utf8Text idsJsonOf(const std::vector<const RemoteMemoRow*>& rows)
{
    std::string text;
    text.reserve(rows.size() * 40 + 2);
    text.push_back('[');
    for (const RemoteMemoRow* row : rows) {
        if (text.size() > 1)
            text.push_back(',');
        appendJsonText(text, jsonText(row->id));
    }
    text.push_back(']');
    return Utf8Text{QByteArray(text.data(), qsizetype(text.size()))};
}

// Runs on the database worker inside the merge transaction, before the first chunk: the rows
// stored under another space and the stored photo lists that name a local copy (only those can
// leave a file behind; most name none).
void readStoredRows(SqliteConnection& connection, const Utf8Text& idsJson, const QString& spaceId,
                    MemoMergeWorkerState& state)
{
    StoredMemosOfMerge stored = MemoMergeStatements(connection).storedMemos(
        {.idsJson = idsJson, .spaceId = spaceId, .photoListMarker = photoListLocalPathMarker()});
    state.foreign = std::move(stored.otherSpace);
    state.storedPhotos = std::move(stored.photoLists);
}

// Runs on the database worker inside the merge transaction, one chunk after another.
void upsertMemoRows(SqliteConnection& connection, const PreparedMemoChunk& chunk, MemoMergeWorkerState& state)
{
    MemoMergeStatements statements(connection);
    for (std::size_t index = 0; index < chunk.rows().size(); ++index) {
        const PreparedMemoChunk::Row& row = chunk.rows()[index];
        if (!statements.upsertMemo(chunk.valuesOf(index)))
            continue;
        if (const auto old = state.storedPhotos.constFind(row.id); old != state.storedPhotos.cend()) {
            for (const Json& photo : decodeJsonObjects(*old)) {
                const std::optional<QString> path = photoLocalPath(photo);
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

// One chunk of a page to convert: by a task of the thread pool, or by the database worker when it
// needs the chunk before any pool thread has begun it (a busy machine may leave the pool's task
// waiting for a core while the worker, and with it the whole merge, would wait for them). Whoever
// claims it first converts it; the other side only reads the result.
struct ChunkConversion {
    std::atomic<bool> claimed{false};
    std::span<const RemoteMemoRow* const> rows;
    std::shared_ptr<const MemoMergeContext> context;
    QPromise<PreparedMemoChunk> promise;

    // Converts the chunk unless the other side has claimed it; answers whether this side did.
    bool convertUnlessClaimed()
    {
        if (claimed.exchange(true, std::memory_order_acq_rel))
            return false;
        try {
            promise.addResult(PreparedMemoChunk::convert(rows, *context));
        } catch (...) {
            promise.setException(std::current_exception());
        }
        promise.finish();
        return true;
    }
};

// Converted chunks of a page, each the future of its own conversion. The futures exist, started,
// before the tasks do: the worker may wait for them from the moment the transaction is queued.
struct MergeConversions {
    std::vector<std::shared_ptr<ChunkConversion>> conversions;
    std::vector<QFuture<PreparedMemoChunk>> chunks;
};

MergeConversions conversionsFor(const RemoteMemoMerge& merge, const std::vector<const RemoteMemoRow*>& rows,
                                const MemoPhotoFolders& folders)
{
    MergeConversions conversions;
    const auto context =
        std::make_shared<const MemoMergeContext>(MemoMergeContext{merge.spaceId, merge.fetchedAt, folders});
    for (std::size_t start = 0; start < rows.size(); start += kMergeChunkRows) {
        auto conversion = std::make_shared<ChunkConversion>();
        conversion->rows = std::span(rows).subspan(start, std::min(kMergeChunkRows, rows.size() - start));
        conversion->context = context;
        conversion->promise.start();
        conversions.chunks.push_back(conversion->promise.future());
        conversions.conversions.push_back(std::move(conversion));
    }
    return conversions;
}

// One pool task converts the chunks in order, ahead of the worker that stores them, which takes
// over the later ones whenever it would wait: converting a chunk costs about what storing it does,
// so one helper keeps up, and a task per chunk would wake a thread per chunk on a machine that may
// have no core to spare.
void startConversions(const std::vector<std::shared_ptr<ChunkConversion>>& conversions)
{
    static_cast<void>(QtConcurrent::run([conversions] {
        for (const std::shared_ptr<ChunkConversion>& conversion : conversions)
            conversion->convertUnlessClaimed();
    }));
}

// Runs on the database worker inside the merge transaction: stores the chunks in order, converting
// each that no pool thread has begun, and later ones while it waits for the others; answers the
// files that the merged versions no longer name and the rows that belong to another space.
MemoMergeWorkerState upsertChunks(SqliteConnection& connection, const Utf8Text& idsJson, const QString& spaceId,
                                  const MergeConversions& conversions)
{
    MemoMergeWorkerState state;
    readStoredRows(connection, idsJson, spaceId, state);
    const std::size_t count = conversions.chunks.size();
    for (std::size_t index = 0; index < count; ++index) {
        conversions.conversions[index]->convertUnlessClaimed();
        const QFuture<PreparedMemoChunk>& chunk = conversions.chunks[index];
        // While a pool thread still converts this chunk (on a busy machine it may have lost its
        // core), the worker converts the later ones that nobody has begun instead of waiting.
        for (std::size_t ahead = index + 1; ahead < count && !chunk.isFinished(); ++ahead)
            conversions.conversions[ahead]->convertUnlessClaimed();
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
    MemoMergeStatements statements(connection);
    QStringList foreign;
    for (const PreparedReceipt& receipt : merge) {
        if (unsynced.contains(receipt.memoId))
            continue;
        const std::optional<StoredReceiptVersion> stored = statements.storedReceipt(receipt.memoId, receipt.userId);
        const std::optional<std::int64_t> storedSeconds = stored ? stored->remoteUpdatedSeconds : std::nullopt;
        bool elsewhere = stored && stored->spaceId != spaceId;
        if (!elsewhere)
            elsewhere = statements.isMemoStoredElsewhere(receipt.memoId, spaceId);
        if (elsewhere) {
            foreign.append(receipt.memoId);
            continue;
        }
        if (storedSeconds && receipt.updatedSeconds && *receipt.updatedSeconds < *storedSeconds)
            continue;
        statements.upsertReceipt(receipt.values);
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
    MergeConversions conversions = conversionsFor(merge, rows, folders);
    std::vector<QFuture<PreparedMemoChunk>>& chunks = conversions.chunks;
    const QString spaceId = merge.spaceId;
    const std::optional<SyncCursor> cursor = merge.cursor;
    const AppDatabase* database = &m_database;
    // The ids' text is made on the worker, which would otherwise wait there for the first chunk;
    // the rows are only read, here, on the pool and on the worker, until the merge has ended.
    const auto upsert = [&rows, &conversions, &spaceId, &cursor, database](SqliteConnection& connection) {
        MemoMergeWorkerState state = upsertChunks(connection, idsJsonOf(rows), spaceId, conversions);
        if (cursor)
            database->saveSyncCursor(connection, *cursor);
        return state;
    };
    QCoro::Task<MemoMergeWorkerState> merging = m_database.transactionOnWorker(upsert);
    startConversions(conversions.conversions);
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
    static_cast<void>(QtConcurrent::run([rows = std::move(merge.memos), chunks = std::move(chunks),
                                         conversions = std::move(conversions.conversions)] {}));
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
