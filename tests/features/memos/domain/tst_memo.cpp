/*
 * Checks the rules of an immutable Memo by building one, calling a transform such as toggleItem or
 * reopen, and comparing the memo that comes back. Table-driven tests build their memos in a _data
 * slot, and the slot of the same base name fetches one row per run. The memos start from shared
 * fixtures in which a checklist holds a headline item, carrying the memo's own id, followed by the
 * entries. Two rules run through the tests: a call that changes nothing answers the very same
 * object, and only some transforms record activity or mark the memo as seen.
 */
#include "features/memos/domain/memo.h"
#include "features/memos/memo_fixtures.h"

#include <QTest>

#include <functional>

using namespace orsel;
using orsel::test::checklistItem;
using orsel::test::fixtureTime;
using orsel::test::memoWithItems;
using orsel::test::openMemoFields;

using Transform = std::function<MemoPtr(const Memo&)>;
// Test columns hold their values through Qt's meta-type system, so addColumn and QFETCH need these
// types declared. The declarations must stay at global scope, outside the namespace below.
Q_DECLARE_METATYPE(Transform)
Q_DECLARE_METATYPE(MemoPtr)
Q_DECLARE_METATYPE(orsel::MemoViewState)

namespace {

const QString kMe = QStringLiteral("me");

// Starts from the open fixture memo and lets the caller alter its fields before the memo is
// created. This reaches states directly, such as done without a doneBy, that would otherwise need
// a chain of transforms.
MemoPtr withFields(const std::function<void(MemoFields&)>& change, const QString& id = QStringLiteral("m1"))
{
    MemoFields fields = openMemoFields(id);
    change(fields);
    return Memo::create(std::move(fields));
}

// Keeps list order and includes the headline, so a comparison with the result checks position as
// well as membership.
QStringList itemIds(const Memo& memo)
{
    QStringList ids;
    for (const MemoItem& item : memo.items())
        ids.append(item.id);
    return ids;
}

}  // namespace

// Qt Test pairs a slot with the slot of the same name plus _data. Renaming one without the other
// leaves QFETCH without its columns.
class TestMemo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stateFor_data();
    void stateFor();
    void viewStateText();
    void unchangedTransformAnswersReceiver_data();
    void unchangedTransformAnswersReceiver();
    void checklistGetters();
    void updateMirrorsHeadline();
    void addItemReopensAndKeepsReminder();
    void updateItemTrimsAndRecordsActivity();
    void removeLastItemEmptiesList();
    void toggleItemAppliesDoneRule_data();
    void toggleItemAppliesDoneRule();
    void reopenReopensLatestDoneItem_data();
    void reopenReopensLatestDoneItem();
    void markDoneClearsReminder();
};

// The rows fix the precedence: done comes first, then the user's own activity or a seen time no
// earlier than the last activity, and otherwise the memo is new.
void TestMemo::stateFor_data()
{
    QTest::addColumn<MemoPtr>("memo");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<MemoViewState>("expected");

    // The seen rows below take this as the fixture memo's activity time, so they sit exactly on
    // the boundary or just under it.
    const DateTime activity = fixtureTime();
    QTest::newRow("untouched by the user") << withFields([](MemoFields&) {}) << kMe << MemoViewState::newMemo;
    QTest::newRow("own activity without a seen entry")
        << withFields([](MemoFields& f) { f.activityBy = QStringLiteral("me"); }) << kMe << MemoViewState::seen;
    QTest::newRow("seen exactly at the activity")
        << withFields([&](MemoFields& f) { f.seenAt.insert(QStringLiteral("me"), activity); }) << kMe
        << MemoViewState::seen;
    // Seen times compare by instant, so the same moment expressed in UTC still counts as seen.
    QTest::newRow("seen at the same instant in UTC")
        << withFields([&](MemoFields& f) { f.seenAt.insert(QStringLiteral("me"), activity.toUtc()); }) << kMe
        << MemoViewState::seen;
    // One microsecond is the smallest step used here; a comparison rounded to milliseconds could
    // miss it and answer seen.
    QTest::newRow("seen before the activity")
        << withFields([&](MemoFields& f) { f.seenAt.insert(QStringLiteral("me"), activity.addMicroseconds(-1)); })
        << kMe << MemoViewState::newMemo;
    QTest::newRow("seen by someone else")
        << withFields([&](MemoFields& f) { f.seenAt.insert(QStringLiteral("아내"), activity); }) << kMe
        << MemoViewState::newMemo;
    // Both conditions hold here, which shows that done is decided before own activity.
    QTest::newRow("done beats own activity") << withFields([&](MemoFields& f) {
        f.activityBy = QStringLiteral("me");
        f.doneAt = activity;
    }) << kMe << MemoViewState::done;
    QTest::newRow("Korean user id") << withFields([&](MemoFields& f) { f.activityBy = QStringLiteral("아내"); })
                                    << QStringLiteral("아내") << MemoViewState::seen;
    QTest::newRow("empty user id") << withFields([](MemoFields&) {}) << QString() << MemoViewState::newMemo;
}

