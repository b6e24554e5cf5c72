/*
 * Drives a MemoController through its task-returning calls and checks the memos it holds, their
 * order, their ids and how often MemoStore::changed fires. A typical test builds a controller from
 * a list of memos and a SteppingClock, waits for the call with awaitTask, then looks the memo up
 * again in the store. Ids and times can be compared exactly because the clock gives known readings
 * and a fresh controller starts its id counter at 1. An extra clock reading or counter step in the
 * controller therefore shows up here as a changed id or time.
 */
#include "features/memos/application/memo_controller.h"
#include "features/memos/domain/memo_order.h"
#include "features/memos/memo_fixtures.h"
#include "await_task.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace orsel;
using orsel::test::awaitTask;
using orsel::test::checklistItem;
using orsel::test::fixtureTime;
using orsel::test::openMemoFields;

using StoreCall = std::function<QCoro::Task<>(MemoController&)>;
// Lets a StoreCall be a column type, so that a table row can carry the call to make and QFETCH can
// hand it back to the test.
Q_DECLARE_METATYPE(StoreCall)

namespace {

// A clock that moves one second further at every reading.
struct SteppingClock {
    // Held through a shared pointer so that copies of the clock advance one common count. A plain
    // integer would let a copy kept by the controller and the one in the test drift apart.
    std::shared_ptr<qint64> readings = std::make_shared<qint64>(0);
    // The count is raised after use, so the first reading gives fixtureTime(3600), the second
    // fixtureTime(3601), and so on.
    DateTime operator()() const { return fixtureTime(3600 + (*readings)++); }
};

// A done memo gets doneAt and doneBy together, and its doneAt of fixtureTime(1) lies well before
// the first reading of SteppingClock, so a time written by the controller can be told from a
// fixture one.
MemoPtr memo(const QString& id, double sortOrder, bool done = false)
{
    MemoFields fields = openMemoFields(id, sortOrder);
    if (done) {
        fields.doneAt = fixtureTime(1);
        fields.doneBy = QStringLiteral("partner");
    }
    return Memo::create(std::move(fields));
}

MemoAttachmentDraft photoDraft(const QString& name)
{
    return {
        .localPath = QStringLiteral("/staged/") + name, .fileName = name, .contentType = QStringLiteral("image/jpeg")};
}

// Gives nullptr for an id the store doesn't hold. The tests dereference the result directly, so
// they may ask only for ids they know to be present.
MemoPtr byId(const MemoStore& store, const QString& id)
{
    for (const MemoPtr& each : store.memos()) {
        if (each->id() == id)
            return each;
    }
    return nullptr;
}

// Goes through sortedForDisplay, so it shows the order a reader sees; memos() has its own order,
// which a change of sortOrder leaves alone.
QStringList displayIds(const MemoStore& store)
{
    QStringList ids;
    for (const MemoPtr& each : sortedForDisplay(store.memos()))
        ids.append(each->id());
    return ids;
}

QStringList attachmentIds(const Memo& memo)
{
    QStringList ids;
    for (const MemoAttachment& each : memo.attachments())
        ids.append(each.id);
    return ids;
}

}  // namespace

// Qt Test finds the private slots through the meta-object and runs a slot ending in _data first,
// to fill the table for the slot of the same name without that ending. Renaming one of a pair
// breaks the link.
class TestMemoController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void notifiesOnlyOnChange_data();
    void notifiesOnlyOnChange();
    void addMemoBuildsMemo();
    void addMemoPlacesAboveOpenMemos_data();
    void addMemoPlacesAboveOpenMemos();
    void editPhotoIdsNeverRepeat();
    void addMemoItemMakesItemId();
    void markDoneReadsClockTwice();
    void reorderBetweenNeighbours();
    void reorderRenumbersWithoutRoom();
    void doneMemosNewestFirst();
    void demoMemos();
};

