/*
 * Assembles one store's sync engine and hands each call on to the coordinator at its centre. The
 * constructor builds the parts in dependency order, since the coordinator receives plain
 * references to the local and remote sources. Work flows down through start(), resume() and
 * flush(), and change notices flow back up to this object's listeners.
 */
#include "features/memos/data/supabase_memo_store_coordinator_sync.h"

#include "core/database/app_database.h"
#include "features/memos/data/memo_local_data_source.h"
#include "features/memos/data/memo_sync_file_attachment_cache.h"
#include "features/memos/data/supabase_memo_command_transport.h"
#include "features/memos/data/supabase_memo_remote_source.h"

namespace orsel {

CoordinatorMemoStoreSync::CoordinatorMemoStoreSync(const MemoStoreSyncRequest& request)
    : CoordinatorMemoStoreSync(request, MemoSyncCoordinatorOptions{.timers = request.timers, .clock = request.clock})
{
}

CoordinatorMemoStoreSync::CoordinatorMemoStoreSync(const MemoStoreSyncRequest& request,
                                                   MemoSyncCoordinatorOptions options)
    : m_local(request.localDataSource),
      m_syncCache(std::make_shared<MemoSyncFileAttachmentCache>(request.attachmentCache)),
      m_remote(std::make_unique<SupabaseMemoRemoteDataSource>(request.client, *m_syncCache))
{
    // A send still in flight keeps the transport, and through its deleter the cache view it reads.
    std::shared_ptr<MemoSyncFileAttachmentCache> syncCache = m_syncCache;
    // On release the deleter first deletes the transport, and only then does its captured share of
    // the cache go, so the transport's reference stays valid through its destructor.
    std::shared_ptr<MemoCommandTransport> transport(
        new SupabaseMemoCommandTransport(MemoCommandBackend::forClient(request.client), request.database, *syncCache),
        [syncCache](MemoCommandTransport* sent) { delete sent; });
    m_coordinator = std::make_unique<MemoSyncCoordinator>(
        std::move(transport), MemoSyncScope{.spaceId = request.spaceId, .currentUserId = request.currentUserId},
        request.database, *m_local, *m_remote, std::move(options));
    // Passes the coordinator's notices on as this object's own, so that a listener never needs to
    // know the coordinator.
    connect(m_coordinator.get(), &ChangeNotifier::changed, this, [this] { notifyListeners(); });
}

CoordinatorMemoStoreSync::~CoordinatorMemoStoreSync()
{
    // The coordinator's streams and timers go before the sources they read.
    m_coordinator.reset();
}

QCoro::Task<> CoordinatorMemoStoreSync::start()
{
    // Hands back the coordinator's own task without a coroutine frame here, so nothing in this
    // call keeps the coordinator alive while the task runs.
    return m_coordinator->start();
}

QCoro::Task<> CoordinatorMemoStoreSync::resume()
{
    return m_coordinator->resume();
}

void CoordinatorMemoStoreSync::flush()
{
    m_coordinator->flush();
}

void CoordinatorMemoStoreSync::dispose()
{
    // A repeated call ends here, before it reaches the coordinator a second time.
    if (isDisposed())
        return;
    m_coordinator->dispose();
    MemoStoreSync::dispose();
}

std::int64_t CoordinatorMemoStoreSync::issueCount() const
{
    return m_coordinator->issueCount();
}

std::unique_ptr<MemoStoreSync> buildCoordinatorMemoStoreSync(const MemoStoreSyncRequest& request)
{
    return std::make_unique<CoordinatorMemoStoreSync>(request);
}

}  // namespace orsel
