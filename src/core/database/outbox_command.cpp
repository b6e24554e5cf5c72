/*
 * Maps queued commands in "outbox_commands" to OutboxCommand and its partial form,
 * OutboxCommandsCompanion. The table definition and the two member tuples run in parallel, and the
 * shared record helpers use them to read, print, hash and write a row. The legacy ownership test
 * reads this table by its SQL names, so renaming "memo_id" or "command_type" affects that query
 * too.
 */
#include "core/database/outbox_command.h"

#include "core/database/record_support.h"

namespace orsel {
namespace {

// Must stay in the order of table(). attemptCount and totalAttemptCount stand side by side with
// the same SQL type, so an exchange would go unnoticed by both the compiler and SQLite.
const auto kMembers =
    std::make_tuple(&OutboxCommand::sequence, &OutboxCommand::id, &OutboxCommand::spaceId, &OutboxCommand::memoId,
                    &OutboxCommand::commandType, &OutboxCommand::payloadJson, &OutboxCommand::createdAt,
                    &OutboxCommand::status, &OutboxCommand::attemptCount, &OutboxCommand::totalAttemptCount,
                    &OutboxCommand::nextAttemptAt, &OutboxCommand::lastErrorCode, &OutboxCommand::lastErrorMessage,
                    &OutboxCommand::blockedByCommandId, &OutboxCommand::failedAt);

const auto kCompanionMembers = std::make_tuple(
    &OutboxCommandsCompanion::sequence, &OutboxCommandsCompanion::id, &OutboxCommandsCompanion::spaceId,
    &OutboxCommandsCompanion::memoId, &OutboxCommandsCompanion::commandType, &OutboxCommandsCompanion::payloadJson,
    &OutboxCommandsCompanion::createdAt, &OutboxCommandsCompanion::status, &OutboxCommandsCompanion::attemptCount,
    &OutboxCommandsCompanion::totalAttemptCount, &OutboxCommandsCompanion::nextAttemptAt,
    &OutboxCommandsCompanion::lastErrorCode, &OutboxCommandsCompanion::lastErrorMessage,
    &OutboxCommandsCompanion::blockedByCommandId, &OutboxCommandsCompanion::failedAt);

}  // namespace

const TableDefinition& OutboxCommand::table()
{
    // The sequence column declares the primary key itself, because SQLite accepts AUTOINCREMENT
    // only in an INTEGER PRIMARY KEY column definition; the key list at the end is therefore
    // empty, as a table can have just one primary key. AUTOINCREMENT also keeps the number of a
    // deleted command from being given out again. The id is unique on its own, so a second command
    // with the same id is refused.
    static const TableDefinition definition{
        "outbox_commands",
        {
            {"sequence", "sequence", SqlType::Integer, false, nullptr, "PRIMARY KEY AUTOINCREMENT"},
            {"id", "id", SqlType::Text, false, nullptr, "UNIQUE"},
            {"space_id", "spaceId", SqlType::Text, false, nullptr, nullptr},
            {"memo_id", "memoId", SqlType::Text, false, nullptr, nullptr},
            {"command_type", "commandType", SqlType::Text, false, nullptr, nullptr},
            {"payload_json", "payloadJson", SqlType::Text, false, "'{}'", nullptr},
            {"created_at", "createdAt", SqlType::Integer, false, nullptr, nullptr},
            {"status", "status", SqlType::Text, false, "'pending'", nullptr},
            {"attempt_count", "attemptCount", SqlType::Integer, false, "0", nullptr},
            {"total_attempt_count", "totalAttemptCount", SqlType::Integer, false, "0", nullptr},
            {"next_attempt_at", "nextAttemptAt", SqlType::Integer, true, nullptr, nullptr},
            {"last_error_code", "lastErrorCode", SqlType::Text, true, nullptr, nullptr},
            {"last_error_message", "lastErrorMessage", SqlType::Text, true, nullptr, nullptr},
            {"blocked_by_command_id", "blockedByCommandId", SqlType::Text, true, nullptr, nullptr},
            {"failed_at", "failedAt", SqlType::Integer, true, nullptr, nullptr},
        },
        {},
    };
    return definition;
}

OutboxCommand OutboxCommand::fromRow(const SqliteRow& row)
{
    return record::fromRow<OutboxCommand>(row, kMembers);
}

QString OutboxCommand::toText() const
{
    return record::text("OutboxCommand", *this, kMembers);
}

Json OutboxCommand::toJson() const
{
    return record::json(*this, kMembers);
}

// Status and attempt counts are part of the hash, so a command used as a key in a hash container
// must be taken out before they change.
size_t qHash(const OutboxCommand& record, size_t seed)
{
    return record::hash(record, seed, kMembers);
}

// Adds no separate rowid: an INTEGER PRIMARY KEY is SQLite's row id under another name, so
// sequence already stands for it. A companion with only status and attemptCount present yields
// those two columns and leaves the rest of the row alone.
std::vector<std::pair<QString, SqlValue>> OutboxCommandsCompanion::presentColumns() const
{
    record::ColumnValues values;
    for (auto& value : record::presentColumns(*this, kCompanionMembers))
        values.push_back(std::move(value));
    return values;
}

// Payload, status and both counters may be left out, as their defaults '{}', 'pending' and 0 fill
// them in.
void OutboxCommandsCompanion::checkInsertable() const
{
    record::checkInsertable(*this, kCompanionMembers);
}

}  // namespace orsel
