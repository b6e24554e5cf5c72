#pragma once

#include "core/database/app_database.h"
#include "core/platform/network_download_client.h"
#include "features/memos/data/drift_memo_local_data_source.h"
#include "features/memos/data/file_memo_attachment_cache.h"
#include "features/memos/data/memo_sync_coordinator.h"
#include "features/memos/data/memo_sync_file_attachment_cache.h"
#include "features/memos/data/supabase_memo_remote_source.h"

#include <QString>

#include <memory>
#include <optional>

namespace orsel {
class BackendClient;
}

namespace orsel::test {

// One program's sync engine for one space, as the memo store builds it: its database file, local
// data source, photo cache, remote source, command sender and coordinator, on a client of the
// test backend. Closing drops them without flushing, as a killed program would.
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
    std::unique_ptr<DriftMemoLocalDataSource> local;
    NetworkDownloadClient downloads;
    std::unique_ptr<FileMemoAttachmentCache> fileCache;
    std::unique_ptr<MemoSyncFileAttachmentCache> cache;
    std::unique_ptr<SupabaseMemoRemoteDataSource> remote;
    std::unique_ptr<MemoSyncCoordinator> coordinator;
};

}  // namespace orsel::test
