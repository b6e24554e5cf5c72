/*
 * Checks the factory that builds one user's memo stores: what its stores share, and what disposing
 * or clearing it leaves behind. Each test gets a temporary support folder and a factory wired to
 * fakes for downloads, file dialog and sync. The sync builder records every request in
 * m_syncCalls, so tests can see which database, user and space each store was given. Memos written
 * through the stores are then checked in the factory's database, and photos in its attachment
 * cache. The database has to be closed before the factory and the temporary folder go away, which
 * cleanup takes care of.
 */
#include "core/backend/backend_test_fixture.h"
#include "core/database/app_database.h"
#include "core/database/user_key_text.h"
#include "core/platform/application_support_folder.h"
#include "core/platform/fake_download_client.h"
#include "core/platform/fake_file_dialog.h"
#include "fake_store_sync.h"
#include "features/memos/data/file_memo_attachment_cache.h"
#include "features/memos/data/file_picker_memo_attachment_picker.h"
#include "features/memos/data/supabase_memo_store.h"
#include "features/memos/data/supabase_memo_store_factory.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace orsel;
using orsel::test::awaitTask;
using orsel::test::BackendTestFixture;
using orsel::test::FakeDownloadClient;
using orsel::test::FakeFileDialog;
using orsel::test::FakeStoreSync;

namespace {

const QString kUser = QStringLiteral("user-me");
const QString kSpaceA = QStringLiteral("space-a");
const QString kSpaceB = QStringLiteral("space-b");

// What the factory passed to the sync builder for one store. The pointers are borrowed and serve
// only to compare identities.
struct SyncCall {
    AppDatabase* database = nullptr;
    MemoLocalDataSource* localDataSource = nullptr;
    QString currentUserId;
    QString spaceId;
};

// Creates the parent folder first, as a staging folder may not exist yet. QVERIFY needs a function
// returning void, and a failure leaves only this helper: the calling test runs on, though it is
// marked as failed. The QFile destructor closes the file, so the bytes are written on return.
void writeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("jpeg bytes");
}

}  // namespace

class TestSupabaseMemoStoreFactory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void storesOfTwoSpacesShareOneDatabaseAndCache();
    void createAfterDisposeFails();
    void disposeClosesTheDatabaseOnce();
    void clearSpaceLeavesOtherSpaces();
    void clearAllLocalDataLeavesAnOpenEmptyDatabase();

private:
    // Depends on m_root, so it can be used only between init and cleanup. The expected paths in
    // the tests are built from it too.
    [[nodiscard]] QString supportFolder() const { return m_root->filePath(QStringLiteral("support")); }
    std::unique_ptr<SupabaseMemoStore> createStore(const QString& spaceId);
    void startStore(SupabaseMemoStore& store);
    // A photo of the space in the user's cache, copied from a local file.
    MemoAttachment cachePhoto(const QString& spaceId);
    std::vector<LocalMemo> rows();

    // The factory is declared after the objects it is built from. Members are destroyed in reverse
    // order, so it would go first even if cleanup did not run to its end.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<BackendTestFixture> m_backend;
    std::unique_ptr<BackendClient> m_client;
    std::unique_ptr<FakeDownloadClient> m_downloads;
    std::unique_ptr<FakeFileDialog> m_dialog;
    std::unique_ptr<SupabaseMemoStoreFactory> m_factory;
    QList<SyncCall> m_syncCalls;
};

void TestSupabaseMemoStoreFactory::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    // Set before the factory is built. The cache gets this folder explicitly, but the picker does
    // not, and its staging folder is still expected below it.
    setApplicationSupportFolderForTesting(supportFolder());
    m_backend = std::make_unique<BackendTestFixture>();
    m_client = m_backend->makeClient();
    m_downloads = std::make_unique<FakeDownloadClient>();
    m_dialog = std::make_unique<FakeFileDialog>();
    // One test object serves all slots, so calls recorded by the previous test would spoil the
    // counts.
    m_syncCalls.clear();
    auto cache = std::make_unique<FileMemoAttachmentCache>(
        FileMemoAttachmentCache::Folders{.supportFolder = supportFolder(), .userKey = userKeyText(kUser)},
        *m_downloads);
    m_factory = std::make_unique<SupabaseMemoStoreFactory>(SupabaseMemoStoreFactory::Dependencies{
        .client = *m_client,
        .attachmentCache = std::move(cache),
        .fileDialog = *m_dialog,
        .userId = kUser,
        .buildSync = [this](const MemoStoreSyncRequest& request) {
            // Runs once for each store created. The captured this stays valid because the test
            // object outlives the factory.
            m_syncCalls.append(SyncCall{.database = &request.database,
                                        .localDataSource = request.localDataSource.get(),
                                        .currentUserId = request.currentUserId,
                                        .spaceId = request.spaceId});
            // With a fake in place of the real sync, the tests can count on a written memo's
            // command staying in the outbox.
            return std::make_unique<FakeStoreSync>();
        }});
}

