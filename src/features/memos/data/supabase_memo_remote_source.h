#pragma once

#include "core/json/json.h"
#include "core/time/clock.h"
#include "features/memos/data/memo_remote_source.h"

#include <QHash>
#include <QObject>

namespace orsel {

class BackendClient;
class MemoSyncAttachmentCache;

// Reads memo changes and receipts of a space from the backend and decodes them. Photos of memo rows
// are prepared on the way: a photo already cached gets its file, any other a signed download
// address (reused for six days) while the cache fetches it in the background. Photo entries keep
// only their own four keys first, so an address or file path that another member wrote is never
// used here.
class SupabaseMemoRemoteDataSource final : public QObject, public MemoRemoteDataSource {
    Q_OBJECT

public:
    static constexpr int kSignedUrlValiditySeconds = 604'800;
    static constexpr int kSignedUrlReuseSeconds = 518'400;

    // client and cache must outlive the source. clock: the wall clock when empty.
    SupabaseMemoRemoteDataSource(BackendClient& client, MemoSyncAttachmentCache& cache, Clock clock = {},
                                 QObject* parent = nullptr);
    ~SupabaseMemoRemoteDataSource() override;

    QCoro::Task<RemoteMemoPage> fetchMemoChanges(std::optional<SyncCursor> cursor, int limit, QString spaceId) override;
    QCoro::Task<RemoteReceiptPage> fetchReceiptChanges(std::optional<SyncCursor> cursor, int limit,
                                                       QString spaceId) override;
    std::unique_ptr<RemoteRowSubscription> watchMemos(QString spaceId,
                                                      RemoteRowListener<RemoteMemoRow> listener) override;
    std::unique_ptr<RemoteRowSubscription> watchReceipts(QString spaceId,
                                                         RemoteRowListener<RemoteMemoReceiptRow> listener) override;

    // A backend row as a record. A row that is no object, lacks a required text or holds a time
    // outside the supported years throws BackendProtocolError whose message gives the reason.
    [[nodiscard]] static RemoteMemoRow decodeMemoRow(const Json& row);
    [[nodiscard]] static RemoteMemoReceiptRow decodeReceiptRow(const Json& row);

    // The decoded rows with their photos prepared, in their order.
    QCoro::Task<std::vector<RemoteMemoRow>> withAttachmentUrls(std::vector<RemoteMemoRow> rows);

private:
    struct SignedUrlCacheEntry {
        QString url;
        DateTime reuseUntil;
    };

    QCoro::Task<std::vector<Json>> fetchRows(QString procedure, std::optional<SyncCursor> cursor, int limit,
                                             QString spaceId);
    QCoro::Task<RemoteMemoRow> prepareRow(RemoteMemoRow row);
    QCoro::Task<Json> prepareAttachment(Json entry, QString spaceId, QString memoId);
    QCoro::Task<QString> signedUrlFor(QString storagePath);

    BackendClient& m_client;
    MemoSyncAttachmentCache& m_cache;
    Clock m_clock;
    QHash<QString, SignedUrlCacheEntry> m_signedUrls;
};

}  // namespace orsel
