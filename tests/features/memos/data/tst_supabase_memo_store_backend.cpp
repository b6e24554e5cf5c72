#include "account_procedures.h"
#include "core/backend/backend_test_fixture.h"
#include "core/database/app_database.h"
#include "core/database/user_key_text.h"
#include "core/platform/application_support_folder.h"
#include "core/platform/fake_download_client.h"
#include "core/platform/fake_file_dialog.h"
#include "core/platform/secret_store_memory.h"
#include "features/memos/data/file_memo_attachment_cache.h"
#include "features/memos/data/supabase_memo_store.h"
#include "features/memos/data/supabase_memo_store_factory.h"
#include "memo_procedures.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

const QString kSpace = QStringLiteral("space-shared");
const QString kExecuteRoute = QStringLiteral("/rest/v1/rpc/execute_memo_command");

// One member's program: own login, own factory (database, cache, picker) and the store of kSpace,
// wired with the real sync engine.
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

    [[nodiscard]] std::vector<OutboxCommand> queue()
    {
        AppDatabase& database = factory->database();
        return awaitTask(database.outboxCommands().select(database));
    }

    [[nodiscard]] MemoPtr shownWithContent(const QString& content) const
    {
        for (const MemoPtr& memo : store->memos()) {
            if (memo->content() == content)
                return memo;
        }
        return nullptr;
    }
};

}  // namespace

class TestSupabaseMemoStoreBackend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void memoOfOneMemberReachesTheOther();
    void completionTravelsBackAndClearsTheProjection();

private:
    void join(Member& member, const QString& name, const QMap<QString, QString>& names);
    [[nodiscard]] QStringList executedTypes() const;

    std::unique_ptr<BackendTestFixture> m_fixture;
    std::unique_ptr<AccountContract> m_accounts;
    std::unique_ptr<MemoContract> m_memos;
    std::unique_ptr<Member> m_alice;
    std::unique_ptr<Member> m_bora;
};

void TestSupabaseMemoStoreBackend::init()
{
    m_fixture = std::make_unique<BackendTestFixture>();
    setApplicationSupportFolderForTesting(m_fixture->folder.filePath(QStringLiteral("support")));
    m_accounts = std::make_unique<AccountContract>(m_fixture->backend);
    m_memos = std::make_unique<MemoContract>(m_fixture->backend);
    m_alice = std::make_unique<Member>();
    m_bora = std::make_unique<Member>();
}

void TestSupabaseMemoStoreBackend::cleanup()
{
    m_alice->close();
    m_bora->close();
    m_memos.reset();
    m_accounts.reset();
    setApplicationSupportFolderForTesting(QString());
    m_fixture.reset();
}

void TestSupabaseMemoStoreBackend::join(Member& member, const QString& name, const QMap<QString, QString>& names)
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
        .authorNames = names, .currentUserId = member.userId, .currentUserName = name, .spaceId = kSpace});
    awaitTask(member.store->initialize());
}

QStringList TestSupabaseMemoStoreBackend::executedTypes() const
{
    QStringList types;
    for (const LoggedRequest& request : m_fixture->backend.requests(kExecuteRoute))
        types << jsonStringOr(*parseJson(request.body), "p_command_type", {});
    return types;
}

void TestSupabaseMemoStoreBackend::memoOfOneMemberReachesTheOther()
{
    join(*m_alice, QStringLiteral("alice"), {});
    join(*m_bora, QStringLiteral("bora"), {});
    m_bora->store->updateAuthorNames({{m_alice->userId, QStringLiteral("앨리스 🌼")}});
    QSignalSpy boraChanges(m_bora->store.get(), &MemoStore::changed);

    awaitTask(m_alice->store->addMemo(NewMemo{.content = QStringLiteral("  우유 사오기 🥛 ")}));

    // Delivered without anyone waiting for it, then merged into the other member's list.
    QTRY_VERIFY(m_alice->queue().empty());
    QCOMPARE(executedTypes(), QStringList{"create"});
    QTRY_VERIFY(m_bora->shownWithContent(QStringLiteral("우유 사오기 🥛")));
    const MemoPtr arrived = m_bora->shownWithContent(QStringLiteral("우유 사오기 🥛"));
    QCOMPARE(arrived->authorName(), QStringLiteral("앨리스 🌼"));
    QCOMPARE(arrived->stateFor(m_bora->userId), MemoViewState::newMemo);
    QVERIFY(!boraChanges.isEmpty());
    QCOMPARE(m_alice->shownWithContent(QStringLiteral("우유 사오기 🥛"))->authorName(), QStringLiteral("alice"));
}

void TestSupabaseMemoStoreBackend::completionTravelsBackAndClearsTheProjection()
{
    join(*m_alice, QStringLiteral("alice"), {});
    join(*m_bora, QStringLiteral("bora"), {});
    awaitTask(m_alice->store->addMemo(NewMemo{.content = QStringLiteral("택배 받기 📦")}));
    QTRY_VERIFY(m_bora->shownWithContent(QStringLiteral("택배 받기 📦")));
    const QString memoId = m_bora->shownWithContent(QStringLiteral("택배 받기 📦"))->id();

    awaitTask(m_bora->store->markSeen(memoId));
    awaitTask(m_bora->store->markDone(memoId));
    QVERIFY(m_bora->shownWithContent(QStringLiteral("택배 받기 📦"))->isDone());

    QTRY_VERIFY(m_bora->queue().empty());
    QCOMPARE(executedTypes(), (QStringList{"create", "seen", "done"}));
    QTRY_VERIFY(m_alice->shownWithContent(QStringLiteral("택배 받기 📦"))->isDone());
    QCOMPARE(m_alice->store->doneMemos().size(), 1);

    // Reopened by the other member: the done projection is long gone, so the list follows the rows.
    awaitTask(m_alice->store->reopen(memoId));
    QTRY_VERIFY(!m_bora->shownWithContent(QStringLiteral("택배 받기 📦"))->isDone());
    QVERIFY(m_bora->store->doneMemos().isEmpty());
}

QTEST_GUILESS_MAIN(TestSupabaseMemoStoreBackend)
#include "tst_supabase_memo_store_backend.moc"