void TestMemo::stateFor()
{
    QFETCH(MemoPtr, memo);
    QFETCH(QString, userId);
    QFETCH(MemoViewState, expected);
    QCOMPARE(memo->stateFor(userId), expected);
}

void TestMemo::viewStateText()
{
    // The text carries the type name and a dot before the value, so code that parses or stores it
    // depends on the whole string.
    QCOMPARE(memoViewStateText(MemoViewState::newMemo), QStringLiteral("MemoViewState.newMemo"));
    QCOMPARE(memoViewStateText(MemoViewState::seen), QStringLiteral("MemoViewState.seen"));
    QCOMPARE(memoViewStateText(MemoViewState::done), QStringLiteral("MemoViewState.done"));
}

// The same column says whether the transform must hand back the receiver itself (true) or a
// different object (false).
void TestMemo::unchangedTransformAnswersReceiver_data()
{
    QTest::addColumn<MemoPtr>("memo");
    QTest::addColumn<Transform>("transform");
    QTest::addColumn<bool>("same");

    const DateTime now = fixtureTime(60);
    // The two entries have different authors, which lets the rows below tell an edit of one's own
    // item from an edit of somebody else's.
    const MemoPtr open = memoWithItems(QStringLiteral("m1"), {checklistItem(QStringLiteral("mine"), kMe),
                                                              checklistItem(QStringLiteral("theirs"), "partner")});
    const MemoPtr done = open->markDone(kMe, now);
    const MemoPtr seen = open->markSeen(kMe, now);
    const QString mine = QStringLiteral("mine");

    // The lambdas capture by value because they run later, in the test slot, when the locals of
    // this function no longer exist.
    QTest::newRow("markSeen of a seen memo")
        << seen << Transform([=](const Memo& m) { return m.markSeen(kMe, now); }) << true;
    QTest::newRow("markSeen of a new memo")
        << open << Transform([=](const Memo& m) { return m.markSeen(kMe, now); }) << false;
    // Even a later time leaves a done memo as it is, so no seen entry is added once the memo is
    // done.
    QTest::newRow("markSeen of a done memo")
        << done << Transform([=](const Memo& m) { return m.markSeen(kMe, now.addSeconds(1)); }) << true;
    QTest::newRow("updateItem of a done memo")
        << done << Transform([=](const Memo& m) { return m.updateItem(mine, QStringLiteral("새 글"), now); }) << true;
    // The text is trimmed before it is judged. White space alone becomes empty, and empty text
    // leaves the item unchanged instead of blanking it.
    QTest::newRow("updateItem with white space only")
        << open << Transform([=](const Memo& m) { return m.updateItem(mine, QStringLiteral(" \n\t"), now); }) << true;
    QTest::newRow("updateItem with empty text")
        << open << Transform([=](const Memo& m) { return m.updateItem(mine, QString(), now); }) << true;
    // The headline shares the memo's id and cannot be edited as an item; its text changes through
    // update, which keeps the two equal.
    QTest::newRow("updateItem of the headline") << open << Transform([=](const Memo& m) {
        return m.updateItem(QStringLiteral("m1"), QStringLiteral("x"), now);
    }) << true;
    // Only the text of one's own items can be changed. Ticking is more liberal, as the toggle
    // tests show.
    QTest::newRow("updateItem of a foreign item") << open << Transform([=](const Memo& m) {
        return m.updateItem(QStringLiteral("theirs"), QStringLiteral("x"), now);
    }) << true;
    QTest::newRow("updateItem of an unknown item") << open << Transform([=](const Memo& m) {
        return m.updateItem(QStringLiteral("없음"), QStringLiteral("x"), now);
    }) << true;
    QTest::newRow("updateItem of an own item")
        << open << Transform([=](const Memo& m) { return m.updateItem(mine, QStringLiteral("🥛 두 개"), now); })
        << false;
    QTest::newRow("removeItem of a done memo")
        << done << Transform([=](const Memo& m) { return m.removeItem(mine, now); }) << true;
    QTest::newRow("removeItem of the headline")
        << open << Transform([=](const Memo& m) { return m.removeItem(QStringLiteral("m1"), now); }) << true;
    QTest::newRow("removeItem of a foreign item")
        << open << Transform([=](const Memo& m) { return m.removeItem(QStringLiteral("theirs"), now); }) << true;
    QTest::newRow("toggleItem of an unknown item on an open memo")
        << open << Transform([=](const Memo& m) { return m.toggleItem(QStringLiteral("없음"), kMe, now); }) << true;
    QTest::newRow("toggleItem of an unknown item on a done memo")
        << done << Transform([=](const Memo& m) { return m.toggleItem(QString(), kMe, now); }) << true;
    // A memo without entries has no headline item either, so its own id finds nothing to toggle.
    QTest::newRow("toggleItem on a memo without items")
        << withFields([](MemoFields&) {})
        << Transform([=](const Memo& m) { return m.toggleItem(QStringLiteral("m1"), kMe, now); }) << true;
    QTest::newRow("reopen of an open memo")
        << open << Transform([=](const Memo& m) { return m.reopen(kMe, now); }) << true;
    QTest::newRow("reopen of a done memo")
        << done << Transform([=](const Memo& m) { return m.reopen(kMe, now); }) << false;
    QTest::newRow("markDone again at the same time")
        << done << Transform([=](const Memo& m) { return m.markDone(kMe, now); }) << true;
    // Marking a done memo again is not ignored: a later time replaces doneAt, and only identical
    // values count as no change.
    QTest::newRow("markDone at a later time")
        << done << Transform([=](const Memo& m) { return m.markDone(kMe, now.addSeconds(1)); }) << false;
    QTest::newRow("withSortOrder of the same order")
        << open << Transform([](const Memo& m) { return m.withSortOrder(0.0); }) << true;
    // The two zeros are equal under ==, yet this must give a new memo. The check for an unchanged
    // order therefore has to tell them apart, as the display order does.
    QTest::newRow("withSortOrder of -0.0")
        << open << Transform([](const Memo& m) { return m.withSortOrder(-0.0); }) << false;
    QTest::newRow("update with the same values") << open << Transform([](const Memo& m) {
        return m.update(
            {.attachments = m.attachments(), .content = m.content(), .dueOn = m.dueOn(), .remindAt = m.remindAt()});
    }) << true;
    // The instant is the same but the UTC form counts as a change. This is stricter than the seen
    // check, which looks at the instant alone.
    QTest::newRow("update with the due date in UTC")
        << withFields([](MemoFields& f) { f.dueOn = DateTime::local(2026, 3, 9); }) << Transform([](const Memo& m) {
               return m.update({.attachments = m.attachments(),
                                .content = m.content(),
                                .dueOn = m.dueOn()->toUtc(),
                                .remindAt = m.remindAt()});
           })
        << false;
    QTest::newRow("addItem") << open << Transform([](const Memo& m) {
        return m.addItem(checklistItem(QStringLiteral("new"), QStringLiteral("me")));
    }) << false;
}

