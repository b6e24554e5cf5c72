/*
 * Wires memo stores for one user around a single shared database, photo cache and photo picker. A
 * store request passes through createStore(), which makes a local source, builds a sync engine on
 * it and gives both to the new store. The clearing and opening coroutines copy the shared pointers
 * they need before their first suspension, so they can finish without the factory. openLocalData()
 * also replaces a connection that failed earlier, and dispose() ends the making of stores.
 */
#include "features/memos/data/supabase_memo_store_factory.h"

#include "core/async/start_without_waiting.h"
#include "core/database/app_database.h"
#include "core/database/database_file_check.h"
#include "core/database/user_key_text.h"
#include "core/platform/application_support_folder.h"
#include "features/memos/application/local_memo_data_failure.h"
#include "features/memos/data/drift_memo_local_data_source.h"
#include "features/memos/data/file_memo_attachment_cache.h"
#include "features/memos/data/file_picker_memo_attachment_picker.h"
#include "features/memos/data/supabase_memo_store.h"
#include "features/memos/data/supabase_memo_store_coordinator_sync.h"

#include <stdexcept>

namespace orsel {

// Members initialize in the header's order: m_userId takes the moved id before the picker and the
// database read it, so both must use the member and stay declared after it.
SupabaseMemoStoreFactory::SupabaseMemoStoreFactory(Dependencies dependencies)
    : m_client(dependencies.client), m_userId(std::move(dependencies.userId)),
      m_buildSync(std::move(dependencies.buildSync)), m_timers(dependencies.timers),
      m_clock(std::move(dependencies.clock)), m_attachmentCache(std::move(dependencies.attachmentCache)),
      m_attachmentPicker(std::make_shared<FilePickerMemoAttachmentPicker>(
          FilePickerMemoAttachmentPicker::Folders{.supportFolder = applicationSupportFolder(),
                                                  .userKey = userKeyText(m_userId)},
          dependencies.fileDialog)),
      m_database(AppDatabase::forUser(m_userId))
{
    // Calling an empty std::function throws, so the default goes in here and createStore() can
    // call the builder unchecked.
    if (!m_buildSync)
        m_buildSync = buildCoordinatorMemoStoreSync;
}

SupabaseMemoStoreFactory::~SupabaseMemoStoreFactory() = default;

std::unique_ptr<MemoStore> SupabaseMemoStoreFactory::create(MemoStoreRequest request)
{
    return createStore(std::move(request));
}

// Smart pointers have no covariant return types, so each interface needs its own method that
// converts the result of createStore().
std::unique_ptr<SpaceMemoStore> SupabaseMemoStoreFactory::createSpaceStore(MemoStoreRequest request)
{
    return createStore(std::move(request));
}

MemoAttachmentCache& SupabaseMemoStoreFactory::userAttachmentCache() const
{
    return *m_attachmentCache;
}

MemoAttachmentPicker& SupabaseMemoStoreFactory::userAttachmentPicker() const
{
    return *m_attachmentPicker;
}

std::unique_ptr<SupabaseMemoStore> SupabaseMemoStoreFactory::createStore(MemoStoreRequest request)
{
    if (m_disposed)
        throw std::logic_error("MemoStoreFactory is already disposed.");
    auto local = std::make_shared<DriftMemoLocalDataSource>(*m_database, m_attachmentCache->photoFolders());
    // The request is a temporary that ends with this statement, so a builder must copy any value
    // it keeps. The local source is copied in, which leaves this function's pointer for the store
    // below.
    std::unique_ptr<MemoStoreSync> sync = m_buildSync(MemoStoreSyncRequest{.client = m_client,
                                                                           .database = *m_database,
                                                                           .attachmentCache = *m_attachmentCache,
                                                                           .localDataSource = local,
                                                                           .currentUserId = request.currentUserId,
                                                                           .spaceId = request.spaceId,
                                                                           .timers = m_timers,
                                                                           .clock = m_clock});
    // The ids were copied for the engine and are copied again here; only the names, used once, are
    // moved. The store's clock stays empty, so m_clock reaches the sync engine alone.
    return std::make_unique<SupabaseMemoStore>(SupabaseMemoStoreConfig{.authorNames = std::move(request.authorNames),
                                                                       .currentUserId = request.currentUserId,
                                                                       .currentUserName = request.currentUserName,
                                                                       .spaceId = request.spaceId,
                                                                       .clock = {}},
                                               std::move(local), std::move(sync));
}

QCoro::Task<> SupabaseMemoStoreFactory::clearSpace(QString spaceId)
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<FileMemoAttachmentCache> cache = m_attachmentCache;
    // Rows go before photos; if this step throws, the photos are left as they were and the error
    // reaches the caller.
    co_await database->clearSpace(spaceId);
    co_await cache->evictSpace(spaceId);
}

QCoro::Task<> SupabaseMemoStoreFactory::clearAllLocalData()
{
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<FileMemoAttachmentCache> cache = m_attachmentCache;
    const std::shared_ptr<FilePickerMemoAttachmentPicker> picker = m_attachmentPicker;
    // The three steps run strictly one after another, and an exception in one skips those after
    // it.
    co_await database->clearAllLocalData();
    co_await cache->clear();
    co_await picker->clearAllDrafts();
}

QCoro::Task<> SupabaseMemoStoreFactory::openLocalData()
{
    if (m_disposed)
        throw std::logic_error("MemoStoreFactory is already disposed.");
    // Tells whether an earlier call saw this connection fail. For example, the first call fails
    // and sets the flag, and the second enters here, swaps the connection and waits for the new
    // one.
    if (*m_openFailed) {
        // A connection that failed to open stays failed; no store was made on it.
        startWithoutWaiting(m_database->close(), QStringLiteral("Closing the memo database failed: "));
        // Local sources and sync engines get a plain reference to the database, not a share in it,
        // so this swap relies on no store using the old one.
        m_database = AppDatabase::forUser(m_userId);
        // A new flag rather than a reset one: a call still waiting on the old connection holds the
        // old flag, and its late failure must not mark the new connection as failed.
        m_openFailed = std::make_shared<bool>(false);
    }
    const std::shared_ptr<AppDatabase> database = m_database;
    const std::shared_ptr<bool> failed = m_openFailed;
    try {
        co_await database->opened();
    } catch (const std::exception& error) {
        *failed = true;
        // Only a DatabaseDamagedError counts as damage; any other standard exception is reported
        // with damaged set to false.
        const bool damaged = dynamic_cast<const DatabaseDamagedError*>(&error) != nullptr;
        throw LocalMemoDataFailure(describeError(error), damaged);
    }
}

void SupabaseMemoStoreFactory::dispose()
{
    if (m_disposed)
        return;
    // Set before the close begins, so from here on createStore() and openLocalData() throw.
    m_disposed = true;
    startWithoutWaiting(m_database->close(), QStringLiteral("Closing the memo database failed: "));
}

}  // namespace orsel
