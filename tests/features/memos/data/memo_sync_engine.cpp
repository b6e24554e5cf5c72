/*
 * Builds a sync engine from the bottom up and takes it down in reverse. Opening creates the
 * database and the photo cache, then the local source on that database, and last the sync object,
 * from which three plain pointers are borrowed.
 */
#include "memo_sync_engine.h"

#include "await_task.h"
#include "core/backend/backend_client.h"

#include <QDir>

namespace orsel::test {

void MemoSyncEngine::open(Setup setup)
{
    QDir().mkpath(setup.folder);
    database = AppDatabase::atPath(setup.folder + QStringLiteral("/memos.sqlite"));
    fileCache = std::make_unique<FileMemoAttachmentCache>(
        FileMemoAttachmentCache::Folders{setup.folder + QStringLiteral("/support"), setup.userKey}, downloads);
    local =
        std::make_shared<DriftMemoLocalDataSource>(*database, setup.photoFolders.value_or(fileCache->photoFolders()));
    // Timers and clock are read from setup.options here because the options are moved into the
    // sync object below.
    const MemoStoreSyncRequest request{.client = *setup.client,
                                       .database = *database,
                                       .attachmentCache = *fileCache,
                                       .localDataSource = local,
                                       .currentUserId = setup.userId,
                                       .spaceId = setup.spaceId,
                                       .timers = setup.options.timers,
                                       .clock = setup.options.clock};
    sync = std::make_unique<CoordinatorMemoStoreSync>(request, std::move(setup.options));
    cache = &sync->syncAttachmentCache();
    remote = &sync->remoteSource();
    coordinator = &sync->coordinator();
}

void MemoSyncEngine::close()
{
    // These point into sync, so they are cleared before it goes.
    coordinator = nullptr;
    remote = nullptr;
    cache = nullptr;
    sync.reset();
    local.reset();
    fileCache.reset();
    // Null before the first open or after an earlier close, so closing twice does no harm.
    if (database)
        awaitTask(database->close());
    database.reset();
}

}  // namespace orsel::test
