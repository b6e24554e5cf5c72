#include "account_procedures.h"
#include "await_task.h"
#include "core/backend/backend_test_fixture.h"
#include "core/database/user_key_text.h"
#include "core/platform/application_support_folder.h"
#include "core/platform/fake_download_client.h"
#include "core/platform/fake_file_dialog.h"
#include "core/platform/secret_store_memory.h"
#include "detail_page_window.h"
#include "features/memos/data/file_memo_attachment_cache.h"
#include "features/memos/data/supabase_memo_store.h"
#include "features/memos/data/supabase_memo_store_factory.h"
#include "memo_procedures.h"

#include <QDir>
#include <QLabel>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

const QString kSpace = QStringLiteral("space-detail");

// One member's program with its own login, database and synced store of kSpace.
struct Member {
    QString userId;
    std::unique_ptr<BackendClient> client;
    FakeDownloadClient downloads;
    FakeFileDialog dialog;
    std::unique_ptr<SupabaseMemoStoreFactory> factory;
    std::unique_ptr<SupabaseMemoStore> store;

    void close()
    {
        if (store)
            store->dispose();
        store.reset();
        if (factory) {
            factory->dispose();
            awaitTask(factory->database().close());
        }
        factory.reset();
        client.reset();
    }

    [[nodiscard]] MemoPtr memo(const QString& id) const
    {
        for (const MemoPtr& memo : store->memos())
            if (memo->id() == id)
                return memo;
        return nullptr;
    }
};

}  // namespace

class TestMemoDetailPageSync : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void completionByTheAuthorLeavesTheChecklistReadOnly();
    void deletionByTheAuthorShowsTheMissingMemo();

private:
    void join(Member& member, const QString& name);
    // Alice writes a memo with two items; Bora opens it once it arrived (its id in m_memoId).
    void openAlicesMemoForBora();

    std::unique_ptr<BackendTestFixture> m_fixture;
    std::unique_ptr<AccountContract> m_accounts;
    std::unique_ptr<MemoContract> m_memos;
    std::unique_ptr<Member> m_alice;
    std::unique_ptr<Member> m_bora;
    std::unique_ptr<DetailPageWindow> m_window;
    QString m_memoId;
};

void TestMemoDetailPageSync::init()
{
    m_fixture = std::make_unique<BackendTestFixture>();
    setApplicationSupportFolderForTesting(m_fixture->folder.filePath(QStringLiteral("support")));
    m_accounts = std::make_unique<AccountContract>(m_fixture->backend);
    m_memos = std::make_unique<MemoContract>(m_fixture->backend);
    m_alice = std::make_unique<Member>();
    m_bora = std::make_unique<Member>();
    join(*m_alice, QStringLiteral("alice"));
    join(*m_bora, QStringLiteral("bora"));
}

void TestMemoDetailPageSync::cleanup()
{
    m_window.reset();
    QTRY_VERIFY(m_alice->client->requestsInFlight() == 0 && m_bora->client->requestsInFlight() == 0);
    m_alice->close();
    m_bora->close();
    m_memos.reset();
    m_accounts.reset();
    setApplicationSupportFolderForTesting(QString());
    m_fixture.reset();
}

void TestMemoDetailPageSync::join(Member& member, const QString& name)
{
    BackendClientOptions options = m_fixture->options();
    options.secretStore = std::make_shared<InMemorySecretStore>();
    options.sessionFolder = m_fixture->folder.filePath(name);
    QDir().mkpath(options.sessionFolder);
    member.client = m_fixture->makeClient(options);
    member.userId = m_fixture->signIn(*member.client, name + QStringLiteral("@example.com"));
    m_accounts->addMember(kSpace, member.userId);
    auto cache = std::make_unique<FileMemoAttachmentCache>(
        FileMemoAttachmentCache::Folders{.supportFolder = applicationSupportFolder(),
                                         .userKey = userKeyText(member.userId)},
        member.downloads);
    member.factory = std::make_unique<SupabaseMemoStoreFactory>(
        SupabaseMemoStoreFactory::Dependencies{.client = *member.client,
                                               .attachmentCache = std::move(cache),
                                               .fileDialog = member.dialog,
                                               .userId = member.userId,
                                               .buildSync = {},
                                               .timers = &m_fixture->timers,
                                               .clock = systemUtcClock()});
    member.store = member.factory->createStore(MemoStoreRequest{
        .authorNames = {}, .currentUserId = member.userId, .currentUserName = name, .spaceId = kSpace});
    awaitTask(member.store->initialize());
}

void TestMemoDetailPageSync::openAlicesMemoForBora()
{
    awaitTask(m_alice->store->addMemo(NewMemo{.content = QStringLiteral("캠핑 준비 ⛺")}));
    const QString memoId = m_alice->store->memos().first()->id();
    awaitTask(m_alice->store->addMemoItem(NewMemoItem{memoId, QStringLiteral("텐트")}));
    awaitTask(m_alice->store->addMemoItem(NewMemoItem{memoId, QStringLiteral("버너")}));
    QTRY_VERIFY(m_bora->memo(memoId) && m_bora->memo(memoId)->checklistItems().size() == 2);

    m_window = std::make_unique<DetailPageWindow>(systemLocalClock());
    MemoDetailPageSetup setup;
    setup.store = m_bora->store.get();
    setup.memoId = memoId;
    setup.canDelete = false;
    setup.onReportMemo = [](MemoReport) -> QCoro::Task<> { co_return; };
    setup.services = m_window->services;
    m_window->open(std::move(setup));
    m_memoId = memoId;
}

void TestMemoDetailPageSync::completionByTheAuthorLeavesTheChecklistReadOnly()
{
    openAlicesMemoForBora();
    QVERIFY(m_window && m_window->page);
    const QString memoId = m_memoId;
    const QString item = m_bora->memo(memoId)->checklistItems().first().id;
    QTRY_VERIFY(m_window->find(QStringLiteral("memoItemCheck-") + item));
    QVERIFY(m_window->find(QStringLiteral("memoItemCheck-") + item)->isEnabled());
    QVERIFY(m_window->find(QStringLiteral("openMemoItemComposer"))->isVisible());
    QVERIFY(m_window->find(QStringLiteral("reportMemoFromDetail"))->isVisible());

    awaitTask(m_alice->store->markDone(memoId));

    QTRY_VERIFY(!m_window->find(QStringLiteral("memoItemCheck-") + item)->isEnabled());
    QVERIFY(!m_window->find(QStringLiteral("openMemoItemComposer"))->isVisible());
    QVERIFY(m_window->find(QStringLiteral("reportMemoFromDetail"))->isVisible());
    QCOMPARE(m_window->depth(), 2);
}

void TestMemoDetailPageSync::deletionByTheAuthorShowsTheMissingMemo()
{
    openAlicesMemoForBora();
    QVERIFY(m_window && m_window->page);
    const QString memoId = m_memoId;
    awaitTask(m_alice->store->deleteMemo(memoId));

    QTRY_VERIFY(m_window->find(QStringLiteral("memoDetailMissingText")) &&
                m_window->find(QStringLiteral("memoDetailMissingText"))->isVisible());
    QCOMPARE(m_window->find<QLabel>(QStringLiteral("memoDetailMissingText"))->text(),
             QStringLiteral("메모를 찾을 수 없습니다."));
    QCOMPARE(m_window->depth(), 2);
}

QTEST_MAIN(TestMemoDetailPageSync)
#include "tst_memo_detail_page_sync.moc"
