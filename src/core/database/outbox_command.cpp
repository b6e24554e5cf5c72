#include "core/database/outbox_command.h"

#include "core/database/record_support.h"
#include "core/database/sqlite_connection.h"

namespace orsel {

const TableSpec& OutboxCommand::table()
{
    static const TableSpec spec{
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
    return spec;
}

OutboxCommand OutboxCommand::fromRow(const SqliteRow& row)
{
    return OutboxCommand{
        row.integer(0),       row.text(1),          row.text(2),          row.text(3),          row.text(4),
        row.text(5),          row.time(6),          row.text(7),          row.integer(8),       row.integer(9),
        row.optionalTime(10), row.optionalText(11), row.optionalText(12), row.optionalText(13), row.optionalTime(14),
    };
}

QString OutboxCommand::toText() const
{
    const QStringList fields{
        QStringLiteral("sequence: ") + record::valueText(sequence),
        QStringLiteral("id: ") + record::valueText(id),
        QStringLiteral("spaceId: ") + record::valueText(spaceId),
        QStringLiteral("memoId: ") + record::valueText(memoId),
        QStringLiteral("commandType: ") + record::valueText(commandType),
        QStringLiteral("payloadJson: ") + record::valueText(payloadJson),
        QStringLiteral("createdAt: ") + record::valueText(createdAt),
        QStringLiteral("status: ") + record::valueText(status),
        QStringLiteral("attemptCount: ") + record::valueText(attemptCount),
        QStringLiteral("totalAttemptCount: ") + record::valueText(totalAttemptCount),
        QStringLiteral("nextAttemptAt: ") + record::valueText(nextAttemptAt),
        QStringLiteral("lastErrorCode: ") + record::valueText(lastErrorCode),
        QStringLiteral("lastErrorMessage: ") + record::valueText(lastErrorMessage),
        QStringLiteral("blockedByCommandId: ") + record::valueText(blockedByCommandId),
        QStringLiteral("failedAt: ") + record::valueText(failedAt),
    };
    return QStringLiteral("OutboxCommand(") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

Json OutboxCommand::toJson() const
{
    Json json = Json::object();
    json["sequence"] = record::jsonValue(sequence);
    json["id"] = record::jsonValue(id);
    json["spaceId"] = record::jsonValue(spaceId);
    json["memoId"] = record::jsonValue(memoId);
    json["commandType"] = record::jsonValue(commandType);
    json["payloadJson"] = record::jsonValue(payloadJson);
    json["createdAt"] = record::jsonValue(createdAt);
    json["status"] = record::jsonValue(status);
    json["attemptCount"] = record::jsonValue(attemptCount);
    json["totalAttemptCount"] = record::jsonValue(totalAttemptCount);
    json["nextAttemptAt"] = record::jsonValue(nextAttemptAt);
    json["lastErrorCode"] = record::jsonValue(lastErrorCode);
    json["lastErrorMessage"] = record::jsonValue(lastErrorMessage);
    json["blockedByCommandId"] = record::jsonValue(blockedByCommandId);
    json["failedAt"] = record::jsonValue(failedAt);
    return json;
}

size_t qHash(const OutboxCommand& record, size_t seed)
{
    seed = record::hashValue(record.sequence, seed);
    seed = record::hashValue(record.id, seed);
    seed = record::hashValue(record.spaceId, seed);
    seed = record::hashValue(record.memoId, seed);
    seed = record::hashValue(record.commandType, seed);
    seed = record::hashValue(record.payloadJson, seed);
    seed = record::hashValue(record.createdAt, seed);
    seed = record::hashValue(record.status, seed);
    seed = record::hashValue(record.attemptCount, seed);
    seed = record::hashValue(record.totalAttemptCount, seed);
    seed = record::hashValue(record.nextAttemptAt, seed);
    seed = record::hashValue(record.lastErrorCode, seed);
    seed = record::hashValue(record.lastErrorMessage, seed);
    seed = record::hashValue(record.blockedByCommandId, seed);
    seed = record::hashValue(record.failedAt, seed);
    return seed;
}

std::vector<std::pair<QString, SqlValue>> OutboxCommandsCompanion::presentColumns() const
{
    record::ColumnValues values;
    record::addIfPresent(values, "sequence", sequence);
    record::addIfPresent(values, "id", id);
    record::addIfPresent(values, "space_id", spaceId);
    record::addIfPresent(values, "memo_id", memoId);
    record::addIfPresent(values, "command_type", commandType);
    record::addIfPresent(values, "payload_json", payloadJson);
    record::addIfPresent(values, "created_at", createdAt);
    record::addIfPresent(values, "status", status);
    record::addIfPresent(values, "attempt_count", attemptCount);
    record::addIfPresent(values, "total_attempt_count", totalAttemptCount);
    record::addIfPresent(values, "next_attempt_at", nextAttemptAt);
    record::addIfPresent(values, "last_error_code", lastErrorCode);
    record::addIfPresent(values, "last_error_message", lastErrorMessage);
    record::addIfPresent(values, "blocked_by_command_id", blockedByCommandId);
    record::addIfPresent(values, "failed_at", failedAt);
    return values;
}

void OutboxCommandsCompanion::checkInsertable() const
{
    record::requirePresent(spaceId, "spaceId", "outbox_commands");
    record::requirePresent(memoId, "memoId", "outbox_commands");
    record::requirePresent(commandType, "commandType", "outbox_commands");
    record::requirePresent(createdAt, "createdAt", "outbox_commands");
}

}  // namespace orsel
