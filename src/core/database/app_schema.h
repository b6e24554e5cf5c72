#pragma once

#include <QStringList>

namespace orsel {

class SqliteConnection;
struct TableDefinition;

inline constexpr int kAppSchemaVersion = 5;

// The four tables in schema order: local_memos, local_memo_receipts, outbox_commands, sync_cursors.
[[nodiscard]] const std::vector<const TableDefinition*>& appSchemaTables();
// The creation statements of the four tables, in schema order.
[[nodiscard]] QStringList appSchemaCreationStatements();
// The statements that bring local_memos from version "from" up to the current version.
[[nodiscard]] QStringList appSchemaUpgradeStatements(int from);

// Creates a new file's tables or upgrades an older (or newer) one, and stamps the current
// version, all in one transaction: a failure leaves the file as it was.
void initialiseAppSchema(SqliteConnection& connection);

}  // namespace orsel
