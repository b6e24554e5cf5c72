/*
 * Maps "local_memo_receipts" rows to LocalMemoReceipt and its partial form through one table
 * definition and two member tuples. The shared record helpers match fields to columns by position,
 * so the definition and both tuples must keep the same order.
 */
#include "core/database/local_memo_receipt.h"

#include "core/database/record_support.h"

namespace orsel {
namespace {

// spaceId and userId are both QString, so exchanging them here would compile and silently swap the
// two values.
const auto kMembers = std::make_tuple(&LocalMemoReceipt::memoId, &LocalMemoReceipt::spaceId, &LocalMemoReceipt::userId,
                                      &LocalMemoReceipt::seenAt, &LocalMemoReceipt::remoteUpdatedAt);

const auto kCompanionMembers = std::make_tuple(
    &LocalMemoReceiptsCompanion::memoId, &LocalMemoReceiptsCompanion::spaceId, &LocalMemoReceiptsCompanion::userId,
    &LocalMemoReceiptsCompanion::seenAt, &LocalMemoReceiptsCompanion::remoteUpdatedAt);

}  // namespace

const TableDefinition& LocalMemoReceipt::table()
{
    // The key is the pair of memo and user: two users can each have a receipt for one memo, but
    // one user has only one. The receipt upsert names the same two columns as its conflict target.
    static const TableDefinition definition{
        "local_memo_receipts",
        {
            {"memo_id", "memoId", SqlType::Text, false, nullptr, nullptr},
            {"space_id", "spaceId", SqlType::Text, false, nullptr, nullptr},
            {"user_id", "userId", SqlType::Text, false, nullptr, nullptr},
            {"seen_at", "seenAt", SqlType::Integer, false, nullptr, nullptr},
            {"remote_updated_at", "remoteUpdatedAt", SqlType::Integer, true, nullptr, nullptr},
        },
        {"memo_id", "user_id"},
    };
    return definition;
}

LocalMemoReceipt LocalMemoReceipt::fromRow(const SqliteRow& row)
{
    return record::fromRow<LocalMemoReceipt>(row, kMembers);
}

QString LocalMemoReceipt::toText() const
{
    return record::text("LocalMemoReceipt", *this, kMembers);
}

Json LocalMemoReceipt::toJson() const
{
    return record::json(*this, kMembers);
}

size_t qHash(const LocalMemoReceipt& record, size_t seed)
{
    return record::hash(record, seed, kMembers);
}

// The rowid comes first when set, ahead of the table's own columns.
std::vector<std::pair<QString, SqlValue>> LocalMemoReceiptsCompanion::presentColumns() const
{
    record::ColumnValues values;
    record::addIfPresent(values, "rowid", rowid);
    for (auto& value : record::presentColumns(*this, kCompanionMembers))
        values.push_back(std::move(value));
    return values;
}

// Only remoteUpdatedAt may be missing, since no column here has a default.
void LocalMemoReceiptsCompanion::checkInsertable() const
{
    record::checkInsertable(*this, kCompanionMembers);
}

}  // namespace orsel
