/*
 * Ties the records of the table "sync_cursors" to their columns: the member lists below tell the
 * shared record helpers which fields to read, print, hash and write.
 */
#include "core/database/sync_cursor.h"

#include "core/database/record_support.h"

namespace orsel {
namespace {

// The order must match the columns in table(), since rows are read in table order.
const auto kMembers =
    std::make_tuple(&SyncCursor::spaceId, &SyncCursor::resourceType, &SyncCursor::updatedAt, &SyncCursor::rowId);

// rowid is missing here because it is not a declared column; presentColumns() adds it separately.
const auto kCompanionMembers = std::make_tuple(&SyncCursorsCompanion::spaceId, &SyncCursorsCompanion::resourceType,
                                               &SyncCursorsCompanion::updatedAt, &SyncCursorsCompanion::rowId);

}  // namespace

const TableDefinition& SyncCursor::table()
{
    // Built on the first call and then shared, so references to it stay valid.
    static const TableDefinition definition{
        "sync_cursors",
        {
            {"space_id", "spaceId", SqlType::Text, false, nullptr, nullptr},
            {"resource_type", "resourceType", SqlType::Text, false, nullptr, nullptr},
            {"updated_at", "updatedAt", SqlType::Integer, false, nullptr, nullptr},
            {"row_id", "rowId", SqlType::Text, false, nullptr, nullptr},
        },
        {"space_id", "resource_type"},
    };
    return definition;
}

SyncCursor SyncCursor::fromRow(const SqliteRow& row)
{
    return record::fromRow<SyncCursor>(row, kMembers);
}

QString SyncCursor::toText() const
{
    return record::text("SyncCursor", *this, kMembers);
}

Json SyncCursor::toJson() const
{
    return record::json(*this, kMembers);
}

size_t qHash(const SyncCursor& record, size_t seed)
{
    return record::hash(record, seed, kMembers);
}

std::vector<std::pair<QString, SqlValue>> SyncCursorsCompanion::presentColumns() const
{
    record::ColumnValues values;
    // A present rowid comes before the declared columns.
    record::addIfPresent(values, "rowid", rowid);
    for (auto& value : record::presentColumns(*this, kCompanionMembers))
        values.push_back(std::move(value));
    return values;
}

void SyncCursorsCompanion::checkInsertable() const
{
    // Works from the member list, so rowid plays no part in the check.
    record::checkInsertable(*this, kCompanionMembers);
}

}  // namespace orsel
