/*
 * Brings a database file to the current table layout, either by creating the tables or by altering
 * local_memos step by step. The stored user version decides which statement list runs. Both lists
 * take their column text from the same table definitions, so an upgraded column is declared like a
 * newly created one.
 */
#include "core/database/app_schema.h"

#include "core/database/local_memo.h"
#include "core/database/local_memo_receipt.h"
#include "core/database/outbox_command.h"
#include "core/database/sqlite_connection.h"
#include "core/database/sync_cursor.h"

namespace orsel {

const std::vector<const TableDefinition*>& appSchemaTables()
{
    static const std::vector<const TableDefinition*> tables{&LocalMemo::table(), &LocalMemoReceipt::table(),
                                                            &OutboxCommand::table(), &SyncCursor::table()};
    return tables;
}

QStringList appSchemaCreationStatements()
{
    QStringList statements;
    for (const TableDefinition* table : appSchemaTables())
        statements << createTableStatement(*table);
    return statements;
}

namespace {

QString addMemoColumn(const char* column)
{
    const TableDefinition& memos = LocalMemo::table();
    return QLatin1String("ALTER TABLE ") + quoteIdentifier(QString::fromUtf8(memos.name)) +
           QLatin1String(" ADD COLUMN ") + columnDefinitionText(memos.columns.at(memos.columnIndex(column))) +
           QLatin1Char(';');
}

// Oldest memo of a space first at 1024.0, so the newest ranks highest.
const char* const kRenumberMemos = "with ranked as (\n"
                                   "select id,\n"
                                   "row_number() over (\n"
                                   "partition by space_id\n"
                                   "order by created_at asc, id asc\n"
                                   ") * 1024.0 as next_order\n"
                                   "from local_memos\n"
                                   ")\n"
                                   "update local_memos\n"
                                   "set sort_order = (\n"
                                   "select ranked.next_order\n"
                                   "from ranked\n"
                                   "where ranked.id = local_memos.id\n"
                                   ")";

}  // namespace

// The steps are cumulative and run from oldest to newest: from 3 skips the first two blocks, then
// adds attachments_json and sort_order and renumbers. From 5 or above the list is empty, so a
// newer file only has its version stamped.
QStringList appSchemaUpgradeStatements(int from)
{
    QStringList statements;
    if (from < 2) {
        for (const char* column : {"items_json", "activity_at", "activity_by", "activity_id"})
            statements << addMemoColumn(column);
    }
    if (from < 3)
        statements << addMemoColumn("remind_at");
    if (from < 4)
        statements << addMemoColumn("attachments_json");
    if (from < 5) {
        statements << addMemoColumn("sort_order");
        // Must follow the ADD COLUMN, since it writes sort_order. Three memos of one space get
        // 1024, 2048 and 3072, with the id deciding between equal creation times.
        statements << QString::fromUtf8(kRenumberMemos);
    }
    return statements;
}

void initialiseAppSchema(SqliteConnection& connection)
{
    // SQLite reports 0 for a file whose version was never set, which is how a new file is
    // recognised below.
    const int stored = connection.userVersion();
    if (stored == kAppSchemaVersion)
        return;
    connection.beginTransaction();
    try {
        const QStringList statements = stored == 0 ? appSchemaCreationStatements() : appSchemaUpgradeStatements(stored);
        for (const QString& statement : statements)
            connection.execute(statement);
        // The user version is part of the transaction, so a rollback also takes the stamp back and
        // the next opening starts from the old version again.
        connection.setUserVersion(kAppSchemaVersion);
        connection.commitTransaction();
    } catch (...) {
        connection.rollbackTransaction();
        throw;
    }
}

}  // namespace orsel