// Pairs a call with the number of changed signals it must cause. The memo and item ids in the rows
// refer to the four memos that notifiesOnlyOnChange sets up, so the two methods have to be edited
// together.
void TestMemoController::notifiesOnlyOnChange_data()
{
    QTest::addColumn<StoreCall>("call");
    QTest::addColumn<int>("notifications");

    // Streams the values in the order of the addColumn calls, the call first and the count second;
    // Qt Test checks the types against the columns.
    const auto row = [](const char* name, StoreCall call, int count) { QTest::newRow(name) << call << count; };
    row(
        "addMemo", [](MemoController& c) { return c.addMemo({.content = QStringLiteral(" 우유 🥛 ")}); }, 1);
    row(
        "addMemo of white space", [](MemoController& c) { return c.addMemo({.content = QStringLiteral(" \n")}); }, 0);
    // A photo alone is enough for a memo, whereas the row above shows that white space alone is
    // not.
    row(
        "addMemo of an empty text with a photo",
        [](MemoController& c) { return c.addMemo({.attachments = {photoDraft("a.jpg")}}); }, 1);
    row(
        "updateMemo", [](MemoController& c) { return c.updateMemo({.memoId = "open", .content = "새 글"}); }, 1);
    row(
        "updateMemo of empty text without photos",
        [](MemoController& c) { return c.updateMemo({.memoId = "open", .content = " "}); }, 0);
    row(
        "updateMemo of an unknown memo",
        [](MemoController& c) { return c.updateMemo({.memoId = "없음", .content = "글"}); }, 0);
    // The count of 0 depends on this text being the content that openMemoFields gives the memo. If
    // the fixture text changes, this row has to follow it.
    row(
        "updateMemo without changes",
        [](MemoController& c) { return c.updateMemo({.memoId = "open", .content = QStringLiteral("장보기 🛒")}); },
        0);
    row(
        "addMemoItem", [](MemoController& c) { return c.addMemoItem({.memoId = "open", .content = "두부"}); }, 1);
    row(
        "addMemoItem of empty text", [](MemoController& c) { return c.addMemoItem({.memoId = "open", .content = ""}); },
        0);
    // Rewriting an item is tied to its author: "theirs" belongs to partner and is left alone,
    // while "mine" in the next row changes. Toggling has no such limit, as the toggleMemoItem row
    // on "theirs" expects a change.
    row(
        "updateMemoItem of a foreign item",
        [](MemoController& c) { return c.updateMemoItem({.memoId = "items", .itemId = "theirs", .content = "x"}); }, 0);
    row(
        "updateMemoItem of an own item",
        [](MemoController& c) { return c.updateMemoItem({.memoId = "items", .itemId = "mine", .content = "x"}); }, 1);
    row(
        "toggleMemoItem", [](MemoController& c) { return c.toggleMemoItem({.memoId = "items", .itemId = "theirs"}); },
        1);
    row(
        "toggleMemoItem of an unknown item",
        [](MemoController& c) { return c.toggleMemoItem({.memoId = "items", .itemId = "없음"}); }, 0);
    row(
        "deleteMemoItem", [](MemoController& c) { return c.deleteMemoItem({.memoId = "items", .itemId = "mine"}); }, 1);
    row(
        "deleteMemo", [](MemoController& c) { return c.deleteMemo("open"); }, 1);
    row(
        "deleteMemo of an unknown memo", [](MemoController& c) { return c.deleteMemo("없음"); }, 0);
    row(
        "markSeen", [](MemoController& c) { return c.markSeen("open"); }, 1);
    row(
        "markSeen of a seen memo", [](MemoController& c) { return c.markSeen("seen"); }, 0);
    // Marking a done memo as done again still counts as a change, unlike reopening an open memo,
    // which must stay silent.
    row(
        "markDone of a done memo", [](MemoController& c) { return c.markDone("done"); }, 1);
    row(
        "reopen", [](MemoController& c) { return c.reopen("done"); }, 1);
    row(
        "reopen of an open memo", [](MemoController& c) { return c.reopen("seen"); }, 0);
    row(
        "reorderMemo of a done memo",
        [](MemoController& c) { return c.reorderMemo({.memoId = "done", .afterMemoId = "open"}); }, 0);
    row(
        "reorderMemo of an unknown memo",
        [](MemoController& c) { return c.reorderMemo({.memoId = "없음", .afterMemoId = "open"}); }, 0);
    // With no neighbours given, the call still notifies once; it isn't treated as an empty
    // request.
    row(
        "reorderMemo alone", [](MemoController& c) { return c.reorderMemo({.memoId = "open"}); }, 1);
    row(
        "initialize", [](MemoController& c) { return c.initialize(); }, 0);
    row(
        "resumeSync", [](MemoController& c) { return c.resumeSync(); }, 0);
}

