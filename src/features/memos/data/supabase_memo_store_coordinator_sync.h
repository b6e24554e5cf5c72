#pragma once

#include "features/memos/data/memo_sync_coordinator.h"
#include "features/memos/data/supabase_memo_store_factory.h"
#include "features/memos/data/supabase_memo_store_sync.h"

#include <memory>

namespace orsel {

class MemoSyncFileAttachmentCache;
class SupabaseMemoRemoteDataSource;

// The backend sync engine of one store with everything it runs on: its own remote source (with
// its own signed-address map), command transport and coordinator (which makes the outbox).
// Nothing starts before start().
class CoordinatorMemoStoreSync final : public MemoStoreSync {
    Q_OBJECT

public:
    explicit CoordinatorMemoStoreSync(const MemoStoreSyncRequest& request);
    // The same engine on coordinator options of the caller's own in place of the request's timers
    // and clock: tests pace the realtime re-opens and the outbox's retries.
    CoordinatorMemoStoreSync(const MemoStoreSyncRequest& request, MemoSyncCoordinatorOptions options);
    ~CoordinatorMemoStoreSync() override;

    // The parts, for tests that drive one of them.
    [[nodiscard]] MemoSyncCoordinator& coordinator() const { return *m_coordinator; }
    [[nodiscard]] SupabaseMemoRemoteDataSource& remoteSource() const { return *m_remote; }
    [[nodiscard]] MemoSyncFileAttachmentCache& syncAttachmentCache() const { return *m_syncCache; }

    QCoro::Task<> start() override;
    QCoro::Task<> resume() override;
    void flush() override;
    void dispose() override;
    [[nodiscard]] std::int64_t issueCount() const override;

private:
    // Kept by the coordinator's references; declared first so that they go last.
    std::shared_ptr<MemoLocalDataSource> m_local;
    std::shared_ptr<MemoSyncFileAttachmentCache> m_syncCache;
    std::unique_ptr<SupabaseMemoRemoteDataSource> m_remote;
    std::unique_ptr<MemoSyncCoordinator> m_coordinator;
};

// The default sync builder of the store factory.
[[nodiscard]] std::unique_ptr<MemoStoreSync> buildCoordinatorMemoStoreSync(const MemoStoreSyncRequest& request);

}  // namespace orsel
