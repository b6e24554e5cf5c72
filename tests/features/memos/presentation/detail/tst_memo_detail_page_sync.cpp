/*
 * Runs the memo detail page for one member, Bora, while the author, Alice, changes the same memo
 * from her own store. Alice's calls are awaited on her side only, so what Bora's page shows is
 * polled until the change has come through the shared space. The helper hands its result over in
 * m_window and m_memoId. The page holds a raw pointer to Bora's store, which makes the order of
 * teardown matter.
 */
#include "await_task.h"
#include "detail_page_window.h"
#include "features/memos/data/supabase_memo_store.h"
#include "two_member_space.h"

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

    std::unique_ptr<TwoMemberSpace> m_space;
    // Both pointers look into m_space and are valid only as long as it lives, so cleanup() clears
    // them before the space goes.
    SyncedMemoMember* m_alice = nullptr;
    SyncedMemoMember* m_bora = nullptr;
    std::unique_ptr<DetailPageWindow> m_window;
    QString m_memoId;
};

void TestMemoDetailPageSync::init()
{
    m_space = std::make_unique<TwoMemberSpace>(kSpace);
    m_alice = &m_space->alice;
    m_bora = &m_space->bora;
    m_space->join(*m_alice, QStringLiteral("alice"));
    m_space->join(*m_bora, QStringLiteral("bora"));
}

void TestMemoDetailPageSync::cleanup()
{
    // The window goes first because its page uses Bora's store by raw pointer. The space may go
    // only after both clients have no request left running.
    m_window.reset();
    QTRY_VERIFY(m_alice->client->requestsInFlight() == 0 && m_bora->client->requestsInFlight() == 0);
    m_alice = nullptr;
    m_bora = nullptr;
    m_space.reset();
}

void TestMemoDetailPageSync::openAlicesMemoForBora()
{
    awaitTask(m_alice->store->addMemo(NewMemo{.content = QStringLiteral("캠핑 준비 ⛺")}));
    const QString memoId = m_alice->store->memos().first()->id();
    awaitTask(m_alice->store->addMemoItem(NewMemoItem{memoId, QStringLiteral("텐트")}));
    awaitTask(m_alice->store->addMemoItem(NewMemoItem{memoId, QStringLiteral("버너")}));
    // A failed QTRY_VERIFY returns from this helper alone, not from the calling test. m_window
    // then stays null, which is why each test checks it before going on.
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

    // Only this first check is retried, since it waits for Alice's change to arrive. The checks
    // below it then look at the same updated page at once.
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

    // The label may not exist on the first tries, so the pointer is tested before isVisible() is
    // called on it.
    QTRY_VERIFY(m_window->find(QStringLiteral("memoDetailMissingText")) &&
                m_window->find(QStringLiteral("memoDetailMissingText"))->isVisible());
    QCOMPARE(m_window->find<QLabel>(QStringLiteral("memoDetailMissingText"))->text(),
             QStringLiteral("메모를 찾을 수 없습니다."));
    QCOMPARE(m_window->depth(), 2);
}

QTEST_MAIN(TestMemoDetailPageSync)
#include "tst_memo_detail_page_sync.moc"
