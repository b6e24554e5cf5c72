#pragma once

#include "core/platform/timer_factory.h"
#include "core/time/clock.h"
#include "features/memos/application/space_memo_store_factory.h"
#include "features/memos/data/supabase_memo_store_sync.h"

#include <QString>

#include <functional>
#include <memory>

namespace orsel {

class AppDatabase;
class BackendClient;
class FileDialog;
class FileMemoAttachmentCache;
class FilePickerMemoAttachmentPicker;
class MemoLocalDataSource;
class SupabaseMemoStore;

// What the sync engine of one new store is built from.
struct MemoStoreSyncRequest {
    BackendClient& client;
    AppDatabase& database;
    FileMemoAttachmentCache& attachmentCache;
    // The store's own local source; the sync engine shares it.
    std::shared_ptr<MemoLocalDataSource> localDataSource;
    QString currentUserId;
    QString spaceId;
    // The sync engine's timers and clock.
    TimerFactory* timers = nullptr;
    Clock clock;
};

using MemoStoreSyncBuilder = std::function<std::unique_ptr<MemoStoreSync>(const MemoStoreSyncRequest&)>;

// The memo stores of one signed-in user: opens the user's database at once, holds the user's photo
// cache and the photo picker, and wires a new backend memo store for any space on request. Every
// store shares the one database and cache; each has its own local source and sync engine. Keeps no
// list of the stores it made: their owner disposes them.
class SupabaseMemoStoreFactory final : public SpaceMemoStoreFactory {
public:
    struct Dependencies {
        BackendClient& client;
        // The user's photo cache.
        std::unique_ptr<FileMemoAttachmentCache> attachmentCache;
        // The open-file dialog of the photo picker.
        FileDialog& fileDialog;
        QString userId;
        // Builds each store's sync engine; the backend coordinator when empty.
        MemoStoreSyncBuilder buildSync;
        // Required by the backend coordinator: the timers and the clock its sync engines run on.
        TimerFactory* timers = nullptr;
        Clock clock;
    };

    // The client and the dialog must outlive the factory.
    explicit SupabaseMemoStoreFactory(Dependencies dependencies);
    ~SupabaseMemoStoreFactory() override;

    [[nodiscard]] std::unique_ptr<MemoStore> create(MemoStoreRequest request) override;
    [[nodiscard]] std::unique_ptr<SpaceMemoStore> createSpaceStore(MemoStoreRequest request) override;
    // The same store with its own type, for callers that also pass it member names.
    [[nodiscard]] std::unique_ptr<SupabaseMemoStore> createStore(MemoStoreRequest request);
    // The space's rows, commands, receipts and cursors, then its cached photos.
    QCoro::Task<> clearSpace(QString spaceId) override;
    // Every local row, then the user's cached photos, then the staged photos; the database stays open.
    QCoro::Task<> clearAllLocalData() override;
    // Awaits the database's opening; after a failure, a new connection tries the file again.
    QCoro::Task<> openLocalData() override;
    // Starts closing the database; later calls do nothing.
    void dispose() override;

    [[nodiscard]] bool isDisposed() const { return m_disposed; }
    [[nodiscard]] AppDatabase& database() const { return *m_database; }
    [[nodiscard]] FileMemoAttachmentCache& attachmentCache() const { return *m_attachmentCache; }
    [[nodiscard]] FilePickerMemoAttachmentPicker& attachmentPicker() const { return *m_attachmentPicker; }
    [[nodiscard]] MemoAttachmentCache& userAttachmentCache() const override;
    [[nodiscard]] MemoAttachmentPicker& userAttachmentPicker() const override;

private:
    BackendClient& m_client;
    QString m_userId;
    MemoStoreSyncBuilder m_buildSync;
    TimerFactory* m_timers;
    Clock m_clock;
    // Shared with the clearing operations in flight, which may outlive the factory.
    std::shared_ptr<FileMemoAttachmentCache> m_attachmentCache;
    std::shared_ptr<FilePickerMemoAttachmentPicker> m_attachmentPicker;
    std::shared_ptr<AppDatabase> m_database;
    // Set when m_database failed to open; shared with the opening that finds out.
    std::shared_ptr<bool> m_openFailed = std::make_shared<bool>(false);
    bool m_disposed = false;
};

}  // namespace orsel
