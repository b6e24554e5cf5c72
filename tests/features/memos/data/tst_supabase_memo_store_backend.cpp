#include "account_procedures.h"
#include "core/backend/backend_test_fixture.h"
#include "core/platform/application_support_folder.h"
#include "features/memos/data/supabase_memo_store.h"
#include "memo_procedures.h"
#include "synced_memo_member.h"

#include <QSignalSpy>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

const QString kSpace = QStringLiteral("space-shared");
const QString kExecuteRoute = QStringLiteral("/rest/v1/rpc/execute_memo_command");

using Member = SyncedMemoMember;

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
    member.join(*m_fixture, *m_accounts, name, kSpace, names);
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
