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

// One row of "local_memo_receipts", fields in column order.
struct LocalMemoReceipt {
    QString memoId;
    QString spaceId;
    QString userId;
    DateTime seenAt;
    std::optional<DateTime> remoteUpdatedAt;

    friend bool operator==(const LocalMemoReceipt&, const LocalMemoReceipt&) = default;
    // "LocalMemoReceipt(field: value, ...)" in column order.
    [[nodiscard]] QString toText() const;
    // Field names as keys; times as milliseconds since the epoch.
    [[nodiscard]] Json toJson() const;

    [[nodiscard]] static const TableDefinition& table();
    // Reads a row selected with the table's columns in table order.
    [[nodiscard]] static LocalMemoReceipt fromRow(const SqliteRow& row);
};

[[nodiscard]] size_t qHash(const LocalMemoReceipt& record, size_t seed = 0);

// A partial row of "local_memo_receipts": only present fields are written.
struct LocalMemoReceiptsCompanion {
    using Record = LocalMemoReceipt;

    Field<QString> memoId;
    Field<QString> spaceId;
    Field<QString> userId;
    Field<DateTime> seenAt;
    Field<std::optional<DateTime>> remoteUpdatedAt;
    // The SQLite row id, for the tables without an integer key.
    Field<std::int64_t> rowid;

    friend bool operator==(const LocalMemoReceiptsCompanion&, const LocalMemoReceiptsCompanion&) = default;
    // The present columns with their values, in table order.
    [[nodiscard]] std::vector<std::pair<QString, SqlValue>> presentColumns() const;
    // Refuses an insert that lacks a column without default that may not be null.
    void checkInsertable() const;
};

}  // namespace orsel