void TestMemo::unchangedTransformAnswersReceiver()
{
    QFETCH(MemoPtr, memo);
    QFETCH(Transform, transform);
    QFETCH(bool, same);
    const MemoPtr result = transform(*memo);
    // A null result also differs from the receiver and would pass the rows that expect a new
    // object, so it is ruled out first.
    QVERIFY(result);
    // Compares the pointers, not the contents: an equal copy would fail where the receiver is
    // expected.
    QCOMPARE(result == memo, same);
}

void TestMemo::checklistGetters()
{
    const DateTime now = fixtureTime(30);
    // The third argument of checklistItem is the done time, so a is ticked and b is open. The
    // getters leave out the headline, giving two entries with one completed.
    const MemoPtr memo = memoWithItems(
        QStringLiteral("m1"), {checklistItem(QStringLiteral("a"), kMe, now), checklistItem(QStringLiteral("b"), kMe)});
    QCOMPARE(memo->checklistItems().size(), 2);
    QCOMPARE(memo->checklistItems().first().id, QStringLiteral("a"));
    QCOMPARE(memo->completedItemCount(), 1);
    QVERIFY(memo->hasItems());
    QVERIFY(!Memo::create(openMemoFields(QStringLiteral("m2")))->hasItems());
}

void TestMemo::updateMirrorsHeadline()
{
    const MemoPtr memo = memoWithItems(QStringLiteral("m1"), {checklistItem(QStringLiteral("a"), kMe)});
    const MemoAttachment photo{.id = QStringLiteral("p"),
                               .fileName = QStringLiteral("사진.png"),
                               .contentType = QStringLiteral("image/png"),
                               .storagePath = QString(),
                               .localPath = std::nullopt,
                               .downloadUrl = std::nullopt};
    const DateTime due = DateTime::local(2026, 3, 9);
    // The memo's text and the headline's text are stored twice, so update must write both. The
    // headline keeps its creation time and the other entry its text.
    const MemoPtr updated = memo->update({.attachments = {photo},
                                          .content = QStringLiteral("새 제목 ✨"),
                                          .dueOn = due,
                                          .remindAt = due.addSeconds(3600)});
    QCOMPARE(updated->content(), QStringLiteral("새 제목 ✨"));
    QCOMPARE(updated->items().first().content, QStringLiteral("새 제목 ✨"));
    QCOMPARE(updated->items().first().createdAt, memo->items().first().createdAt);
    QCOMPARE(updated->items().at(1).content, memo->items().at(1).content);
    QCOMPARE(updated->attachments().size(), 1);
    QCOMPARE(updated->dueOn(), OptionalDateTime(due));
    // Editing the memo itself is not recorded as activity, unlike adding, editing or removing an
    // item.
    QCOMPARE(updated->activityAt(), memo->activityAt());
    // The receiver keeps its old text, which shows that update worked on a copy.
    QCOMPARE(memo->content(), QStringLiteral("장보기 🛒"));
}

