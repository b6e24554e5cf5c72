#include "account_procedures.h"
#include "await_task.h"
#include "core/backend/backend_test_fixture.h"
#include "core/platform/application_support_folder.h"
#include "detail_page_window.h"
#include "features/memos/data/supabase_memo_store.h"
#include "memo_procedures.h"
#include "features/memos/data/synced_memo_member.h"

#include <QLabel>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

const QString kSpace = QStringLiteral("space-detail");

}  // namespace

class TestMemoDetailPageSync : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void completionByTheAuthorLeavesTheChecklistReadOnly();
    void deletionByTheAuthorShowsTheMissingMemo();

private:
    // Alice writes a memo with two items; Bora opens it once it arrived (its id in m_memoId).
    void openAlicesMemoForBora();

    std::unique_ptr<BackendTestFixture> m_fixture;
    std::unique_ptr<AccountContract> m_accounts;
    std::unique_ptr<MemoContract> m_memos;
    std::unique_ptr<SyncedMemoMember> m_alice;
    std::unique_ptr<SyncedMemoMember> m_bora;
    std::unique_ptr<DetailPageWindow> m_window;
    QString m_memoId;
};

void TestMemoDetailPageSync::init()
{
    m_fixture = std::make_unique<BackendTestFixture>();
    setApplicationSupportFolderForTesting(m_fixture->folder.filePath(QStringLiteral("support")));
    m_accounts = std::make_unique<AccountContract>(m_fixture->backend);
    m_memos = std::make_unique<MemoContract>(m_fixture->backend);
    m_alice = std::make_unique<SyncedMemoMember>();
    m_bora = std::make_unique<SyncedMemoMember>();
    m_alice->join(*m_fixture, *m_accounts, QStringLiteral("alice"), kSpace);
    m_bora->join(*m_fixture, *m_accounts, QStringLiteral("bora"), kSpace);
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

void TestMemoDetailPageSync::openAlicesMemoForBora()
{
    awaitTask(m_alice->store->addMemo(NewMemo{.content = QStringLiteral("캠핑 준비 ⛺")}));
    const QString memoId = m_alice->store->memos().first()->id();
    awaitTask(m_alice->store->addMemoItem(NewMemoItem{memoId, QStringLiteral("텐트")}));
    awaitTask(m_alice->store->addMemoItem(NewMemoItem{memoId, QStringLiteral("버너")}));
    QTRY_VERIFY(m_bora->shown(memoId) && m_bora->shown(memoId)->checklistItems().size() == 2);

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
    const QString item = m_bora->shown(memoId)->checklistItems().first().id;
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