// Runs one row against a fresh controller, so no row sees the effects of another. The signal count
// alone would miss a silent change, so rows expecting 0 also compare the whole list.
void TestMemoController::notifiesOnlyOnChange()
{
    QFETCH(StoreCall, call);
    QFETCH(int, notifications);
    // The latest activity on this memo is the user's own, so there is nothing left to mark as
    // seen. The memo "open" keeps the fixture's activity and does notify.
    MemoFields seen = openMemoFields(QStringLiteral("seen"), 2048);
    seen.activityBy = QStringLiteral("me");
    MemoFields items = openMemoFields(QStringLiteral("items"), 3072);
    // The first item carries the id of the memo itself; "mine" and "theirs" differ in their
    // author, which is what the item rows turn on.
    items.items = {checklistItem(QStringLiteral("items"), QStringLiteral("partner")),
                   checklistItem(QStringLiteral("mine"), QStringLiteral("me")),
                   checklistItem(QStringLiteral("theirs"), QStringLiteral("partner"))};
    MemoController controller({memo(QStringLiteral("open"), 1024), Memo::create(seen), Memo::create(items),
                               memo(QStringLiteral("done"), 0, true)},
                              SteppingClock());
    // Taken before the call. The comparison further down is between memo pointers, so even
    // replacing a memo by an equal copy would be noticed.
    const QList<MemoPtr> before = controller.memos();
    // The spy must be connected before the call starts, or signals sent during it would be lost.
    QSignalSpy spy(&controller, &MemoStore::changed);
    awaitTask(call(controller));
    QCOMPARE(spy.count(), notifications);
    if (notifications == 0)
        QCOMPARE(controller.memos(), before);
}

