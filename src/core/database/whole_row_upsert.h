#pragma once

#include "core/database/table_schema.h"

#include <QString>
#include <QStringList>

namespace orsel {

// Statement text for writing whole rows of a table, for work that runs on the worker and adds
// conditions of its own; the table accessors write partial rows.

// "INSERT INTO t (a, b) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET a = excluded.a, b = excluded.b":
// every column of the table in table order, unterminated, so a caller may add a WHERE clause.
[[nodiscard]] QString wholeRowUpsertSql(const TableDefinition& table, const QStringList& key);

// "NOT (t.a IS excluded.a AND t.b IS excluded.b)": an upsert's condition that the stored row would
// change, firstColumn compared first. SQLite stops at the first column that differs, so the column
// that tells versions apart belongs first.
[[nodiscard]] QString storedRowDiffersSql(const TableDefinition& table, const QString& firstColumn);

}  // namespace orsel
