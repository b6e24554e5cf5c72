/*
 * Serves sync from scripted lists instead of a backend. Fetches note the cursor they were given
 * and take the next page off the front of a list; watches store the caller's listener in a shared
 * stream that a test can feed by hand. Destroying the returned subscription marks that stream
 * cancelled, but the stream stays in its list, so a test can still inspect it.
 */
#include "fake_memo_remote_source.h"

#include "core/util/app_failure.h"

namespace orsel::test {
namespace {

class FakeSubscription final : public RemoteRowSubscription {
public:
    explicit FakeSubscription(std::function<void()> onCancel) : m_onCancel(std::move(onCancel)) {}
    ~FakeSubscription() override { m_onCancel(); }

private:
    std::function<void()> m_onCancel;
};

std::optional<RemoteRowPosition> positionOf(const RemoteMemoRow& row)
{
    return row.updatedAt ? std::optional(RemoteRowPosition{*row.updatedAt, row.id}) : std::nullopt;
}

std::optional<RemoteRowPosition> positionOf(const RemoteMemoReceiptRow& row)
{
    return row.updatedAt ? std::optional(RemoteRowPosition{*row.updatedAt, row.memoId}) : std::nullopt;
}

template <typename Row> RemotePage<Row> nextPage(QList<std::vector<Row>>& pages)
{
    RemotePage<Row> page;
    if (pages.isEmpty())
        return page;
    page.rows = pages.takeFirst();
    page.fetched = static_cast<int>(page.rows.size());
    if (!page.rows.empty())
        page.last = positionOf(page.rows.back());
    // Searches from the back for a row with an update time: for rows dated 10, 20 and none, last
    // stays empty while lastKnown takes the row dated 20.
    for (auto row = page.rows.rbegin(); row != page.rows.rend() && !page.lastKnown; ++row)
        page.lastKnown = positionOf(*row);
    return page;
}

}  // namespace

QCoro::Task<RemoteMemoPage> FakeMemoRemoteSource::fetchMemoChanges(std::optional<SyncCursor> cursor, int limit, QString)
{
    // The index is the number of earlier fetches, so failMemoFetchAt = 1 fails the second one.
    // That fetch is recorded but takes no page, which leaves the page for the next fetch.
    const int index = static_cast<int>(memoCursors.size());
    memoCursors.append(cursor);
    limits.append(limit);
    if (index == failMemoFetchAt)
        throw AppFailure(QStringLiteral("페이지를 읽지 못했습니다"));
    co_return nextPage(memoPages);
}

QCoro::Task<RemoteReceiptPage> FakeMemoRemoteSource::fetchReceiptChanges(std::optional<SyncCursor> cursor, int, QString)
{
    receiptCursors.append(cursor);
    // Runs before the page is taken, so the hook can still add or change what this fetch returns.
    if (whileReceiptsAreFetched)
        whileReceiptsAreFetched();
    co_return nextPage(receiptPages);
}

std::unique_ptr<RemoteRowSubscription> FakeMemoRemoteSource::watchMemos(QString,
                                                                        RemoteRowListener<RemoteMemoRow> listener)
{
    // Thrown from the call itself, as this is no coroutine; a refused watch adds no stream.
    if (failNextMemoWatches > 0) {
        --failNextMemoWatches;
        throw AppFailure(QStringLiteral("channel refused"));
    }
    auto stream = std::make_shared<Stream<RemoteMemoRow>>();
    stream->listener = std::move(listener);
    memoStreams.append(stream);
    return std::make_unique<FakeSubscription>([stream] { stream->cancelled = true; });
}

std::unique_ptr<RemoteRowSubscription>
FakeMemoRemoteSource::watchReceipts(QString, RemoteRowListener<RemoteMemoReceiptRow> listener)
{
    auto stream = std::make_shared<Stream<RemoteMemoReceiptRow>>();
    stream->listener = std::move(listener);
    receiptStreams.append(stream);
    return std::make_unique<FakeSubscription>([stream] { stream->cancelled = true; });
}

}  // namespace orsel::test