// Adds two memos and checks the older one in full. Each add reads the clock once and takes the
// next counter value: the first memo gets the time 3600 and the suffix -1, the second 3601 and -2.
void TestMemoController::addMemoBuildsMemo()
{
    SteppingClock clock;
    MemoController controller({}, clock);
    const DateTime due = DateTime::utc(2026, 3, 9, 20, 30);
    const DateTime reminder = DateTime::local(2026, 3, 9, 7);
    awaitTask(controller.addMemo({.content = QStringLiteral("  택배 찾기 📦  "),
                                  .dueOn = due,
                                  .remindAt = reminder,
                                  .attachments = {photoDraft("a.jpg"), photoDraft("사진.jpg")}}));
    awaitTask(controller.addMemo({.content = QStringLiteral("두 번째")}));
    QCOMPARE(controller.memos().size(), 2);
    // New memos go to the front of the store, so the first one added now sits at index 1.
    const MemoPtr first = controller.memos().at(1);
    const DateTime createdAt = fixtureTime(3600);
    QCOMPARE(first->id(), QString::number(createdAt.microsecondsSinceEpoch()) + QStringLiteral("-1"));
    QCOMPARE(controller.memos().first()->id(),
             QString::number(createdAt.addSeconds(1).microsecondsSinceEpoch()) + QStringLiteral("-2"));
    QCOMPARE(first->content(), QStringLiteral("택배 찾기 📦"));
    QCOMPARE(first->authorId(), QStringLiteral("me"));
    QCOMPARE(first->authorName(), QStringLiteral("나"));
    QCOMPARE(first->createdAt(), createdAt);
    // 20:30 UTC on the 9th is the 10th in Seoul; the due day is the value's own calendar day.
    QCOMPARE(first->dueOn(), OptionalDateTime(DateTime::local(2026, 3, 9)));
    QCOMPARE(first->remindAt(), OptionalDateTime(reminder));
    // Photo ids are the memo id plus the position in the draft list, counted from 0, so two photos
    // end in -0 and -1.
    QCOMPARE(attachmentIds(*first), (QStringList{first->id() + "-0", first->id() + "-1"}));
    const MemoAttachment& photo = first->attachments().at(1);
    QCOMPARE(photo.fileName, QStringLiteral("사진.jpg"));
    QCOMPARE(photo.contentType, QStringLiteral("image/jpeg"));
    // A photo just added is known only by its staged local path: storagePath is empty and
    // downloadUrl unset.
    QCOMPARE(photo.storagePath, QString());
    QCOMPARE(photo.localPath, std::optional(QStringLiteral("/staged/사진.jpg")));
    QVERIFY(!photo.downloadUrl);
    // A new memo is its own latest activity, made by its author at the time of creation. That is
    // why it counts as seen for "me" without a markSeen call.
    QCOMPARE(first->activityId(), first->id());
    QCOMPARE(first->activityBy(), QStringLiteral("me"));
    QCOMPARE(first->activityAt(), createdAt);
    QCOMPARE(first->stateFor(QStringLiteral("me")), MemoViewState::seen);
}

// The new order is 1024 above the highest open order, but never below 1024. Orders 1024 and 4096
// give 4096 + 1024 = 5120; with -5 and -2048 the result is 1024, not -5 + 1024 = 1019. A done memo
// at 9999 plays no part, so 1024 + 1024 = 2048.
void TestMemoController::addMemoPlacesAboveOpenMemos_data()
{
    QTest::addColumn<QList<MemoPtr>>("memos");
    QTest::addColumn<double>("expected");
    QTest::newRow("empty") << QList<MemoPtr>{} << 1024.0;
    QTest::newRow("negative open orders") << QList<MemoPtr>{memo("a", -5), memo("b", -2048)} << 1024.0;
    QTest::newRow("open orders") << QList<MemoPtr>{memo("a", 1024), memo("b", 4096)} << 5120.0;
    QTest::newRow("done memo above ignored") << QList<MemoPtr>{memo("a", 1024), memo("b", 9999, true)} << 2048.0;
}

void TestMemoController::addMemoPlacesAboveOpenMemos()
{
    QFETCH(QList<MemoPtr>, memos);
    QFETCH(double, expected);
    MemoController controller(memos, SteppingClock());
    awaitTask(controller.addMemo({.content = QStringLiteral("새 메모")}));
    QCOMPARE(controller.memos().first()->sortOrder(), expected);
}

