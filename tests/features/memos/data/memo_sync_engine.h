#pragma once

#include "core/database/app_database.h"
#include "core/platform/network_download_client.h"
#include "features/memos/data/drift_memo_local_data_source.h"
#include "features/memos/data/file_memo_attachment_cache.h"
#include "features/memos/data/memo_sync_coordinator.h"
#include "features/memos/data/memo_sync_file_attachment_cache.h"
#include "features/memos/data/supabase_memo_remote_source.h"
#include "features/memos/data/supabase_memo_store_coordinator_sync.h"

#include <QString>

#include <memory>
#include <optional>

namespace orsel {
class BackendClient;
}

namespace orsel::test {

// One program's sync engine for one space: its database file, local data source and photo cache as
// the store factory makes them, and the sync engine through the program's own wiring (remote
// source, command sender and coordinator), on a client of the test backend. Closing drops them
// without flushing, as a killed program would.
struct MemoSyncEngine {
    struct Setup {
        QString folder;
        // The login's own folder below the photo cache's support folder.
        QString userKey;
        QString spaceId;
        QString userId;
        BackendClient* client = nullptr;
        // Where local photos may live; the photo cache's folders unless a test stages elsewhere.
        std::optional<MemoPhotoFolders> photoFolders;
        // With the timers and clock the coordinator requires.
        MemoSyncCoordinatorOptions options;
    };

    void open(Setup setup);
    void close();

    std::unique_ptr<AppDatabase> database;
    std::shared_ptr<DriftMemoLocalDataSource> local;
    NetworkDownloadClient downloads;
    std::unique_ptr<FileMemoAttachmentCache> fileCache;
    std::unique_ptr<CoordinatorMemoStoreSync> sync;
    // Parts of sync, while it is open.
    MemoSyncFileAttachmentCache* cache = nullptr;
    SupabaseMemoRemoteDataSource* remote = nullptr;
    MemoSyncCoordinator* coordinator = nullptr;
};

}  // namespace orsel::test
