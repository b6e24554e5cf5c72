/*
 * Checks how MemoInboxSession decides, for one user, which memos to emphasise as new or as
 * updated. A list of memos goes in through synchronize, and newMemos and updatedMemos then pick
 * from a list according to what the session has recorded. The record follows the latest activity
 * of a memo: it's judged afresh when that activity changes and dropped when the memo leaves the
 * list. On top of this, claimExposure hands out a one-time claim on an emphasised memo until it's
 * released or forgotten.
 */
#include "features/memos/application/memo_inbox_session.h"
#include "features/memos/memo_fixtures.h"

#include <QTest>

using namespace orsel;
using orsel::test::checklistItem;
using orsel::test::fixtureTime;
using orsel::test::memoWithItems;
using orsel::test::openMemoFields;

namespace {

const QString kMe = QStringLiteral("me");

// Only the member behind the latest activity varies; everything else comes from the fixture. That
// member decides whether the memo can be emphasised for kMe.
MemoPtr memoBy(const QString& id, const QString& activityBy)
{
    MemoFields fields = openMemoFields(id);
    fields.activityBy = activityBy;
    return Memo::create(std::move(fields));
}

QStringList ids(const QList<MemoPtr>& memos)
{
    QStringList result;
    for (const MemoPtr& each : memos)
        result.append(each->id());
    return result;
}

// Another member's new checklist item on the memo.
MemoPtr withForeignItem(const MemoPtr& memo, const QString& itemId, qint64 secondsLater)
{
    MemoItem item = checklistItem(itemId, QStringLiteral("partner"));
    // The time is set explicitly so that the new item can be placed after the memo's earlier
    // activity.
    item.createdAt = fixtureTime(secondsLater);
    return memo->addItem(item);
}

}  // namespace

class TestMemoInboxSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstSynchronizeClassifies();
    void changedActivityReclassifies_data();
    void changedActivityReclassifies();
    void doneAndReopenedMemosAreNotEmphasised();
    void acknowledgeSticksWhileActivityUnchanged();
    void claimExposure();
    void removedMemoIsForgotten();
    void resetSeesEverythingAgain();
};

// One memo for each outcome: written by partner it's new, and with a later item from partner it's
// updated. The user's own memo and the one already seen show up in neither list.
void TestMemoInboxSession::firstSynchronizeClassifies()
{
    MemoInboxSession session(kMe);
    const MemoPtr fromPartner = memoBy(QStringLiteral("new"), QStringLiteral("partner"));
    const MemoPtr own = memoBy(QStringLiteral("own"), kMe);
    const MemoPtr checklist = withForeignItem(memoWithItems(QStringLiteral("items"), {}), QStringLiteral("i1"), 30);
    MemoFields seenFields = openMemoFields(QStringLiteral("seen"));
    // The seen time equals the activity time exactly, and that is enough to count as seen; it
    // needn't be later.
    seenFields.seenAt.insert(kMe, seenFields.activityAt);
    const MemoPtr seen = Memo::create(seenFields);
    const QList<MemoPtr> memos{fromPartner, own, checklist, seen};
    session.synchronize(memos);
    QCOMPARE(ids(session.newMemos(memos)), QStringList{"new"});
    QCOMPARE(ids(session.updatedMemos(memos)), QStringList{"items"});
}

// All rows start from the user's own memo "m", which isn't emphasised. What changes is who acted
// last and whether the activity belongs to an item or to the memo.
void TestMemoInboxSession::changedActivityReclassifies_data()
{
    QTest::addColumn<MemoPtr>("changed");
    QTest::addColumn<QStringList>("expectedNew");
    QTest::addColumn<QStringList>("expectedUpdated");

    const MemoPtr base = memoBy(QStringLiteral("m"), kMe);
    QTest::newRow("another member's item")
        << withForeignItem(base, QStringLiteral("i1"), 30) << QStringList() << QStringList{"m"};
    QTest::newRow("own item") << base->addItem(checklistItem(QStringLiteral("i1"), kMe)) << QStringList()
                              << QStringList();
    MemoFields edited = base->fields();
    edited.activityAt = fixtureTime(40);
    edited.activityBy = QStringLiteral("아내");
    QTest::newRow("another member's edit of the memo") << Memo::create(edited) << QStringList{"m"} << QStringList();
    MemoFields unknownItem = edited;
    // No item has this id, so the activity can't be credited to an item. The memo is then listed
    // as new, just like an edit of the memo itself.
    unknownItem.activityId = QStringLiteral("deleted-item");
    QTest::newRow("activity on an item that is gone") << Memo::create(unknownItem) << QStringList{"m"} << QStringList();
}

// The first synchronize records the memo as not emphasised. The second must notice the changed
// activity and judge again, or the rows with an entry would find empty lists.
void TestMemoInboxSession::changedActivityReclassifies()
{
    QFETCH(MemoPtr, changed);
    QFETCH(QStringList, expectedNew);
    QFETCH(QStringList, expectedUpdated);
    MemoInboxSession session(kMe);
    session.synchronize({memoBy(QStringLiteral("m"), kMe)});
    session.synchronize({changed});
    QCOMPARE(ids(session.newMemos({changed})), expectedNew);
    QCOMPARE(ids(session.updatedMemos({changed})), expectedUpdated);
}