void TestMemo::addItemReopensAndKeepsReminder()
{
    const DateTime reminder = fixtureTime(7200);
    // Starts done, with a reminder and without items, so one call has to create the headline,
    // reopen the memo and keep the reminder.
    const MemoPtr done = withFields([&](MemoFields& f) {
        f.remindAt = reminder;
        f.doneAt = fixtureTime(5);
        f.doneBy = QStringLiteral("partner");
    });
    const MemoItem item = checklistItem(QStringLiteral("i1"), kMe);
    const MemoPtr result = done->addItem(item);
    QCOMPARE(itemIds(*result), (QStringList{QStringLiteral("m1"), QStringLiteral("i1")}));
    // The first entry turns a plain memo into a checklist. The headline is built from the memo's
    // own text, author and creation time, and it starts open.
    const MemoItem& headline = result->items().first();
    QCOMPARE(headline.content, done->content());
    QCOMPARE(headline.authorId, done->authorId());
    QCOMPARE(headline.createdAt, done->createdAt());
    QVERIFY(!headline.isDone());
    QVERIFY(!result->doneAt() && !result->doneBy());
    QCOMPARE(result->remindAt(), OptionalDateTime(reminder));
    // addItem is given no clock value or user: the seen time, activity time and activity user come
    // from the new item's creation time and author.
    QCOMPARE(result->seenAt().value(kMe), item.createdAt);
    QCOMPARE(result->activityAt(), item.createdAt);
    QCOMPARE(result->activityBy(), kMe);
    QCOMPARE(result->activityId(), QStringLiteral("i1"));

    // The headline is inserted only once; a second entry goes to the end.
    const MemoPtr second = result->addItem(checklistItem(QStringLiteral("i2"), QStringLiteral("partner")));
    QCOMPARE(itemIds(*second), (QStringList{QStringLiteral("m1"), QStringLiteral("i1"), QStringLiteral("i2")}));
}

