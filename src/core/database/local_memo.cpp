#include "core/database/local_memo.h"

#include "core/database/record_support.h"
#include "core/database/sqlite_connection.h"

namespace orsel {

const TableSpec& LocalMemo::table()
{
    static const TableSpec spec{
        "local_memos",
        {
            {"id", "id", SqlType::Text, false, nullptr, nullptr},
            {"space_id", "spaceId", SqlType::Text, false, nullptr, nullptr},
            {"author_id", "authorId", SqlType::Text, false, nullptr, nullptr},
            {"content", "content", SqlType::Text, false, nullptr, nullptr},
            {"created_at", "createdAt", SqlType::Integer, false, nullptr, nullptr},
            {"due_on", "dueOn", SqlType::Integer, true, nullptr, nullptr},
            {"remind_at", "remindAt", SqlType::Integer, true, nullptr, nullptr},
            {"done_at", "doneAt", SqlType::Integer, true, nullptr, nullptr},
            {"done_by", "doneBy", SqlType::Text, true, nullptr, nullptr},
            {"deleted_at", "deletedAt", SqlType::Integer, true, nullptr, nullptr},
            {"remote_updated_at", "remoteUpdatedAt", SqlType::Integer, true, nullptr, nullptr},
            {"items_json", "itemsJson", SqlType::Text, false, "'[]'", nullptr},
            {"attachments_json", "attachmentsJson", SqlType::Text, false, "'[]'", nullptr},
            {"sort_order", "sortOrder", SqlType::Real, false, "0.0", nullptr},
            {"activity_at", "activityAt", SqlType::Integer, true, nullptr, nullptr},
            {"activity_by", "activityBy", SqlType::Text, true, nullptr, nullptr},
            {"activity_id", "activityId", SqlType::Text, true, nullptr, nullptr},
            {"sync_state", "syncState", SqlType::Text, false, "'synced'", nullptr},
        },
        {"id"},
    };
    return spec;
}

LocalMemo LocalMemo::fromRow(const SqliteRow& row)
{
    return LocalMemo{
        row.text(0),          row.text(1),          row.text(2),         row.text(3),         row.time(4),
        row.optionalTime(5),  row.optionalTime(6),  row.optionalTime(7), row.optionalText(8), row.optionalTime(9),
        row.optionalTime(10), row.text(11),         row.text(12),        row.real(13),        row.optionalTime(14),
        row.optionalText(15), row.optionalText(16), row.text(17),
    };
}

QString LocalMemo::toText() const
{
    const QStringList fields{
        QStringLiteral("id: ") + record::valueText(id),
        QStringLiteral("spaceId: ") + record::valueText(spaceId),
        QStringLiteral("authorId: ") + record::valueText(authorId),
        QStringLiteral("content: ") + record::valueText(content),
        QStringLiteral("createdAt: ") + record::valueText(createdAt),
        QStringLiteral("dueOn: ") + record::valueText(dueOn),
        QStringLiteral("remindAt: ") + record::valueText(remindAt),
        QStringLiteral("doneAt: ") + record::valueText(doneAt),
        QStringLiteral("doneBy: ") + record::valueText(doneBy),
        QStringLiteral("deletedAt: ") + record::valueText(deletedAt),
        QStringLiteral("remoteUpdatedAt: ") + record::valueText(remoteUpdatedAt),
        QStringLiteral("itemsJson: ") + record::valueText(itemsJson),
        QStringLiteral("attachmentsJson: ") + record::valueText(attachmentsJson),
        QStringLiteral("sortOrder: ") + record::valueText(sortOrder),
        QStringLiteral("activityAt: ") + record::valueText(activityAt),
        QStringLiteral("activityBy: ") + record::valueText(activityBy),
        QStringLiteral("activityId: ") + record::valueText(activityId),
        QStringLiteral("syncState: ") + record::valueText(syncState),
    };
    return QStringLiteral("LocalMemo(") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

Json LocalMemo::toJson() const
{
    Json json = Json::object();
    json["id"] = record::jsonValue(id);
    json["spaceId"] = record::jsonValue(spaceId);
    json["authorId"] = record::jsonValue(authorId);
    json["content"] = record::jsonValue(content);
    json["createdAt"] = record::jsonValue(createdAt);
    json["dueOn"] = record::jsonValue(dueOn);
    json["remindAt"] = record::jsonValue(remindAt);
    json["doneAt"] = record::jsonValue(doneAt);
    json["doneBy"] = record::jsonValue(doneBy);
    json["deletedAt"] = record::jsonValue(deletedAt);
    json["remoteUpdatedAt"] = record::jsonValue(remoteUpdatedAt);
    json["itemsJson"] = record::jsonValue(itemsJson);
    json["attachmentsJson"] = record::jsonValue(attachmentsJson);
    json["sortOrder"] = record::jsonValue(sortOrder);
    json["activityAt"] = record::jsonValue(activityAt);
    json["activityBy"] = record::jsonValue(activityBy);
    json["activityId"] = record::jsonValue(activityId);
    json["syncState"] = record::jsonValue(syncState);
    return json;
}

size_t qHash(const LocalMemo& record, size_t seed)
{
    seed = record::hashValue(record.id, seed);
    seed = record::hashValue(record.spaceId, seed);
    seed = record::hashValue(record.authorId, seed);
    seed = record::hashValue(record.content, seed);
    seed = record::hashValue(record.createdAt, seed);
    seed = record::hashValue(record.dueOn, seed);
    seed = record::hashValue(record.remindAt, seed);
    seed = record::hashValue(record.doneAt, seed);
    seed = record::hashValue(record.doneBy, seed);
    seed = record::hashValue(record.deletedAt, seed);
    seed = record::hashValue(record.remoteUpdatedAt, seed);
    seed = record::hashValue(record.itemsJson, seed);
    seed = record::hashValue(record.attachmentsJson, seed);
    seed = record::hashValue(record.sortOrder, seed);
    seed = record::hashValue(record.activityAt, seed);
    seed = record::hashValue(record.activityBy, seed);
    seed = record::hashValue(record.activityId, seed);
    seed = record::hashValue(record.syncState, seed);
    return seed;
}

std::vector<std::pair<QString, SqlValue>> LocalMemosCompanion::presentColumns() const
{
    record::ColumnValues values;
    record::addIfPresent(values, "rowid", rowid);
    record::addIfPresent(values, "id", id);
    record::addIfPresent(values, "space_id", spaceId);
    record::addIfPresent(values, "author_id", authorId);
    record::addIfPresent(values, "content", content);
    record::addIfPresent(values, "created_at", createdAt);
    record::addIfPresent(values, "due_on", dueOn);
    record::addIfPresent(values, "remind_at", remindAt);
    record::addIfPresent(values, "done_at", doneAt);
    record::addIfPresent(values, "done_by", doneBy);
    record::addIfPresent(values, "deleted_at", deletedAt);
    record::addIfPresent(values, "remote_updated_at", remoteUpdatedAt);
    record::addIfPresent(values, "items_json", itemsJson);
    record::addIfPresent(values, "attachments_json", attachmentsJson);
    record::addIfPresent(values, "sort_order", sortOrder);
    record::addIfPresent(values, "activity_at", activityAt);
    record::addIfPresent(values, "activity_by", activityBy);
    record::addIfPresent(values, "activity_id", activityId);
    record::addIfPresent(values, "sync_state", syncState);
    return values;
}

void LocalMemosCompanion::checkInsertable() const
{
    record::requirePresent(id, "id", "local_memos");
    record::requirePresent(spaceId, "spaceId", "local_memos");
    record::requirePresent(authorId, "authorId", "local_memos");
    record::requirePresent(content, "content", "local_memos");
    record::requirePresent(createdAt, "createdAt", "local_memos");
}

}  // namespace orsel
