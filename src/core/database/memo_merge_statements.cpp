#include "core/database/memo_merge_statements.h"

#include "core/database/local_memo.h"
#include "core/database/local_memo_receipt.h"
#include "core/database/whole_row_upsert.h"

namespace orsel {
namespace {

// The merge rules in the upsert itself, checked against the stored row inside the transaction. An
// unchanged version is left alone because a stream emission carries every row of the space again,
// and rewriting the unchanged ones would cost a write per row for nothing.
const QString& memoUpsertSql()
{
    static const QString sql =
        wholeRowUpsertSql(LocalMemo::table(), {QStringLiteral("id")}) +
        QLatin1String(R"( WHERE "local_memos"."space_id" = excluded."space_id")"
                      R"( AND "local_memos"."sync_state" = 'synced')"
                      R"( AND ("local_memos"."remote_updated_at" IS NULL OR excluded."remote_updated_at" IS NULL)"
                      R"( OR excluded."remote_updated_at" >= "local_memos"."remote_updated_at"))") +
        QLatin1String(" AND ") + storedRowDiffersSql(LocalMemo::table(), QStringLiteral("remote_updated_at")) +
        QLatin1Char(';');
    return sql;
}

const QString& receiptUpsertSql()
{
    static const QString sql =
        wholeRowUpsertSql(LocalMemoReceipt::table(), {QStringLiteral("memo_id"), QStringLiteral("user_id")}) +
        QLatin1String(" WHERE ") + storedRowDiffersSql(LocalMemoReceipt::table(), QStringLiteral("remote_updated_at")) +
        QLatin1Char(';');
    return sql;
}

}  // namespace

StoredMemosOfMerge MemoMergeStatements::storedMemos(const StoredMemoLookup& lookup)
{
    // One look-up per stored row of the page finds both the rows stored under another space and
    // the photo lists that hold the marker.
    static const QString kReadStored = QStringLiteral(
        R"(SELECT "id", "space_id" <> ?2, CASE WHEN instr("attachments_json", ?3) > 0)"
        R"( THEN "attachments_json" END FROM "local_memos" WHERE "id" IN (SELECT "value" FROM json_each(?1)))"
        R"( AND ("space_id" <> ?2 OR instr("attachments_json", ?3) > 0);)");
    StoredMemosOfMerge stored;
    m_connection.query(kReadStored, sqlArguments(lookup.idsJson, lookup.spaceId, lookup.photoListMarker),
                       [&](const SqliteRow& row) {
                           const QString id = row.text(0);
                           if (row.integer(1) != 0)
                               stored.otherSpace.append(id);
                           if (!row.isNull(2))
                               stored.photoLists.insert(id, row.utf8(2).toByteArray());
                       });
    return stored;
}

bool MemoMergeStatements::upsertMemo(std::span<const SqlValue> values)
{
    if (!m_memoUpsert)
        m_memoUpsert.emplace(m_connection.prepare(memoUpsertSql()));
    return m_memoUpsert->execute(values) != 0;
}

std::optional<StoredReceiptVersion> MemoMergeStatements::storedReceipt(const QString& memoId, const QString& userId)
{
    static const QString kReadStored = QStringLiteral(
        R"(SELECT "remote_updated_at", "space_id" FROM "local_memo_receipts" WHERE "memo_id" = ? AND "user_id" = ?;)");
    std::optional<StoredReceiptVersion> stored;
    m_connection.query(kReadStored, sqlArguments(memoId, userId), [&](const SqliteRow& row) {
        stored = StoredReceiptVersion{row.optionalInteger(0), row.text(1)};
    });
    return stored;
}

bool MemoMergeStatements::isMemoStoredElsewhere(const QString& memoId, const QString& spaceId)
{
    static const QString kReadForeignMemo =
        QStringLiteral(R"(SELECT 1 FROM "local_memos" WHERE "id" = ? AND "space_id" <> ?;)");
    bool elsewhere = false;
    m_connection.query(kReadForeignMemo, sqlArguments(memoId, spaceId), [&](const SqliteRow&) { elsewhere = true; });
    return elsewhere;
}

void MemoMergeStatements::upsertReceipt(const SqlArguments& values)
{
    m_connection.execute(receiptUpsertSql(), values);
}

}  // namespace orsel
