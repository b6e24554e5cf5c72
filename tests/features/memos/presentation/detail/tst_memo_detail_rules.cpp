/*
 * Checks the plain functions behind the detail page without any widget, so the program needs no
 * GUI application. Two table-driven tests build a memo from each row and compare the answers on
 * completion and on rights, with "me" as the current user, and a third fixes the exact wording of
 * a delete message.
 */
#include "features/memos/memo_fixtures.h"
#include "features/memos/presentation/detail/memo_detail_rules.h"

#include <QTest>

using namespace orsel;
using namespace orsel::test;

class TestMemoDetailRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lastOpenItemCompletesTheMemo_data();
    void lastOpenItemCompletesTheMemo();
    void rightsFollowAuthorAndState_data();
    void rightsFollowAuthorAndState();
    void itemDeleteMessageQuotesTheItem();
};

void TestMemoDetailRules::lastOpenItemCompletesTheMemo_data()
{
    QTest::addColumn<QStringList>("doneItems");
    QTest::addColumn<QString>("toggled");
    QTest::addColumn<bool>("completes");

    // With a and b done, ticking c leaves nothing open, so the memo completes. With only a done, b
    // would still be open after the same tick.
    QTest::newRow("last of three open") << QStringList{"a", "b"} << "c" << true;
    QTest::newRow("another still open") << QStringList{"a"} << "c" << false;
    // All three are done here, so toggling c opens it again, which must not count as completing.
    QTest::newRow("unchecking") << QStringList{"a", "b", "c"} << "c" << false;
    // Every item is already done, yet an unknown id must give false: the toggled item has to be
    // part of the memo.
    QTest::newRow("item not in the memo") << QStringList{"a", "b", "c"} << "gone" << false;
}

void TestMemoDetailRules::lastOpenItemCompletesTheMemo()
{
    QFETCH(QStringList, doneItems);
    QFETCH(QString, toggled);
    QFETCH(bool, completes);
    QList<MemoItem> items;
    // The memo always holds a, b and c. The row only decides which of them get a done time.
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        items << checklistItem(id, "me", doneItems.contains(id) ? OptionalDateTime(fixtureTime(5)) : std::nullopt);
    const MemoPtr memo = memoWithItems(QStringLiteral("m1"), items);
    QCOMPARE(toggleCompletesMemo(memo.get(), toggled), completes);
    QVERIFY(!toggleCompletesMemo(nullptr, toggled));
}

void TestMemoDetailRules::rightsFollowAuthorAndState_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("reportable");
    QTest::addColumn<bool>("canEdit");
    QTest::addColumn<bool>("canReport");

    QTest::newRow("own open memo") << "me" << false << true << true << false;
    QTest::newRow("own done memo") << "me" << true << true << false << false;
    // Reporting is for another member's memo and needs reportable as well. The next row differs in
    // that flag alone and loses the right.
    QTest::newRow("partner's memo") << "partner" << false << true << false << true;
    QTest::newRow("partner's memo, no reports") << "partner" << false << false << false << false;
}

void TestMemoDetailRules::rightsFollowAuthorAndState()
{
    QFETCH(QString, author);
    QFETCH(bool, done);
    QFETCH(bool, reportable);
    QFETCH(bool, canEdit);
    QFETCH(bool, canReport);
    MemoFields fields = openMemoFields(QStringLiteral("m1"));
    fields.authorId = author;
    if (done)
        fields.doneAt = fixtureTime(60);
    const MemoPtr memo = Memo::create(fields);
    const MemoDetailRights rights = memoDetailRights(*memo, QStringLiteral("me"), false, reportable);
    QCOMPARE(rights.canEdit, canEdit);
    QCOMPARE(rights.canReport, canReport);
    QCOMPARE(rights.canToggleItems, !done);
    QVERIFY(!rights.canDelete);
    // The right to change an item follows the author of the item, not of the memo: in the
    // partner's open memo my own item can be changed. A done memo closes even my own items, and
    // the partner's item stays closed to me in every row.
    QCOMPARE(rights.canChangeItem(checklistItem("a", "me"), QStringLiteral("me")), !done);
    QVERIFY(!rights.canChangeItem(checklistItem("b", "partner"), QStringLiteral("me")));
}

void TestMemoDetailRules::itemDeleteMessageQuotesTheItem()
{
    QCOMPARE(memoItemDeleteMessage(QStringLiteral("우유 🥛")),
             QStringLiteral("“우유 🥛” 항목이 모든 공간 멤버에게서 사라집니다."));
}

QTEST_GUILESS_MAIN(TestMemoDetailRules)
#include "tst_memo_detail_rules.moc"
