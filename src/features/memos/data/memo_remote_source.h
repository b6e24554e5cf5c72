#pragma once

#include "core/database/sync_cursor.h"
#include "features/memos/data/remote_memo_row.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orsel {

// What a realtime row stream tells its listener: the whole current row set after every change,
// then at most one end (an error or a plain close).
template <typename Row> struct RemoteRowListener {
    std::function<void(std::vector<Row> rows)> onData;
    std::function<void(QString error)> onError;
    std::function<void()> onDone;
};

// One listener's hold on a realtime stream; destroying it cancels, and nothing is delivered afterwards.
class RemoteRowSubscription {
public:
    virtual ~RemoteRowSubscription() = default;
};

// Reads one space's memo changes and seen receipts from the backend: page by page after a cursor,
// or as realtime streams. Photos of memo rows arrive prepared for display (a cached file or a
// signed download address).
class MemoRemoteDataSource {
public:
    virtual ~MemoRemoteDataSource() = default;

    virtual QCoro::Task<std::vector<RemoteMemoRow>> fetchMemoChanges(std::optional<SyncCursor> cursor, int limit,
                                                                     QString spaceId) = 0;
    virtual QCoro::Task<std::vector<RemoteMemoReceiptRow>> fetchReceiptChanges(std::optional<SyncCursor> cursor,
                                                                               int limit, QString spaceId) = 0;
    // The listener may be called before this returns.
    [[nodiscard]] virtual std::unique_ptr<RemoteRowSubscription>
    watchMemos(QString spaceId, RemoteRowListener<RemoteMemoRow> listener) = 0;
    [[nodiscard]] virtual std::unique_ptr<RemoteRowSubscription>
    watchReceipts(QString spaceId, RemoteRowListener<RemoteMemoReceiptRow> listener) = 0;
};

}  // namespace orsel
