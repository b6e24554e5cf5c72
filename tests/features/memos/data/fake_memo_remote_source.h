#pragma once

#include "features/memos/data/memo_remote_source.h"

#include <QList>

#include <exception>
#include <functional>
#include <memory>

namespace orsel::test {

// A backend reader that answers scripted pages, records the cursors it was asked for, and hands
// tests the listener of every stream it opened.
class FakeMemoRemoteSource final : public MemoRemoteDataSource {
public:
    template <typename Row> struct Stream {
        RemoteRowListener<Row> listener;
        bool cancelled = false;
    };

    QCoro::Task<RemoteMemoPage> fetchMemoChanges(std::optional<SyncCursor> cursor, int limit, QString spaceId) override;
    QCoro::Task<RemoteReceiptPage> fetchReceiptChanges(std::optional<SyncCursor> cursor, int limit,
                                                       QString spaceId) override;
    std::unique_ptr<RemoteRowSubscription> watchMemos(QString spaceId,
                                                      RemoteRowListener<RemoteMemoRow> listener) override;
    std::unique_ptr<RemoteRowSubscription> watchReceipts(QString spaceId,
                                                         RemoteRowListener<RemoteMemoReceiptRow> listener) override;

    // Answered in order, one per fetch; an empty page once they run out. Every row counts as
    // fetched; a row without an update time has no position.
    QList<std::vector<RemoteMemoRow>> memoPages;
    QList<std::vector<RemoteMemoReceiptRow>> receiptPages;
    // Thrown by the fetch with that index (counted from 0) instead of its page.
    int failMemoFetchAt = -1;
    // Runs in every receipt fetch before it answers: what the backend sends meanwhile.
    std::function<void()> whileReceiptsAreFetched;
    QList<std::optional<SyncCursor>> memoCursors;
    QList<std::optional<SyncCursor>> receiptCursors;
    QList<int> limits;

    QList<std::shared_ptr<Stream<RemoteMemoRow>>> memoStreams;
    QList<std::shared_ptr<Stream<RemoteMemoReceiptRow>>> receiptStreams;
    // The next watch calls throw instead of opening a stream.
    int failNextMemoWatches = 0;
};

}  // namespace orsel::test
