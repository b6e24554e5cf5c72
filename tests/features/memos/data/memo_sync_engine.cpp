#include "memo_sync_engine.h"

#include "await_task.h"
#include "core/backend/backend_client.h"
#include "features/memos/data/supabase_memo_command_transport.h"

#include <QDir>

namespace orsel::test {

void MemoSyncEngine::open(Setup setup)
{
    QDir().mkpath(setup.folder);
    database = AppDatabase::atPath(setup.folder + QStringLiteral("/memos.sqlite"));
    fileCache = std::make_unique<FileMemoAttachmentCache>(
        FileMemoAttachmentCache::Folders{setup.folder + QStringLiteral("/support"), setup.userKey}, downloads);
    local =
        std::make_unique<DriftMemoLocalDataSource>(*database, setup.photoFolders.value_or(fileCache->photoFolders()));
    cache = std::make_unique<MemoSyncFileAttachmentCache>(*fileCache);
    remote = std::make_unique<SupabaseMemoRemoteDataSource>(*setup.client, *cache);
    auto transport =
        std::make_shared<SupabaseMemoCommandTransport>(MemoCommandBackend::forClient(*setup.client), *database, *cache);
    coordinator = std::make_unique<MemoSyncCoordinator>(transport, MemoSyncScope{setup.spaceId, setup.userId},
                                                        *database, *local, *remote, std::move(setup.options));
}

void MemoSyncEngine::close()
{
    coordinator.reset();
    remote.reset();
    local.reset();
    cache.reset();
    fileCache.reset();
    if (database)
        awaitTask(database->close());
    database.reset();
}

}  // namespace orsel::test