void TestMemo::updateItemTrimsAndRecordsActivity()
{
    const DateTime now = fixtureTime(60);
    const MemoItem done = checklistItem(QStringLiteral("a"), kMe, fixtureTime(20));
    const MemoPtr memo = memoWithItems(QStringLiteral("m1"), {done});
    // Trimming affects only the two ends, so the spaces between the words survive. The tick stays
    // too, because a new text does not reopen an item.
    const MemoPtr result = memo->updateItem(QStringLiteral("a"), QStringLiteral("  두부 한 모 \n"), now);
    QCOMPARE(result->items().at(1).content, QStringLiteral("두부 한 모"));
    QCOMPARE(result->items().at(1).doneAt, done.doneAt);
    QCOMPARE(result->seenAt().value(kMe), now);
    QCOMPARE(result->activityId(), QStringLiteral("a"));
    QCOMPARE(result->activityBy(), kMe);
    QCOMPARE(result->activityAt(), now);
}

void TestMemo::removeLastItemEmptiesList()
{
    const DateTime now = fixtureTime(60);
    const MemoPtr memo = memoWithItems(
        QStringLiteral("m1"), {checklistItem(QStringLiteral("a"), kMe), checklistItem(QStringLiteral("b"), kMe)});
    const MemoPtr one = memo->removeItem(QStringLiteral("a"), now);
    QCOMPARE(itemIds(*one), (QStringList{QStringLiteral("m1"), QStringLiteral("b")}));
    // Removing the last entry drops the headline with it, so the list goes from m1, b to empty and
    // not to a lone headline.
    const MemoPtr none = one->removeItem(QStringLiteral("b"), now);
    QVERIFY(none->items().isEmpty());
    // The activity still names the removed item, so an activity id need not be found in the list.
    QCOMPARE(none->activityId(), QStringLiteral("b"));
    QCOMPARE(none->seenAt().value(kMe), now);
}

void TestMemo::toggleItemAppliesDoneRule_data()
{
    QTest::addColumn<MemoPtr>("memo");
    QTest::addColumn<QString>("itemId");
    QTest::addColumn<bool>("itemDone");
    QTest::addColumn<bool>("memoDone");

    const DateTime earlier = fixtureTime(20);
    // Adds a reminder by rebuilding the memo from its fields, so the test can see whether
    // completion clears it.
    const auto withReminder = [](const MemoPtr& memo) {
        MemoFields fields = memo->fields();
        fields.remindAt = fixtureTime(7200);
        return Memo::create(std::move(fields));
    };
    const MemoPtr single = withReminder(memoWithItems(QStringLiteral("m1"), {checklistItem(QStringLiteral("a"), kMe)}));
    QTest::newRow("only item completes the memo") << single << QStringLiteral("a") << true << true;
    // The headline plays no part in completion. Ticking it while a is open leaves the memo open,
    // and the row above completes the memo while the headline is still open.
    QTest::newRow("headline alone does not complete") << single << QStringLiteral("m1") << true << false;
    // Completing the memo here has already cleared its reminder, so the reopening row also shows
    // that a lost reminder does not come back.
    const MemoPtr doneMemo = single->toggleItem(QStringLiteral("a"), kMe, earlier);
    QTest::newRow("reopening an item reopens the memo") << doneMemo << QStringLiteral("a") << false << false;
    const MemoPtr two =
        withReminder(memoWithItems(QStringLiteral("m1"), {checklistItem(QStringLiteral("a"), kMe),
                                                          checklistItem(QStringLiteral("b"), "partner", earlier)}));
    QTest::newRow("last open item completes") << two << QStringLiteral("a") << true << true;
    // b begins ticked by partner. The first toggle opens it here and the test's own toggle ticks
    // it again, while a stays open and keeps the memo from being done.
    QTest::newRow("foreign item may be ticked")
        << two->toggleItem(QStringLiteral("b"), kMe, earlier) << QStringLiteral("b") << true << false;
}