// Some tests dispose the factory themselves, hence the check. The close is awaited while the
// factory still exists, since database() is reached through it. The folder override is lifted
// before m_root deletes the folder it points to.
void TestSupabaseMemoStoreFactory::cleanup()
{
    if (!m_factory->isDisposed())
        m_factory->dispose();
    awaitTask(m_factory->database().close());
    m_factory.reset();
    m_client.reset();
    m_backend.reset();
    setApplicationSupportFolderForTesting(QString());
    m_root.reset();
}

// Only the space varies, the user is always kUser. The store comes back uninitialized; tests that
// need its list loaded pass it to startStore.
std::unique_ptr<SupabaseMemoStore> TestSupabaseMemoStoreFactory::createStore(const QString& spaceId)
{
    return m_factory->createStore(MemoStoreRequest{
        .authorNames = {{QStringLiteral("user-partner"), QStringLiteral("지수")}},
        .currentUserId = kUser,
        .currentUserName = QStringLiteral("나 🙂"),
        .spaceId = spaceId,
    });
}

void TestSupabaseMemoStoreFactory::startStore(SupabaseMemoStore& store)
{
    // The spy has to exist before initialize, or a change emitted during the call would be missed
    // and the wait below could time out.
    QSignalSpy changes(&store, &MemoStore::changed);
    awaitTask(store.initialize());
    QTRY_VERIFY(store.isLoaded() && changes.size() >= 1);
}

// Both spaces use the same photo id p1 and memo id m1, so only the space tells the cached copies
// apart: space-a gives the storage path "space-a/m1/p1.jpg". The local file is named after the
// space as well, so a second call doesn't overwrite the first one's file.
MemoAttachment TestSupabaseMemoStoreFactory::cachePhoto(const QString& spaceId)
{
    const QString local =
        m_factory->attachmentCache().photoFolders().stagingFolder + u'/' + spaceId + QStringLiteral(".jpg");
    writeFile(local);
    MemoAttachment photo{.id = QStringLiteral("p1"),
                         .fileName = QStringLiteral("사진.jpg"),
                         .contentType = QStringLiteral("image/jpeg"),
                         .storagePath = spaceId + QStringLiteral("/m1/p1.jpg"),
                         .localPath = local,
                         .downloadUrl = std::nullopt};
    awaitTask(m_factory->attachmentCache().resolve(photo, {spaceId, QStringLiteral("m1")}));
    return photo;
}

// Returns the rows of all spaces, unfiltered, so tests can notice leftovers of a space that should
// be gone.
std::vector<LocalMemo> TestSupabaseMemoStoreFactory::rows()
{
    AppDatabase& database = m_factory->database();
    return awaitTask(database.localMemos().select(database));
}

void TestSupabaseMemoStoreFactory::storesOfTwoSpacesShareOneDatabaseAndCache()
{
    const std::unique_ptr<SupabaseMemoStore> first = createStore(kSpaceA);
    const std::unique_ptr<SupabaseMemoStore> second = createStore(kSpaceA);
    const std::unique_ptr<SupabaseMemoStore> other = createStore(kSpaceB);
    QVERIFY(first != second);
    QVERIFY(!first->isInitialized());
    QCOMPARE(first->currentUserName(), QStringLiteral("나 🙂"));
    QCOMPARE(other->spaceId(), kSpaceB);

    // One sync per store, built on creation: no store has been initialized yet at this point.
    QCOMPARE(m_syncCalls.size(), 3);
    for (const SyncCall& call : m_syncCalls) {
        QCOMPARE(call.database, &m_factory->database());
        QCOMPARE(call.currentUserId, kUser);
    }
    QCOMPARE(m_syncCalls.at(2).spaceId, kSpaceB);
    // Two stores of one space share the database, yet each has a data source of its own.
    QVERIFY(m_syncCalls.at(0).localDataSource != m_syncCalls.at(1).localDataSource);

    // Both stores of one space run side by side over the same rows.
    startStore(*first);
    startStore(*second);
    startStore(*other);
    awaitTask(first->addMemo(NewMemo{.content = QStringLiteral("공유 메모 📌")}));
    // The second store has to pick the memo up from the shared database rows.
    QTRY_COMPARE(second->memos().size(), 1);
    QCOMPARE(second->memos().first()->content(), QStringLiteral("공유 메모 📌"));
    // An absence can't be retried until it holds, so the event loop gets 20 ms in which a wrongly
    // delivered memo could appear.
    QTest::qWait(20);
    QVERIFY(other->memos().isEmpty());

    // The photo cache is the factory's one per-user cache.
    QCOMPARE(m_factory->attachmentCache().userFolder(),
             supportFolder() + QStringLiteral("/orsel_bim/memo_images/") + userKeyText(kUser));
    QCOMPARE(m_factory->attachmentPicker().stagingFolder(),
             supportFolder() + QStringLiteral("/memo-images/") + userKeyText(kUser));
    for (const auto& store : {first.get(), second.get(), other.get()})
        store->dispose();
}

