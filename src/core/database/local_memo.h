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

class RepeatedTextReader;
class SqliteRow;

// One row of "local_memos", fields in column order.
struct LocalMemo {
    QString id;
    QString spaceId;
    QString authorId;
    QString content;
    DateTime createdAt;
    std::optional<DateTime> dueOn;
    std::optional<DateTime> remindAt;
    std::optional<DateTime> doneAt;
    std::optional<QString> doneBy;
    std::optional<DateTime> deletedAt;
    std::optional<DateTime> remoteUpdatedAt;
    QString itemsJson;
    QString attachmentsJson;
    double sortOrder{};
    std::optional<DateTime> activityAt;
    std::optional<QString> activityBy;
    std::optional<QString> activityId;
    QString syncState;

    friend bool operator==(const LocalMemo&, const LocalMemo&) = default;
    // "LocalMemo(field: value, ...)" in column order.
    [[nodiscard]] QString toText() const;
    // Field names as keys; times as milliseconds since the epoch.
    [[nodiscard]] Json toJson() const;

    [[nodiscard]] static const TableDefinition& table();
    // Reads a row selected with the table's columns in table order.
    [[nodiscard]] static LocalMemo fromRow(const SqliteRow& row);
    // The same for one row of many: the columns whose values repeat across memos (space, authors,
    // sync state, empty lists) share their strings through the reader.
    [[nodiscard]] static LocalMemo fromRow(const SqliteRow& row, RepeatedTextReader& repeated);
    [[nodiscard]] static RepeatedTextReader repeatedTextReader();
};

[[nodiscard]] size_t qHash(const LocalMemo& record, size_t seed = 0);

// A partial row of "local_memos": only present fields are written.
struct LocalMemosCompanion {
    using Record = LocalMemo;

    Field<QString> id;
    Field<QString> spaceId;
    Field<QString> authorId;
    Field<QString> content;
    Field<DateTime> createdAt;
    Field<std::optional<DateTime>> dueOn;
    Field<std::optional<DateTime>> remindAt;
    Field<std::optional<DateTime>> doneAt;
    Field<std::optional<QString>> doneBy;
    Field<std::optional<DateTime>> deletedAt;
    Field<std::optional<DateTime>> remoteUpdatedAt;
    Field<QString> itemsJson;
    Field<QString> attachmentsJson;
    Field<double> sortOrder;
    Field<std::optional<DateTime>> activityAt;
    Field<std::optional<QString>> activityBy;
    Field<std::optional<QString>> activityId;
    Field<QString> syncState;
    // The SQLite row id, for the tables without an integer key.
    Field<std::int64_t> rowid;

    friend bool operator==(const LocalMemosCompanion&, const LocalMemosCompanion&) = default;
    // The present columns with their values, in table order.
    [[nodiscard]] std::vector<std::pair<QString, SqlValue>> presentColumns() const;
    // Refuses an insert that lacks a column without default that may not be null.
    void checkInsertable() const;
};

}  // namespace orsel