void TestMemo::toggleItemAppliesDoneRule()
{
    QFETCH(MemoPtr, memo);
    QFETCH(QString, itemId);
    QFETCH(bool, itemDone);
    QFETCH(bool, memoDone);
    const DateTime now = fixtureTime(90);
    const MemoPtr result = memo->toggleItem(itemId, kMe, now);
    const auto item = std::find_if(result->items().begin(), result->items().end(),
                                   [&](const MemoItem& each) { return each.id == itemId; });
    // Stops the test before the iterator is read if the item has vanished.
    QVERIFY(item != result->items().end());
    QCOMPARE(item->isDone(), itemDone);
    // doneBy names the user who toggled, not the item's author, and is cleared when the item is
    // opened again.
    QCOMPARE(item->doneBy, itemDone ? std::optional(kMe) : std::nullopt);
    QCOMPARE(result->isDone(), memoDone);
    QCOMPARE(result->doneAt(), memoDone ? OptionalDateTime(now) : std::nullopt);
    // A reminder survives only if the memo had one and stays open. In the two-entry row ticking a
    // completes the memo, so its reminder goes.
    QCOMPARE(result->remindAt().has_value(), !memoDone && memo->remindAt().has_value());
    // A toggle records neither activity nor a seen time, so ticking does not make the memo look
    // new to others.
    QCOMPARE(result->activityId(), memo->activityId());
    QCOMPARE(result->seenAt(), memo->seenAt());
}

void TestMemo::reopenReopensLatestDoneItem_data()
{
    QTest::addColumn<MemoPtr>("memo");
    QTest::addColumn<QString>("reopenedId");

    const DateTime t1 = fixtureTime(10);
    const DateTime t2 = fixtureTime(20);
    // Sets the done fields directly, so the item times can be chosen freely and a memo can be done
    // while its entries are open.
    const auto doneMemo = [&](QList<MemoItem> items) {
        MemoFields fields = memoWithItems(QStringLiteral("m1"), items)->fields();
        fields.doneAt = t2;
        fields.doneBy = kMe;
        return Memo::create(std::move(fields));
    };
    QTest::newRow("latest wins") << doneMemo({checklistItem("a", kMe, t2), checklistItem("b", kMe, t1)})
                                 << QStringLiteral("a");
    // b and c share the latest time t2, and the one nearer the start of the list wins. The search
    // must replace its candidate only for a strictly later time.
    QTest::newRow("equal times: earliest in list")
        << doneMemo({checklistItem("a", kMe, t1), checklistItem("b", kMe, t2), checklistItem("c", kMe, t2)})
        << QStringLiteral("b");
    QTest::newRow("no done item keeps activity") << doneMemo({checklistItem("a", kMe)}) << QString();
    QTest::newRow("no items") << withFields([&](MemoFields& f) { f.doneAt = t2; }) << QString();
}

void TestMemo::reopenReopensLatestDoneItem()
{
    QFETCH(MemoPtr, memo);
    QFETCH(QString, reopenedId);
    const DateTime now = fixtureTime(60);
    const MemoPtr result = memo->reopen(QStringLiteral("아내"), now);
    QVERIFY(!result->doneAt() && !result->doneBy());
    // An empty id marks the rows without a ticked entry: the memo still reopens, but no item
    // changes and the old activity stays.
    if (reopenedId.isEmpty()) {
        QCOMPARE(result->activityId(), memo->activityId());
        QCOMPARE(result->activityAt(), memo->activityAt());
        QCOMPARE(result->completedItemCount(), memo->completedItemCount());
        return;
    }
    // Exactly one entry is opened, even when several are ticked: in the row with equal times the
    // count falls from three to two. The activity then names that item and the user who reopened
    // the memo.
    QCOMPARE(result->completedItemCount(), memo->completedItemCount() - 1);
    QCOMPARE(result->activityId(), reopenedId);
    QCOMPARE(result->activityBy(), QStringLiteral("아내"));
    QCOMPARE(result->activityAt(), now);
    for (const MemoItem& item : result->items()) {
        if (item.id == reopenedId)
            QVERIFY(!item.isDone());
    }
}

// Completing through markDone clears the reminder just as ticking the last entry does. It records
// who and when in the done fields only, leaving activity and seen times alone.
void TestMemo::markDoneClearsReminder()
{
    const MemoPtr memo = withFields([](MemoFields& f) { f.remindAt = fixtureTime(3600); });
    const DateTime now = fixtureTime(60);
    const MemoPtr done = memo->markDone(QStringLiteral("아내"), now);
    QCOMPARE(done->doneAt(), OptionalDateTime(now));
    QCOMPARE(done->doneBy(), std::optional(QStringLiteral("아내")));
    QVERIFY(!done->remindAt());
    QCOMPARE(done->activityAt(), memo->activityAt());
    QVERIFY(done->seenAt().isEmpty());
}

// Runs the slots under a core application without a GUI. The generated moc file is included after
// it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMemo)
#include "tst_memo.moc"
