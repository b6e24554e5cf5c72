#include "features/memos/data/drift_memo_local_data_source.h"

#include "core/log/debug_log.h"
#include "features/memos/data/memo_json_columns.h"

#include <QHash>
#include <QSet>

#include <cmath>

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

struct PreparedMerge {
    QString spaceId;
    // The page's memo ids as one JSON array, for a single look-up of their stored photos.
    QString idsJson;
    std::vector<PreparedUpsert> rows;
};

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

PreparedMerge prepareMemoMerge(const RemoteMemoMerge& merge)
{
    PreparedMerge prepared{merge.spaceId, {}, {}};
    const Utf8Text spaceText{merge.spaceId.toUtf8()};
    prepared.rows.reserve(merge.memos.size());
    Json ids = Json::array();
    for (const RemoteMemoRow& row : merge.memos) {
        if (const QString problem = memoRowProblem(row, merge.spaceId); !problem.isEmpty()) {
            debugLine(QStringLiteral("Skipped a backend memo row: id=") + row.id + QStringLiteral(", because ") +
                      problem);
            continue;
        }
        const QByteArray attachmentsText = encodeJsonObjectsUtf8(row.attachments);
        SqlArguments values = memoRowValues(row, spaceText, attachmentsText, merge.fetchedAt);
        values.push_back(spaceText);
        prepared.rows.push_back({row.id, std::move(values), attachmentsText, localPathsOf(row.attachments)});
        ids.push_back(jsonText(row.id));
    }
    prepared.idsJson = toJsonText(ids);
    return prepared;
}

// Runs on the database worker inside the merge transaction; answers the local files that the
// merged versions no longer name.
QStringList upsertMemoRows(SqliteConnection& connection, const PreparedMerge& merge)
{
    // Only rows whose stored photos name a local copy can leave a file behind; most name none.
    static const QString kReadLocalCopies = QStringLiteral(
        R"(SELECT "id", "attachments_json" FROM "local_memos" WHERE "id" IN (SELECT "value" FROM json_each(?)))"
        R"( AND instr("attachments_json", '"local_path"') > 0;)");
    QHash<QString, QByteArray> storedPhotos;
    connection.query(kReadLocalCopies, sqlArguments(merge.idsJson),
                     [&](const SqliteRow& stored) { storedPhotos.insert(stored.text(0), stored.text(1).toUtf8()); });
    SqlitePreparedStatement upsert = connection.prepare(memoUpsertSql());
    QStringList replaced;
    for (const PreparedUpsert& row : merge.rows) {
        if (upsert.execute(row.values) == 0)
            continue;
        if (const auto old = storedPhotos.constFind(row.id); old != storedPhotos.cend()) {
            for (const Json& photo : decodeJsonObjects(*old)) {
                const std::optional<QString> path = jsonString(photo, "local_path");
                if (path && !path->isEmpty() && !row.localPaths.contains(*path))
                    replaced.append(*path);
            }
        }
        // A later row of the same page replaces this version, not the one stored before.
        if (row.localPaths.isEmpty())
            storedPhotos.remove(row.id);
        else
            storedPhotos.insert(row.id, row.attachmentsText);
    }
    return replaced;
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
    const PreparedMerge prepared = prepareMemoMerge(merge);
    if (prepared.rows.empty())
        co_return;
    const MemoPhotoFolders folders = m_photoFolders;
    const QStringList replaced =
        co_await m_database.transaction([&prepared](DatabaseTransaction& tx) -> QCoro::Task<QStringList> {
            auto upsert = [&prepared](SqliteConnection& connection) { return upsertMemoRows(connection, prepared); };
            co_return co_await tx.run(std::move(upsert));
        });
    // Only after the commit: a rolled-back merge still points at these files.
    deleteReplacedLocalFiles(replaced, folders);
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
