/*
 * Runs two members' memo stores against one shared backend fixture and checks what each ends up
 * listing. A write goes into the writer's own store and queue, is sent as a command to the
 * backend, and then turns up in the other member's list. The first two tests compare the logged
 * command types with both members' views. The last one compares the display order in both stores
 * and in the backend's rows. A test joins the members it uses before touching their stores, and
 * retries whatever depends on delivery.
 */
#include "await_task.h"
#include "features/memos/data/supabase_memo_store.h"
#include "features/memos/domain/memo_order.h"
#include "two_member_space.h"

#include <QSignalSpy>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

const QString kSpace = QStringLiteral("space-shared");
const QString kExecuteRoute = QStringLiteral("/rest/v1/rpc/execute_memo_command");

using Member = SyncedMemoMember;

// QString::number keeps six significant digits by default, so 4608.0 becomes "4608". An order of a
// million or more would turn into exponent form and no longer match a plainly written expectation.
QString orderEntry(const QString& content, double sortOrder)
{
    return content + QLatin1Char(' ') + QString::number(sortOrder);
}

// The open memos as the member's inbox lists them: "<text> <order>", first shown first.
QStringList listedOrder(const Member& member)
{
    QStringList entries;
    for (const MemoPtr& memo : sortedForDisplay(member.store->memos())) {
        if (!memo->isDone())
            entries << orderEntry(memo->content(), memo->sortOrder());
    }
    return entries;
}

}  // namespace

class TestSupabaseMemoStoreBackend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before and cleanup after every test slot, so each test gets a fresh space
    // and an empty request log.
    void init();
    void cleanup();
    void memoOfOneMemberReachesTheOther();
    void completionTravelsBackAndClearsTheProjection();
    void bothMembersListTheWritersOrder();

private:
    // The backend's open memos of the space in display order, as listedOrder gives them.
    [[nodiscard]] QStringList backendOrder() const;
    void join(Member& member, const QString& name, const QMap<QString, QString>& names);
    [[nodiscard]] QStringList executedTypes() const;

    std::unique_ptr<TwoMemberSpace> m_space;
    // Both pointers point into the object m_space owns, so they are valid only between init and
    // cleanup.
    Member* m_alice = nullptr;
    Member* m_bora = nullptr;
};

void TestSupabaseMemoStoreBackend::init()
{
    m_space = std::make_unique<TwoMemberSpace>(kSpace);
    m_alice = &m_space->alice;
    m_bora = &m_space->bora;
}

void TestSupabaseMemoStoreBackend::cleanup()
{
    m_alice = nullptr;
    m_bora = nullptr;
    m_space.reset();
}

void TestSupabaseMemoStoreBackend::join(Member& member, const QString& name, const QMap<QString, QString>& names)
{
    m_space->join(member, name, names);
}

// Reads the command type out of each logged request body. Since the log is shared by both members,
// comparing the whole list also catches a command that was sent twice or out of order.
QStringList TestSupabaseMemoStoreBackend::executedTypes() const
{
    QStringList types;
    for (const LoggedRequest& request : m_space->fixture.backend.requests(kExecuteRoute))
        types << jsonStringOr(*parseJson(request.body), "p_command_type", {});
    return types;
}

void TestSupabaseMemoStoreBackend::memoOfOneMemberReachesTheOther()
{
    join(*m_alice, QStringLiteral("alice"), {});
    join(*m_bora, QStringLiteral("bora"), {});
    // Bora gets her own name for Alice, so the same memo must show a different author in each list
    // at the end of the test.
    m_bora->store->updateAuthorNames({{m_alice->userId, QStringLiteral("앨리스 🌼")}});
    // Attached after the joins and the renaming, so signals emitted by those steps don't count.
    QSignalSpy boraChanges(m_bora->store.get(), &MemoStore::changed);

    // The blanks around the text must be gone in both lists: the lookups below use the trimmed
    // content.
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
    // Checked without a retry: the member who completes a memo must see it done as soon as
    // markDone has finished, without waiting for the queue to drain.
    QVERIFY(m_bora->shownWithContent(QStringLiteral("택배 받기 📦"))->isDone());

    QTRY_VERIFY(m_bora->queue().empty());
    // One create from Alice, then seen and done from Bora, in the order she issued them.
    QCOMPARE(executedTypes(), (QStringList{"create", "seen", "done"}));
    QTRY_VERIFY(m_alice->shownWithContent(QStringLiteral("택배 받기 📦"))->isDone());
    QCOMPARE(m_alice->store->doneMemos().size(), 1);

    // Reopened by the other member: the done projection is long gone, so the list follows the rows.
    awaitTask(m_alice->store->reopen(memoId));
    QTRY_VERIFY(!m_bora->shownWithContent(QStringLiteral("택배 받기 📦"))->isDone());
    QVERIFY(m_bora->store->doneMemos().isEmpty());
}