// Edits the same memo twice and checks that the photo ids of the second edit don't collide with
// those of the first. Ids built from the position within one edit would start over and repeat.
void TestMemoController::editPhotoIdsNeverRepeat()
{
    MemoController controller({memo(QStringLiteral("m"), 0)}, SteppingClock());
    // Five memos raise the counter to 5.
    for (int i = 0; i < 5; ++i)
        awaitTask(controller.addMemo({.content = QString::number(i)}));
    // Hands the current text and photos back with the new drafts, so that the drafts are what the
    // edit adds. The memo is looked up again on both sides of the call, as the pointer from before
    // doesn't show the result.
    const auto edit = [&](QList<MemoAttachmentDraft> added) {
        const MemoPtr current = byId(controller, QStringLiteral("m"));
        awaitTask(controller.updateMemo({.memoId = QStringLiteral("m"),
                                         .addedAttachments = added,
                                         .content = current->content(),
                                         .retainedAttachments = current->attachments()}));
        return attachmentIds(*byId(controller, QStringLiteral("m")));
    };
    // The photo ids draw on the same counter as the memo ids. After five memos it stands at 5, and
    // the first edit is expected to number its photos 7 and 8, passing over 6.
    QCOMPARE(edit({photoDraft("1.jpg"), photoDraft("2.jpg")}), (QStringList{"m-edit-7", "m-edit-8"}));
    const QStringList ids = edit({photoDraft("3.jpg")});
    QCOMPARE(ids.size(), 3);
    // Putting the ids in a set drops duplicates, so a size of 3 proves that all three differ.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 3);
    QCOMPARE(ids.mid(0, 2), (QStringList{"m-edit-7", "m-edit-8"}));
}

// The memo has one item before the call, so the new one is at index 1 of 2. Its id joins the clock
// reading, "-item-" and the counter, which is 1 on a fresh controller, and its text is trimmed.
void TestMemoController::addMemoItemMakesItemId()
{
    MemoController controller({memo(QStringLiteral("m"), 0)}, SteppingClock());
    awaitTask(controller.addMemoItem({.memoId = QStringLiteral("m"), .content = QStringLiteral(" 계란 ")}));
    const MemoPtr result = byId(controller, QStringLiteral("m"));
    QCOMPARE(result->items().size(), 2);
    const MemoItem& item = result->items().at(1);
    QCOMPARE(item.id, QString::number(fixtureTime(3600).microsecondsSinceEpoch()) + QStringLiteral("-item-1"));
    QCOMPARE(item.content, QStringLiteral("계란"));
    QCOMPARE(item.authorId, QStringLiteral("me"));
}

// The first reading, 3600, becomes the seen time of "me" and the second, 3601, the done time.
// Sharing one reading or swapping the two steps would fail here.
void TestMemoController::markDoneReadsClockTwice()
{
    MemoController controller({memo(QStringLiteral("m"), 0)}, SteppingClock());
    awaitTask(controller.markDone(QStringLiteral("m")));
    const MemoPtr done = byId(controller, QStringLiteral("m"));
    QCOMPARE(done->seenAt().value(QStringLiteral("me")), fixtureTime(3600));
    QCOMPARE(done->doneAt(), OptionalDateTime(fixtureTime(3601)));
    QCOMPARE(done->doneBy(), std::optional(QStringLiteral("me")));
}

// Display runs from the highest order down, so afterMemoId names the memo that ends up below the
// moved one and beforeMemoId the memo above it. Placing a between c at 1024 and b at 2048 gives
// (1024 + 2048) / 2 = 1536 and needs no other memo to change.
void TestMemoController::reorderBetweenNeighbours()
{
    MemoController controller({memo("a", 3072), memo("b", 2048), memo("c", 1024)}, SteppingClock());
    QSignalSpy spy(&controller, &MemoStore::changed);
    awaitTask(controller.reorderMemo({.memoId = "a", .afterMemoId = "c", .beforeMemoId = "b"}));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(byId(controller, "a")->sortOrder(), 1536.0);
    QCOMPARE(displayIds(controller), (QStringList{"b", "a", "c"}));
}

