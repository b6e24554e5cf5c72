#pragma once

#include "core/database/field.h"
#include "core/database/sql_value.h"
#include "core/database/table_schema.h"
#include "core/json/json.h"
#include "core/time/date_time.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace orsel {

class SqliteRow;

// One row of "sync_cursors", fields in column order.
struct SyncCursor {
    QString spaceId;
    QString resourceType;
    DateTime updatedAt;
    QString rowId;

    friend bool operator==(const SyncCursor&, const SyncCursor&) = default;
    // "SyncCursor(field: value, ...)" in column order.
    [[nodiscard]] QString toText() const;
    // Field names as keys; times as milliseconds since the epoch.
    [[nodiscard]] Json toJson() const;

    [[nodiscard]] static const TableDefinition& table();
    // Reads a row selected with the table's columns in table order.
    [[nodiscard]] static SyncCursor fromRow(const SqliteRow& row);
};

[[nodiscard]] size_t qHash(const SyncCursor& record, size_t seed = 0);

// A partial row of "sync_cursors": only present fields are written.
struct SyncCursorsCompanion {
    using Record = SyncCursor;

    Field<QString> spaceId;
    Field<QString> resourceType;
    Field<DateTime> updatedAt;
    Field<QString> rowId;
    // The SQLite row id, for the tables without an integer key.
    Field<std::int64_t> rowid;

    friend bool operator==(const SyncCursorsCompanion&, const SyncCursorsCompanion&) = default;
    // The present columns with their values, in table order.
    [[nodiscard]] std::vector<std::pair<QString, SqlValue>> presentColumns() const;
    // Refuses an insert that lacks a column without default that may not be null.
    void checkInsertable() const;
};

}  // namespace orsel
