#include "core/database/local_memo_receipt.h"

#include "core/database/record_support.h"
#include "core/database/sqlite_connection.h"

namespace orsel {

const TableSpec& LocalMemoReceipt::table()
{
    static const TableSpec spec{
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
    return spec;
}

LocalMemoReceipt LocalMemoReceipt::fromRow(const SqliteRow& row)
{
    return LocalMemoReceipt{
        row.text(0), row.text(1), row.text(2), row.time(3), row.optionalTime(4),
    };
}

QString LocalMemoReceipt::toText() const
{
    const QStringList fields{
        QStringLiteral("memoId: ") + record::valueText(memoId),
        QStringLiteral("spaceId: ") + record::valueText(spaceId),
        QStringLiteral("userId: ") + record::valueText(userId),
        QStringLiteral("seenAt: ") + record::valueText(seenAt),
        QStringLiteral("remoteUpdatedAt: ") + record::valueText(remoteUpdatedAt),
    };
    return QStringLiteral("LocalMemoReceipt(") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
}

Json LocalMemoReceipt::toJson() const
{
    Json json = Json::object();
    json["memoId"] = record::jsonValue(memoId);
    json["spaceId"] = record::jsonValue(spaceId);
    json["userId"] = record::jsonValue(userId);
    json["seenAt"] = record::jsonValue(seenAt);
    json["remoteUpdatedAt"] = record::jsonValue(remoteUpdatedAt);
    return json;
}

size_t qHash(const LocalMemoReceipt& record, size_t seed)
{
    seed = record::hashValue(record.memoId, seed);
    seed = record::hashValue(record.spaceId, seed);
    seed = record::hashValue(record.userId, seed);
    seed = record::hashValue(record.seenAt, seed);
    seed = record::hashValue(record.remoteUpdatedAt, seed);
    return seed;
}

std::vector<std::pair<QString, SqlValue>> LocalMemoReceiptsCompanion::presentColumns() const
{
    record::ColumnValues values;
    record::addIfPresent(values, "rowid", rowid);
    record::addIfPresent(values, "memo_id", memoId);
    record::addIfPresent(values, "space_id", spaceId);
    record::addIfPresent(values, "user_id", userId);
    record::addIfPresent(values, "seen_at", seenAt);
    record::addIfPresent(values, "remote_updated_at", remoteUpdatedAt);
    return values;
}

void LocalMemoReceiptsCompanion::checkInsertable() const
{
    record::requirePresent(memoId, "memoId", "local_memo_receipts");
    record::requirePresent(spaceId, "spaceId", "local_memo_receipts");
    record::requirePresent(userId, "userId", "local_memo_receipts");
    record::requirePresent(seenAt, "seenAt", "local_memo_receipts");
}

}  // namespace orsel
