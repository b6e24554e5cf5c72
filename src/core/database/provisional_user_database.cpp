#include "core/database/provisional_user_database.h"

#include "core/database/app_schema.h"
#include "core/database/database_error.h"
#include "core/database/database_file_check.h"
#include "core/database/database_sidecars.h"
#include "core/database/local_memo.h"
#include "core/database/local_memo_receipt.h"
#include "core/database/outbox_command.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sync_cursor.h"
#include "core/log/debug_log.h"
#include "core/util/app_failure.h"

#include <QFile>

#include <sqlite3.h>

namespace orsel {
namespace {

const QString kAttached = QStringLiteral("provisional");
const QString kKeptAside = QStringLiteral("Provisional database kept aside until a later start can merge it: ");

QString quotedTable(const TableDefinition& table)
{
    return quoteIdentifier(QString::fromUtf8(table.name));
}

// By name, never "*": an adopted file that was upgraded has its added columns at the end.
QStringList quotedColumns(const TableDefinition& table, const char* leftOut = nullptr)
{
    QStringList columns;
    for (const ColumnDefinition& column : table.columns) {
        if (!leftOut || qstrcmp(column.name, leftOut) != 0)
            columns << quoteIdentifier(QString::fromUtf8(column.name));
    }
    return columns;
}

// "INSERT INTO main.t (a, b) SELECT a, b FROM provisional.t WHERE true ON CONFLICT(key) DO UPDATE
// SET a = excluded.a, b = excluded.b" followed by condition; "WHERE true" keeps SQLite from
// reading the ON of the upsert as a join's.
QString copyRowsOverSql(const TableDefinition& table, const QStringList& key, const QString& condition)
{
    const QStringList columns = quotedColumns(table);
    QStringList assignments;
    for (const QString& column : columns)
        assignments << column + QLatin1String(" = excluded.") + column;
    QStringList quotedKey;
    for (const QString& column : key)
        quotedKey << quoteIdentifier(column);
    const QString list = columns.join(QLatin1String(", "));
    return QLatin1String("INSERT INTO main.") + quotedTable(table) + QLatin1String(" (") + list +
           QLatin1String(") SELECT ") + list + QLatin1String(" FROM ") + kAttached + QLatin1Char('.') +
           quotedTable(table) + QLatin1String(" WHERE true ON CONFLICT(") + quotedKey.join(QLatin1String(", ")) +
           QLatin1String(") DO UPDATE SET ") + assignments.join(QLatin1String(", ")) + condition;
}

// The queued changes of each memo in both files, before the provisional commands join: the
// latest change the adopted file holds of its own, and the earliest and latest change the
// provisional file brings. Keyed, so the merge looks each memo up instead of scanning the queue.
QStringList changeTimeStatements()
{
    return {
        QStringLiteral("CREATE TEMP TABLE merge_own_changes (memo_id TEXT PRIMARY KEY, latest INTEGER)"),
        QStringLiteral("INSERT INTO merge_own_changes SELECT \"memo_id\", max(\"created_at\") "
                       "FROM main.\"outbox_commands\" WHERE \"status\" IN ('pending', 'sending', 'paused') "
                       "AND \"id\" NOT IN (SELECT \"id\" FROM provisional.\"outbox_commands\") GROUP BY \"memo_id\""),
        QStringLiteral("CREATE TEMP TABLE merge_joining_changes (memo_id TEXT PRIMARY KEY, earliest INTEGER, "
                       "latest INTEGER)"),
        QStringLiteral("INSERT INTO merge_joining_changes SELECT \"memo_id\", min(\"created_at\"), max(\"created_at\") "
                       "FROM provisional.\"outbox_commands\" WHERE \"status\" IN ('pending', 'sending', 'paused') "
                       "AND \"id\" NOT IN (SELECT \"id\" FROM main.\"outbox_commands\") GROUP BY \"memo_id\""),
    };
}

// Commands the adopted file does not hold yet, behind its own ones, in their queue order; the
// sequence is the adopted file's.
QString copyCommandsSql()
{
    const TableDefinition& table = OutboxCommand::table();
    const QString list = quotedColumns(table, "sequence").join(QLatin1String(", "));
    const QString name = quotedTable(table);
    return QLatin1String("INSERT INTO main.") + name + QLatin1String(" (") + list + QLatin1String(") SELECT ") + list +
           QLatin1String(" FROM ") + kAttached + QLatin1Char('.') + name +
           QLatin1String(" WHERE \"id\" NOT IN (SELECT \"id\" FROM main.") + name +
           QLatin1String(") ORDER BY \"sequence\"");
}

// The adopted file's own queued changes of a memo made after the first one the provisional file
// brings: the user made them in the adopted file while the provisional one could not be merged.
// They go behind the joining ones, or an older change would reach the backend last.
const QString kLaterOwnCommandsSql = QStringLiteral(
    "SELECT c.\"id\" FROM main.\"outbox_commands\" AS c JOIN merge_joining_changes AS j ON j.memo_id = c.\"memo_id\" "
    "WHERE c.\"status\" IN ('pending', 'sending', 'paused') AND c.\"created_at\" > j.earliest "
    "AND c.\"id\" NOT IN (SELECT \"id\" FROM provisional.\"outbox_commands\") ORDER BY c.\"sequence\"");
const QString kMoveCommandLastSql = QStringLiteral(
    "UPDATE main.\"outbox_commands\" SET \"sequence\" = (SELECT max(\"sequence\") FROM main.\"outbox_commands\") + 1 "
    "WHERE \"id\" = ?");
// A moved sequence is one the table never held; the counter learns it, so none is ever used twice.
const QString kKeepSequenceCounterSql = QStringLiteral(
    "UPDATE main.sqlite_sequence SET seq = (SELECT max(\"sequence\") FROM main.\"outbox_commands\") "
    "WHERE name = 'outbox_commands' AND seq < (SELECT max(\"sequence\") FROM main.\"outbox_commands\")");

// Whether the provisional copy of a memo replaces the adopted one: the copy with the later
// server version when neither carries unsent changes; the one that does when only one does; and
// when both do, the provisional one unless the adopted file holds a later change of its own.
QString provisionalMemoWinsCondition()
{
    const QString memos = quotedTable(LocalMemo::table());
    return QLatin1String(" WHERE CASE WHEN excluded.\"sync_state\" = 'synced' AND ") + memos +
           QLatin1String(".\"sync_state\" = 'synced' THEN ") + memos +
           QLatin1String(".\"remote_updated_at\" IS NULL OR excluded.\"remote_updated_at\" >= ") + memos +
           QLatin1String(".\"remote_updated_at\" WHEN excluded.\"sync_state\" = 'synced' THEN 0 WHEN ") + memos +
           QLatin1String(".\"sync_state\" = 'synced' THEN 1 ELSE NOT coalesce("
                         "(SELECT latest FROM merge_own_changes WHERE memo_id = excluded.\"id\") > "
                         "(SELECT latest FROM merge_joining_changes WHERE memo_id = excluded.\"id\"), "
                         "(SELECT latest FROM merge_own_changes WHERE memo_id = excluded.\"id\") IS NOT NULL) END");
}

QStringList copyRowStatements()
{
    const QString receipts = quotedTable(LocalMemoReceipt::table());
    const QString cursors = quotedTable(SyncCursor::table());
    return {
        copyRowsOverSql(LocalMemo::table(), {QStringLiteral("id")}, provisionalMemoWinsCondition()),
        // The later look at a memo stays.
        copyRowsOverSql(LocalMemoReceipt::table(), {QStringLiteral("memo_id"), QStringLiteral("user_id")},
                        QLatin1String(" WHERE excluded.\"seen_at\" >= ") + receipts + QLatin1String(".\"seen_at\"")),
        // The rows of both files together reach as far as the later cursor.
        copyRowsOverSql(SyncCursor::table(), {QStringLiteral("space_id"), QStringLiteral("resource_type")},
                        QLatin1String(" WHERE (excluded.\"updated_at\", excluded.\"row_id\") > (") + cursors +
                            QLatin1String(".\"updated_at\", ") + cursors + QLatin1String(".\"row_id\")")),
    };
}

// In the same transaction as the copy: once it is committed the provisional file holds nothing
// more to merge, whether or not it can be removed, so no later start merges its rows again over
// what the user did since.
QStringList emptyProvisionalStatements()
{
    QStringList statements;
    for (const TableDefinition* table : appSchemaTables())
        statements << QLatin1String("DELETE FROM ") + kAttached + QLatin1Char('.') + quotedTable(*table);
    return statements;
}

void mergeRows(SqliteConnection& connection)
{
    for (const QString& statement : changeTimeStatements())
        connection.execute(statement);
    QStringList laterOwnCommands;
    connection.query(kLaterOwnCommandsSql, {}, [&](const SqliteRow& row) { laterOwnCommands << row.text(0); });
    connection.execute(copyCommandsSql());
    for (const QString& id : laterOwnCommands)
        connection.execute(kMoveCommandLastSql, sqlArguments(id));
    if (!laterOwnCommands.isEmpty())
        connection.execute(kKeepSequenceCounterSql);
    for (const QString& statement : copyRowStatements() + emptyProvisionalStatements())
        connection.execute(statement);
}

// Opened by itself first: a hot journal is played back, damage is refused, and a file that was
// made but never given its tables gets them.
void prepareForReading(const QString& path)
{
    auto connection = SqliteConnection::open(path, SqliteConnection::Mode::ReadWrite);
    checkDatabaseFileIsWhole(*connection);
    initialiseAppSchema(*connection);
}

void removeFile(const QString& path)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        throw DatabaseError(SQLITE_IOERR_DELETE,
                            QStringLiteral("Could not remove %1: %2").arg(path, file.errorString()));
}

}  // namespace

