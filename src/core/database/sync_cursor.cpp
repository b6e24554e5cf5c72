#include "core/database/sync_cursor.h"

#include "core/database/record_support.h"
#include "core/database/sqlite_connection.h"

namespace orsel {

const TableSpec& SyncCursor::table()
{
    static const TableSpec spec{
        "sync_cursors",
        {
            {"space_id", "spaceId", SqlType::Text, false, nullptr, nullptr},
            {"resource_type", "resourceType", SqlType::Text, false, nullptr, nullptr},
            {"updated_at", "updatedAt", SqlType::Integer, false, nullptr, nullptr},
            {"row_id", "rowId", SqlType::Text, false, nullptr, nullptr},
        },
        {"space_id", "resource_type"},
    };
    return spec;
}

SyncCursor SyncCursor::fromRow(const SqliteRow& row)
{
    return SyncCursor{
        row.text(0),
        row.text(1),
        row.time(2),
        row.text(3),
    };
}

QString SyncCursor::toText() const
{
    const QStringList fields{
        QStringLiteral("spaceId: ") + record::valueText(spaceId),
        QStringLiteral("resourceType: ") + record::valueText(resourceType),
        QStringLiteral("updatedAt: ") + record::valueText(updatedAt),
        QStringLiteral("rowId: ") + record::valueText(rowId),
    };
    return QStringLiteral("SyncCursor(") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

Json SyncCursor::toJson() const
{
    Json json = Json::object();
    json["spaceId"] = record::jsonValue(spaceId);
    json["resourceType"] = record::jsonValue(resourceType);
    json["updatedAt"] = record::jsonValue(updatedAt);
    json["rowId"] = record::jsonValue(rowId);
    return json;
}

size_t qHash(const SyncCursor& record, size_t seed)
{
    seed = record::hashValue(record.spaceId, seed);
    seed = record::hashValue(record.resourceType, seed);
    seed = record::hashValue(record.updatedAt, seed);
    seed = record::hashValue(record.rowId, seed);
    return seed;
}

std::vector<std::pair<QString, SqlValue>> SyncCursorsCompanion::presentColumns() const
{
    record::ColumnValues values;
    record::addIfPresent(values, "rowid", rowid);
    record::addIfPresent(values, "space_id", spaceId);
    record::addIfPresent(values, "resource_type", resourceType);
    record::addIfPresent(values, "updated_at", updatedAt);
    record::addIfPresent(values, "row_id", rowId);
    return values;
}

void SyncCursorsCompanion::checkInsertable() const
{
    record::requirePresent(spaceId, "spaceId", "sync_cursors");
    record::requirePresent(resourceType, "resourceType", "sync_cursors");
    record::requirePresent(updatedAt, "updatedAt", "sync_cursors");
    record::requirePresent(rowId, "rowId", "sync_cursors");
}

}  // namespace orsel
