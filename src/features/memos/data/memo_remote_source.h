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

// What a realtime row stream tells its listener: the whole current row set when it opens, then the
// rows each change brings (none for a deleted row: the local copy never deletes), then at most one
// end (an error or a plain close). A row that its merge held back (a memo with unsent changes)
// comes again with the memo's next change or the next catch-up.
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

// Where a fetched row lies in the backend's order of changes: its update time and id (the memo id
// for receipts too).
struct RemoteRowPosition {
    DateTime updatedAt;
    QString rowId;
};

// One page of changes after a cursor. fetched counts every entry the backend sent, rows holds those
// that could be decoded (the others are skipped with a debug line), and the positions let a cursor
// move past entries that could not be decoded.
template <typename Row> struct RemotePage {
    std::vector<Row> rows;
    int fetched = 0;
    // The last entry's position; none when it has no readable update time or id.
    std::optional<RemoteRowPosition> last;
    // The position of the last entry that has one.
    std::optional<RemoteRowPosition> lastKnown;
};

using RemoteMemoPage = RemotePage<RemoteMemoRow>;
using RemoteReceiptPage = RemotePage<RemoteMemoReceiptRow>;

// Reads one space's memo changes and seen receipts from the backend: page by page after a cursor,
// or as realtime streams. Photos of memo rows arrive prepared for display (a cached file or a
// signed download address).
class MemoRemoteDataSource {
public:
    virtual ~MemoRemoteDataSource() = default;

    virtual QCoro::Task<RemoteMemoPage> fetchMemoChanges(std::optional<SyncCursor> cursor, int limit,
                                                         QString spaceId) = 0;
    virtual QCoro::Task<RemoteReceiptPage> fetchReceiptChanges(std::optional<SyncCursor> cursor, int limit,
                                                               QString spaceId) = 0;
    // The listener may be called before this returns. An emission holds the rows that could be
    // decoded; the others are skipped with a debug line.
    [[nodiscard]] virtual std::unique_ptr<RemoteRowSubscription>
    watchMemos(QString spaceId, RemoteRowListener<RemoteMemoRow> listener) = 0;
    [[nodiscard]] virtual std::unique_ptr<RemoteRowSubscription>
    watchReceipts(QString spaceId, RemoteRowListener<RemoteMemoReceiptRow> listener) = 0;
};

}  // namespace orsel
