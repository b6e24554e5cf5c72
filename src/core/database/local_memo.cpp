/*
 * Ties the rows of "local_memos" to LocalMemo and to its partial form, LocalMemosCompanion.
 * table() describes the columns, and two tuples of member pointers list the fields in the same
 * order. Reading, printing, JSON, hashing and writing all hand one of these tuples to the shared
 * record helpers, so a new column has to be added to the definition, both structs and both tuples
 * at the same position.
 */
#include "core/database/local_memo.h"

#include "core/database/record_support.h"
#include "core/database/repeated_text_reader.h"

namespace orsel {
namespace {

// The tuple carries no column names, so position is the only link to table(): index 5 is dueOn
// here and "due_on" there. Swapping dueOn and remindAt would still compile, as both have the same
// type, but would exchange their values.
const auto kMembers = std::make_tuple(
    &LocalMemo::id, &LocalMemo::spaceId, &LocalMemo::authorId, &LocalMemo::content, &LocalMemo::createdAt,
    &LocalMemo::dueOn, &LocalMemo::remindAt, &LocalMemo::doneAt, &LocalMemo::doneBy, &LocalMemo::deletedAt,
    &LocalMemo::remoteUpdatedAt, &LocalMemo::itemsJson, &LocalMemo::attachmentsJson, &LocalMemo::sortOrder,
    &LocalMemo::activityAt, &LocalMemo::activityBy, &LocalMemo::activityId, &LocalMemo::syncState);

// Leaves out rowid, which is not a column of table(); presentColumns adds it separately.
const auto kCompanionMembers = std::make_tuple(
    &LocalMemosCompanion::id, &LocalMemosCompanion::spaceId, &LocalMemosCompanion::authorId,
    &LocalMemosCompanion::content, &LocalMemosCompanion::createdAt, &LocalMemosCompanion::dueOn,
    &LocalMemosCompanion::remindAt, &LocalMemosCompanion::doneAt, &LocalMemosCompanion::doneBy,
    &LocalMemosCompanion::deletedAt, &LocalMemosCompanion::remoteUpdatedAt, &LocalMemosCompanion::itemsJson,
    &LocalMemosCompanion::attachmentsJson, &LocalMemosCompanion::sortOrder, &LocalMemosCompanion::activityAt,
    &LocalMemosCompanion::activityBy, &LocalMemosCompanion::activityId, &LocalMemosCompanion::syncState);

}  // namespace

const TableDefinition& LocalMemo::table()
{
    // Built once, on the first call. Each entry gives the SQL name, the field name, the type,
    // whether null is allowed, the default and an extra constraint. Defaults are SQL text, hence
    // the quotes inside "'[]'". The merge upsert is also built from this definition and takes its
    // values by position, so a new column order changes what its callers must pass.
    static const TableDefinition definition{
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
    return definition;
}

LocalMemo LocalMemo::fromRow(const SqliteRow& row)
{
    return record::fromRow<LocalMemo>(row, kMembers);
}

LocalMemo LocalMemo::fromRow(const SqliteRow& row, RepeatedTextReader& repeated)
{
    return record::fromRow<LocalMemo>(row, kMembers, repeated);
}

// Columns are looked up by SQL name, so their indexes follow a change of order: today "space_id"
// gives 1 and "sync_state" 17. The id and content are left out because they seldom repeat between
// memos.
RepeatedTextReader LocalMemo::repeatedTextReader()
{
    const TableDefinition& memos = table();
    std::vector<int> columns;
    for (const char* column :
         {"space_id", "author_id", "done_by", "items_json", "attachments_json", "activity_by", "sync_state"})
        columns.push_back(memos.columnIndex(column));
    return RepeatedTextReader(columns);
}

QString LocalMemo::toText() const
{
    return record::text("LocalMemo", *this, kMembers);
}

Json LocalMemo::toJson() const
{
    return record::json(*this, kMembers);
}

// Hashes the same fields that operator== compares, so equal memos get equal hashes, as QHash and
// QSet require.
size_t qHash(const LocalMemo& record, size_t seed)
{
    return record::hash(record, seed, kMembers);
}

// A present field that holds null is still listed and writes NULL, while an absent one is left
// out. With rowid 7, content "x" and a null dueOn, the result is rowid, content, due_on.
std::vector<std::pair<QString, SqlValue>> LocalMemosCompanion::presentColumns() const
{
    record::ColumnValues values;
    record::addIfPresent(values, "rowid", rowid);
    for (auto& value : record::presentColumns(*this, kCompanionMembers))
        values.push_back(std::move(value));
    return values;
}

// An insert needs at least id, spaceId, authorId, content and createdAt; the other columns are
// nullable or have a default. The rowid is not checked, so SQLite may assign it.
void LocalMemosCompanion::checkInsertable() const
{
    record::checkInsertable(*this, kCompanionMembers);
}

}  // namespace orsel