// Builds memos from the raw rows and sorts them with the same sortedForDisplay as listedOrder, so
// the texts compare directly. The whole table is read without a filter on the space, which works
// because the tests write to one space only.
QStringList TestSupabaseMemoStoreBackend::backendOrder() const
{
    QList<MemoPtr> memos;
    for (const Json& row : m_space->fixture.backend.rows(QStringLiteral("memos"))) {
        // A missing key falls back to a null Json, so a row without done_at or deleted_at counts
        // as open.
        if (row.value("done_at", Json()).is_null() && row.value("deleted_at", Json()).is_null())
            memos << Memo::create({.id = QString::fromStdString(row.value("id", "")),
                                   .content = QString::fromStdString(row.value("content", "")),
                                   .createdAt = *DateTime::parse(QString::fromStdString(row.value("created_at", ""))),
                                   .sortOrder = row.value("sort_order", 0.0)});
    }
    QStringList entries;
    for (const MemoPtr& memo : sortedForDisplay(memos))
        entries << orderEntry(memo->content(), memo->sortOrder());
    return entries;
}

void TestSupabaseMemoStoreBackend::bothMembersListTheWritersOrder()
{
    join(*m_alice, QStringLiteral("alice"), {});
    join(*m_bora, QStringLiteral("bora"), {});
    for (const QString& content : {QStringLiteral("하나"), QStringLiteral("둘"), QStringLiteral("셋 🍀")})
        awaitTask(m_alice->store->addMemo(NewMemo{.content = content}));
    // The oldest memo dragged to the top, then one more written above it.
    awaitTask(m_alice->store->reorderMemo(MemoMove{.memoId = m_alice->shownWithContent(QStringLiteral("하나"))->id(),
                                                   .afterMemoId = m_alice->shownWithContent(QStringLiteral("셋 🍀"))->id(),
                                                   .beforeMemoId = std::nullopt}));
    awaitTask(m_alice->store->addMemo(NewMemo{.content = QStringLiteral("넷")}));
    // Higher orders are shown first. 셋 holds 3072, 하나 dragged above it gets 3072 + 1024 = 4096,
    // and 넷 written on top gets 4096 + 1024 = 5120.
    const QStringList written{QStringLiteral("넷 5120"), QStringLiteral("하나 4096"), QStringLiteral("셋 🍀 3072"),
                              QStringLiteral("둘 2048")};
    // Compared before the queue is known to be empty, so the writer's own list must already be
    // right.
    QCOMPARE(listedOrder(*m_alice), written);

    // Once the backend has answered, both lists hold the writer's order.
    QTRY_VERIFY(m_alice->queue().empty());
    QTRY_COMPARE(listedOrder(*m_bora), written);
    // Repeated after delivery, because merging the backend's answer must not reshuffle the
    // writer's list.
    QCOMPARE(listedOrder(*m_alice), written);
    QCOMPARE(backendOrder(), written);

    // The other member drags a memo between two and writes a new one, which comes first for both.
    awaitTask(m_bora->store->reorderMemo(MemoMove{.memoId = m_bora->shownWithContent(QStringLiteral("둘"))->id(),
                                                  .afterMemoId = m_bora->shownWithContent(QStringLiteral("하나"))->id(),
                                                  .beforeMemoId = m_bora->shownWithContent(QStringLiteral("넷"))->id()}));
    awaitTask(m_bora->store->addMemo(NewMemo{.content = QStringLiteral("다섯 ✏️")}));
    // Only the dragged memo changes its number. The new one goes above the highest: 5120 + 1024 =
    // 6144.
    const QStringList moved{QStringLiteral("다섯 ✏️ 6144"), QStringLiteral("넷 5120"), QStringLiteral("둘 4608"),
                            QStringLiteral("하나 4096"), QStringLiteral("셋 🍀 3072")};
    QCOMPARE(listedOrder(*m_bora), moved);
    QTRY_VERIFY(m_bora->queue().empty());
    QTRY_COMPARE(listedOrder(*m_alice), moved);
    QCOMPARE(listedOrder(*m_bora), moved);
    QCOMPARE(backendOrder(), moved);
}

// Provides main() with a QCoreApplication, whose event loop the QTRY macros spin while they wait.
// The moc include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSupabaseMemoStoreBackend)
#include "tst_supabase_memo_store_backend.moc"