// The midpoint of 1024 and 1024 is 1024 again, so the open memos are renumbered in steps of 1024
// from the bottom of the wanted display order c, a, b: b gets 1024, a 2048 and c 3072.
void TestMemoController::reorderRenumbersWithoutRoom()
{
    // Equal orders leave no room between b and c; done memo d keeps its order.
    const MemoPtr done = memo("d", 1024, true);
    MemoController controller({memo("c", 1024), done, memo("b", 1024), memo("a", 5000)}, SteppingClock());
    QSignalSpy spy(&controller, &MemoStore::changed);
    awaitTask(controller.reorderMemo({.memoId = "a", .afterMemoId = "b", .beforeMemoId = "c"}));
    // Although both c and a get new orders, observers must hear of it once.
    QCOMPARE(spy.count(), 1);
    QStringList storeOrder;
    for (const MemoPtr& each : controller.memos())
        storeOrder.append(each->id());
    // Renumbering changes sortOrder only; the memos keep their places in the store list.
    QCOMPARE(storeOrder, (QStringList{"c", "d", "b", "a"}));
    QCOMPARE(byId(controller, "c")->sortOrder(), 3072.0);
    QCOMPARE(byId(controller, "a")->sortOrder(), 2048.0);
    QCOMPARE(byId(controller, "b")->sortOrder(), 1024.0);
    QCOMPARE(byId(controller, "d"), done);
}

void TestMemoController::doneMemosNewestFirst()
{
    MemoFields older = openMemoFields(QStringLiteral("older"));
    older.doneAt = fixtureTime(5);
    MemoFields newer = openMemoFields(QStringLiteral("newer"));
    newer.createdAt = fixtureTime(60);
    // Both memos were done at fixtureTime(5), so doneAt can't settle the order. The one with
    // createdAt at 60 must come first even though it's last in the store, and the open memo must
    // be left out.
    newer.doneAt = fixtureTime(5);
    MemoController controller({Memo::create(older), memo("open", 0), Memo::create(newer)}, SteppingClock());
    QStringList ids;
    for (const MemoPtr& each : controller.doneMemos())
        ids.append(each->id());
    QCOMPARE(ids, (QStringList{"newer", "older"}));
}

void TestMemoController::demoMemos()
{
    // 1 December: the car tax memo is due on 31 August of the same year, already past.
    const DateTime now = DateTime::local(2026, 12, 1, 10);
    const std::unique_ptr<MemoController> controller = MemoController::demo([=] { return now; });
    const QList<MemoPtr> memos = controller->memos();
    QCOMPARE(memos.size(), 3);
    QCOMPARE(memos.at(0)->id(), QStringLiteral("demo-1"));
    QCOMPARE(memos.at(0)->authorName(), QStringLiteral("아내"));
    QCOMPARE(memos.at(0)->content(), QStringLiteral("금요일까지 물티슈 2개"));
    QCOMPARE(memos.at(0)->createdAt(), now.addSeconds(-120));
    QCOMPARE(memos.at(1)->dueOn(), OptionalDateTime(DateTime::local(2026, 8, 31)));
    QCOMPARE(memos.at(1)->createdAt(), now.addSeconds(-3600));
    QCOMPARE(memos.at(2)->authorId(), QStringLiteral("me"));
    QCOMPARE(memos.at(2)->content(), QStringLiteral("여행용 충전기 챙기기"));
    QCOMPARE(memos.at(2)->createdAt(), now.addSeconds(-10800));
    // Seen or new depends on who is asking: the memo from the other member is new to "me", while
    // the user's own memo counts as seen.
    QCOMPARE(memos.at(0)->stateFor(QStringLiteral("me")), MemoViewState::newMemo);
    QCOMPARE(memos.at(2)->stateFor(QStringLiteral("me")), MemoViewState::seen);
    QCOMPARE(controller->currentUserId(), QStringLiteral("me"));
    QCOMPARE(controller->currentUserName(), QStringLiteral("나"));

    QSignalSpy spy(controller.get(), &MemoStore::changed);
    // demo-1 is still new to "me", so marking it seen would normally notify. After dispose the
    // call must still finish, but without a signal.
    controller->dispose();
    awaitTask(controller->markSeen(QStringLiteral("demo-1")));
    QCOMPARE(spy.count(), 0);
}

QTEST_GUILESS_MAIN(TestMemoController)
#include "tst_memo_controller.moc"
