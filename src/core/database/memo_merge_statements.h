#pragma once

#include "core/database/sql_value.h"
#include "core/database/sqlite_connection.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>

namespace orsel {

// The stored memo rows that a merge of backend rows needs to know of before it writes them.
struct StoredMemoLookup {
    // The merged ids, as one JSON array of texts.
    Utf8Text idsJson;
    // The merged space.
    QString spaceId;
    // Only photo lists that hold this text are read: most name no local file, and only those that
    // do can leave one behind.
    QString photoListMarker;
};

struct StoredMemosOfMerge {
    // Ids stored under another space than the merged one.
    QStringList otherSpace;
    // The stored photo lists that hold the marker, by memo id.
    QHash<QString, QByteArray> photoLists;
};

struct StoredReceiptVersion {
    std::optional<std::int64_t> remoteUpdatedSeconds;
    QString spaceId;
};

// The statements of a merge of backend memo rows and receipts into the local tables, for work that
// runs on the worker inside the merge's transaction. Valid while the connection is open.
class MemoMergeStatements final {
public:
    explicit MemoMergeStatements(SqliteConnection& connection) : m_connection(connection) {}

    [[nodiscard]] StoredMemosOfMerge storedMemos(const StoredMemoLookup& lookup);
    // Writes a backend version of a memo, values being every column of "local_memos" in table
    // order, unless the merge rules keep the stored row: a memo is never moved to another space, a
    // memo with unsent changes ("pending" or "failed") is kept, and so is a stored version newer
    // than the backend's; a version equal to the stored row is left as it is. Answers whether the
    // row was written.
    bool upsertMemo(std::span<const SqlValue> values);

    [[nodiscard]] std::optional<StoredReceiptVersion> storedReceipt(const QString& memoId, const QString& userId);
    // Whether a memo of that id is stored under another space than spaceId.
    [[nodiscard]] bool isMemoStoredElsewhere(const QString& memoId, const QString& spaceId);
    // Writes a backend receipt, values being every column of "local_memo_receipts" in table order,
    // unless the stored row holds the same values.
    void upsertReceipt(const SqlArguments& values);

private:
    SqliteConnection& m_connection;
    // Prepared on the first memo: a merge writes many in a row.
    std::optional<SqlitePreparedStatement> m_memoUpsert;
};

}  // namespace orsel
