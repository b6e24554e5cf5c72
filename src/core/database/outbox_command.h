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

// One row of "outbox_commands", fields in column order.
struct OutboxCommand {
    std::int64_t sequence{};
    QString id;
    QString spaceId;
    QString memoId;
    QString commandType;
    QString payloadJson;
    DateTime createdAt;
    QString status;
    std::int64_t attemptCount{};
    std::int64_t totalAttemptCount{};
    std::optional<DateTime> nextAttemptAt;
    std::optional<QString> lastErrorCode;
    std::optional<QString> lastErrorMessage;
    std::optional<QString> blockedByCommandId;
    std::optional<DateTime> failedAt;

    friend bool operator==(const OutboxCommand&, const OutboxCommand&) = default;
    // "OutboxCommand(field: value, ...)" in column order.
    [[nodiscard]] QString toText() const;
    // Field names as keys; times as milliseconds since the epoch.
    [[nodiscard]] Json toJson() const;

    [[nodiscard]] static const TableDefinition& table();
    // Reads a row selected with the table's columns in table order.
    [[nodiscard]] static OutboxCommand fromRow(const SqliteRow& row);
};

[[nodiscard]] size_t qHash(const OutboxCommand& record, size_t seed = 0);

// A partial row of "outbox_commands": only present fields are written.
struct OutboxCommandsCompanion {
    using Record = OutboxCommand;

    Field<std::int64_t> sequence;
    Field<QString> id;
    Field<QString> spaceId;
    Field<QString> memoId;
    Field<QString> commandType;
    Field<QString> payloadJson;
    Field<DateTime> createdAt;
    Field<QString> status;
    Field<std::int64_t> attemptCount;
    Field<std::int64_t> totalAttemptCount;
    Field<std::optional<DateTime>> nextAttemptAt;
    Field<std::optional<QString>> lastErrorCode;
    Field<std::optional<QString>> lastErrorMessage;
    Field<std::optional<QString>> blockedByCommandId;
    Field<std::optional<DateTime>> failedAt;

    friend bool operator==(const OutboxCommandsCompanion&, const OutboxCommandsCompanion&) = default;
    // The present columns with their values, in table order.
    [[nodiscard]] std::vector<std::pair<QString, SqlValue>> presentColumns() const;
    // Refuses an insert that lacks a column without default that may not be null.
    void checkInsertable() const;
};

}  // namespace orsel
