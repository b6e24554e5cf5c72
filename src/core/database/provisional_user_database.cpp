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

QStringList mergeStatements()
{
    const QString memos = quotedTable(LocalMemo::table());
    const QString cursors = quotedTable(SyncCursor::table());
    return {
        copyCommandsSql(),
        // The later copy wins, except over a row whose changes are still queued in the adopted file.
        copyRowsOverSql(LocalMemo::table(), {QStringLiteral("id")},
                        QLatin1String(" WHERE excluded.\"sync_state\" <> 'synced' OR ") + memos +
                            QLatin1String(".\"sync_state\" = 'synced'")),
        copyRowsOverSql(LocalMemoReceipt::table(), {QStringLiteral("memo_id"), QStringLiteral("user_id")}, {}),
        // The rows of both files together reach as far as the later cursor.
        copyRowsOverSql(SyncCursor::table(), {QStringLiteral("space_id"), QStringLiteral("resource_type")},
                        QLatin1String(" WHERE (excluded.\"updated_at\", excluded.\"row_id\") > (") + cursors +
                            QLatin1String(".\"updated_at\", ") + cursors + QLatin1String(".\"row_id\")")),
    };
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

bool promoteProvisionalDatabase(const QString& provisional, const QString& userDatabasePath)
{
    try {
        prepareForReading(provisional);
        // Side files under the user's name would be taken for this file's own.
        if (hasDatabaseSidecars(provisional) || hasDatabaseSidecars(userDatabasePath))
            throw DatabaseError(SQLITE_CANTOPEN, QStringLiteral("side files are in the way"));
        QFile file(provisional);
        if (!file.rename(userDatabasePath))
            throw DatabaseError(SQLITE_CANTOPEN, file.errorString());
        return true;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("Provisional database stays in use: ") + describeError(error));
        return false;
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
    connection->beginTransaction();
    try {
        for (const QString& statement : mergeStatements())
            connection->execute(statement);
        connection->commitTransaction();
    } catch (...) {
        connection->rollbackTransaction();
        throw;
    }
    connection.reset();
    // Only once the rows are committed; a crash before this merges the same rows again, which adds nothing.
    for (const QString& suffix : databaseSidecarSuffixes())
        removeFile(provisional + suffix);
    removeFile(provisional);
}

}  // namespace orsel