QString provisionalDatabasePath(const QString& userDatabasePath)
{
    QString path = userDatabasePath;
    if (path.endsWith(QLatin1String(".sqlite")))
        path.chop(7);
    return path + QStringLiteral(".provisional.sqlite");
}

ProvisionalPromotion promoteProvisionalDatabase(const QString& provisional, const QString& userDatabasePath)
{
    try {
        prepareForReading(provisional);
    } catch (const DatabaseDamagedError& error) {
        debugLine(kKeptAside + describeError(error));
        return ProvisionalPromotion::keptAside;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("Provisional database stays in use: ") + describeError(error));
        return ProvisionalPromotion::staysInUse;
    }
    try {
        // Side files under the user's name would be taken for this file's own.
        if (hasDatabaseSidecars(provisional) || hasDatabaseSidecars(userDatabasePath))
            throw DatabaseError(SQLITE_CANTOPEN, QStringLiteral("side files are in the way"));
        QFile file(provisional);
        if (!file.rename(userDatabasePath))
            throw DatabaseError(SQLITE_CANTOPEN, file.errorString());
        return ProvisionalPromotion::promoted;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("Provisional database stays in use: ") + describeError(error));
        return ProvisionalPromotion::staysInUse;
    }
}

void mergeProvisionalDatabase(const QString& provisional, const QString& userDatabasePath)
{
    prepareForReading(provisional);
    auto connection = SqliteConnection::open(userDatabasePath, SqliteConnection::Mode::ReadWrite);
    checkDatabaseFileIsWhole(*connection);
    // The adopted file may come from an older version; the copied rows need every current column.
    initialiseAppSchema(*connection);
    connection->execute(QStringLiteral("ATTACH DATABASE ? AS ") + kAttached, sqlArguments(provisional));
    // One transaction over both files. SQLite commits them together (a user's file in write-ahead
    // mode first), so after a kill the rows are in the user's file or still in the provisional one,
    // never in neither; merged again, they add nothing.
    connection->beginTransaction();
    try {
        mergeRows(*connection);
        connection->commitTransaction();
    } catch (...) {
        connection->rollbackTransaction();
        throw;
    }
    connection.reset();
    try {
        for (const QString& suffix : databaseSidecarSuffixes())
            removeFile(provisional + suffix);
        removeFile(provisional);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("Merged provisional database stays until a later start removes it: ") +
                  describeError(error));
    }
}

void joinProvisionalDatabase(const QString& provisional, const QString& userDatabasePath)
{
    try {
        mergeProvisionalDatabase(provisional, userDatabasePath);
    } catch (const std::exception& error) {
        // The user's own file opens all the same; the provisional one waits, as it is, for a start
        // that can read it.
        debugLine(kKeptAside + describeError(error));
    }
}

}  // namespace orsel