// Follows one memo through open, done, reopened and a later item, all caused by partner. The same
// session is used throughout, since it has to see the steps in this order.
void TestMemoInboxSession::doneAndReopenedMemosAreNotEmphasised()
{
    MemoInboxSession session(kMe);
    const MemoPtr open = memoBy(QStringLiteral("m"), QStringLiteral("partner"));
    session.synchronize({open});
    QCOMPARE(session.newMemos({open}).size(), 1);
    const MemoPtr done = open->markDone(QStringLiteral("partner"), fixtureTime(10));
    session.synchronize({done});
    QVERIFY(session.newMemos({done}).isEmpty());
    MemoFields reopenedFields = done->reopen(QStringLiteral("partner"), fixtureTime(20))->fields();
    // Moves the activity to the time of reopening, so the memo does carry a changed activity from
    // partner. It must stay quiet even so; only the item at 30 brings it back, as updated.
    reopenedFields.activityAt = fixtureTime(20);
    const MemoPtr reopened = Memo::create(reopenedFields);
    session.synchronize({reopened});
    QVERIFY(session.newMemos({reopened}).isEmpty());
    QVERIFY(session.updatedMemos({reopened}).isEmpty());
    // Once reopened, later activity counts again.
    const MemoPtr later = withForeignItem(reopened, QStringLiteral("i1"), 30);
    session.synchronize({later});
    QCOMPARE(ids(session.updatedMemos({later})), QStringList{"m"});
}

void TestMemoInboxSession::acknowledgeSticksWhileActivityUnchanged()
{
    MemoInboxSession session(kMe);
    const MemoPtr memo = memoBy(QStringLiteral("m"), QStringLiteral("partner"));
    session.synchronize({memo});
    session.acknowledge(QStringLiteral("m"));
    QVERIFY(session.newMemos({memo}).isEmpty());
    // Builds another object with different text but the same activity fields. The acknowledgement
    // must hold, so it can't be tied to the pointer or the content.
    MemoFields recreated = memo->fields();
    recreated.content = QStringLiteral("같은 활동, 다른 객체");
    const MemoPtr sameActivity = Memo::create(recreated);
    session.synchronize({sameActivity});
    QVERIFY(session.newMemos({sameActivity}).isEmpty());
}

// A call with false is refused and uses nothing up, as the next call with true succeeds. A second
// claim is refused until releaseExposure, and a memo that isn't emphasised gets none.
void TestMemoInboxSession::claimExposure()
{
    MemoInboxSession session(kMe);
    const MemoPtr emphasised = memoBy(QStringLiteral("m"), QStringLiteral("partner"));
    const MemoPtr own = memoBy(QStringLiteral("own"), kMe);
    session.synchronize({emphasised, own});
    QVERIFY(!session.claimExposure(*emphasised, false));
    QVERIFY(session.claimExposure(*emphasised, true));
    QVERIFY(!session.claimExposure(*emphasised, true));
    session.releaseExposure(QStringLiteral("m"));
    QVERIFY(session.claimExposure(*emphasised, true));
    QVERIFY(!session.claimExposure(*own, true));
    // Acknowledging keeps the claim; the memo is no longer emphasised either way.
    session.acknowledge(QStringLiteral("m"));
    // With the claim released, a held claim can't be the reason for the refusal that follows; it
    // has to come from the acknowledgement.
    session.releaseExposure(QStringLiteral("m"));
    QVERIFY(!session.claimExposure(*emphasised, true));
}

// Never calls releaseExposure, so the later claims can succeed only if the session dropped its
// record of the memo along with the memo itself.
void TestMemoInboxSession::removedMemoIsForgotten()
{
    MemoInboxSession session(kMe);
    const MemoPtr memo = memoBy(QStringLiteral("m"), QStringLiteral("partner"));
    session.synchronize({memo});
    QVERIFY(session.claimExposure(*memo, true));
    session.synchronize({});
    session.synchronize({memo});
    QCOMPARE(session.newMemos({memo}).size(), 1);
    QVERIFY(session.claimExposure(*memo, true));

    // A list of the same length in which another memo took its place forgets it too.
    const MemoPtr other = memoBy(QStringLiteral("o"), QStringLiteral("partner"));
    session.synchronize({other});
    session.synchronize({memo});
    QVERIFY(session.claimExposure(*memo, true));
}

// Resetting discards the acknowledgement but keeps the user. The memo is synchronized again before
// the check, as the session has to classify it anew.
void TestMemoInboxSession::resetSeesEverythingAgain()
{
    MemoInboxSession session(kMe);
    const MemoPtr memo = memoBy(QStringLiteral("m"), QStringLiteral("partner"));
    session.synchronize({memo});
    session.acknowledge(QStringLiteral("m"));
    session.reset();
    session.synchronize({memo});
    QCOMPARE(session.newMemos({memo}).size(), 1);
    QCOMPARE(session.userId(), kMe);
}

QTEST_GUILESS_MAIN(TestMemoInboxSession)
#include "tst_memo_inbox_session.moc"
