/*
 * Recreates the layout of an earlier schema version from the current table definitions. Columns
 * added to local_memos later are left out, the caller's statements run on the result, and the
 * version is stamped last.
 */
#include "old_schema_file.h"

#include "core/database/app_schema.h"
#include "core/database/local_memo.h"
#include "core/database/sqlite_connection.h"
#include "core/database/table_schema.h"

#include <algorithm>

namespace orsel::test {

void writeOldSchemaFile(const QString& path, int version, const QStringList& statements)
{
    QStringList laterColumns;
    // The lists add up: version 3 lacks attachments_json and sort_order, version 5 lacks nothing.
    if (version < 2)
        laterColumns << QStringLiteral("items_json") << QStringLiteral("activity_at") << QStringLiteral("activity_by")
                     << QStringLiteral("activity_id");
    if (version < 3)
        laterColumns << QStringLiteral("remind_at");
    if (version < 4)
        laterColumns << QStringLiteral("attachments_json");
    if (version < 5)
        laterColumns << QStringLiteral("sort_order");
    auto connection = SqliteConnection::open(path, SqliteConnection::Mode::ReadWriteCreate);
    connection->beginTransaction();
    for (const TableDefinition* table : appSchemaTables()) {
        TableDefinition reduced = *table;
        // Erases from a copy, so the shared definitions stay whole for the code under test.
        std::erase_if(reduced.columns, [&](const ColumnDefinition& column) {
            return reduced.name == LocalMemo::table().name && laterColumns.contains(QString::fromUtf8(column.name));
        });
        connection->execute(createTableStatement(reduced));
    }
    for (const QString& statement : statements)
        connection->execute(statement);
    connection->commitTransaction();
    connection->setUserVersion(version);
}

}  // namespace orsel::test