void TestSupabaseMemoStoreFactory::createAfterDisposeFails()
{
    m_factory->dispose();
    try {
        // Called through the base interface, as code that knows only MemoStoreFactory would do it.
        MemoStoreFactory& factory = *m_factory;
        (void)factory.create(MemoStoreRequest{.currentUserId = kUser, .spaceId = kSpaceA});
        // QFAIL records the failure and returns, it doesn't throw, so the handler below never sees
        // it.
        QFAIL("create succeeded after dispose");
    } catch (const std::logic_error& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("MemoStoreFactory is already disposed."));
    }
    // The factory must refuse before it asks for a sync.
    QVERIFY(m_syncCalls.isEmpty());
}

// Closing is requested three times, by two dispose calls and one explicit close, and closed may be
// emitted only once. The database must count as closed right after dispose, without waiting, and
// stay reachable through the factory, which cleanup relies on.
void TestSupabaseMemoStoreFactory::disposeClosesTheDatabaseOnce()
{
    QSignalSpy closed(&m_factory->database(), &Database::closed);
    m_factory->dispose();
    m_factory->dispose();
    QVERIFY(m_factory->isDisposed());
    QVERIFY(m_factory->database().isClosed());
    awaitTask(m_factory->database().close());
    QCOMPARE(closed.size(), 1);
}

void TestSupabaseMemoStoreFactory::clearSpaceLeavesOtherSpaces()
{
    const std::unique_ptr<SupabaseMemoStore> storeA = createStore(kSpaceA);
    const std::unique_ptr<SupabaseMemoStore> storeB = createStore(kSpaceB);
    // Neither store has been initialized: adding a memo stores its row and queues its command
    // without that.
    awaitTask(storeA->addMemo(NewMemo{.content = QStringLiteral("가")}));
    awaitTask(storeB->addMemo(NewMemo{.content = QStringLiteral("나")}));
    const MemoAttachment photoA = cachePhoto(kSpaceA);
    const MemoAttachment photoB = cachePhoto(kSpaceB);
    // Makes sure the photo was cached at all, otherwise the check that it is gone would prove
    // nothing.
    QVERIFY(m_factory->attachmentCache().findSync(photoA, {kSpaceA, QStringLiteral("m1")}));

    awaitTask(m_factory->clearSpace(kSpaceA));

    const std::vector<LocalMemo> left = rows();
    QCOMPARE(left.size(), size_t(1));
    QCOMPARE(left.front().spaceId, kSpaceB);
    AppDatabase& database = m_factory->database();
    QCOMPARE(awaitTask(database.pendingCommands(kSpaceA)).size(), size_t(0));
    // The one command left is the create of the memo written in space B.
    QCOMPARE(awaitTask(database.pendingCommands(kSpaceB)).size(), size_t(1));
    QVERIFY(!m_factory->attachmentCache().findSync(photoA, {kSpaceA, QStringLiteral("m1")}));
    QVERIFY(m_factory->attachmentCache().findSync(photoB, {kSpaceB, QStringLiteral("m1")}));
}

// Unlike dispose, clearing everything must keep the database open and the existing store working.
// It covers all the tables checked here, the user's photo cache and the staged files that belong
// to no memo yet.
void TestSupabaseMemoStoreFactory::clearAllLocalDataLeavesAnOpenEmptyDatabase()
{
    const std::unique_ptr<SupabaseMemoStore> store = createStore(kSpaceA);
    awaitTask(store->addMemo(NewMemo{.content = QStringLiteral("지울 메모")}));
    cachePhoto(kSpaceA);
    const QString staging = m_factory->attachmentPicker().stagingFolder();
    // Puts a file into the staging folder so that it exists before the clearing and its absence
    // afterwards means something.
    writeFile(staging + QStringLiteral("/draft.jpg"));
    QVERIFY(QFileInfo::exists(m_factory->attachmentCache().userFolder()));

    awaitTask(m_factory->clearAllLocalData());

    AppDatabase& database = m_factory->database();
    QVERIFY(!database.isClosed());
    QVERIFY(rows().empty());
    QVERIFY(awaitTask(database.outboxCommands().select(database)).empty());
    QVERIFY(awaitTask(database.localMemoReceipts().select(database)).empty());
    QVERIFY(awaitTask(database.syncCursors().select(database)).empty());
    QVERIFY(!QFileInfo::exists(m_factory->attachmentCache().userFolder()));
    QVERIFY(!QFileInfo::exists(staging));

    // Still usable afterwards.
    awaitTask(store->addMemo(NewMemo{.content = QStringLiteral("새 메모")}));
    // Exactly one row: the store created before the clearing can write again, and the deleted memo
    // has not come back.
    QCOMPARE(rows().size(), size_t(1));
}

QTEST_GUILESS_MAIN(TestSupabaseMemoStoreFactory)
#include "tst_supabase_memo_store_factory.moc"
