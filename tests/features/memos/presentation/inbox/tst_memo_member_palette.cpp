/*
 * Checks how memberPaletteIndexes spreads user ids over six palette entries, which members
 * shownSpaceMembers puts in view, and two colours of the palette itself. hashIndex repeats the
 * hash rule on its own, so the expected values of longer ids do not come from the code under test.
 * The cases go from a single id, which gets its plain hash index, to ids that compete for one
 * index, and then to the order of the input, which must not matter.
 */
#include "features/memos/presentation/inbox/memo_member_palette.h"

#include <QTest>

using namespace orsel;

namespace {

// The hash rule written out independently: h = h * 31 + unit, low 31 bits, then modulo 6.
int hashIndex(const QString& userId)
{
    qint64 h = 0;
    // The loop runs over UTF-16 units, so an emoji outside the basic plane adds two steps. Taking
    // the remainder each time keeps h below 2^31, and h * 31 + unit fits easily in 64 bits.
    for (const QChar unit : userId)
        h = (h * 31 + unit.unicode()) % (qint64(1) << 31);
    return static_cast<int>(h % 6);
}

MemoSpaceMember member(const QString& id, bool current = false)
{
    return MemoSpaceMember{id, id, current, false};
}

QStringList ids(const QList<MemoSpaceMember>& members)
{
    QStringList result;
    for (const MemoSpaceMember& each : members)
        result.append(each.userId);
    return result;
}

}  // namespace

class TestMemoMemberPalette : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void singleIdTakesItsHashIndex_data();
    void singleIdTakesItsHashIndex();
    void collisionsTakeTheNextFreeIndex();
    void indexesIgnoreDisplayOrder();
    void shownMembers();
    void paletteHasTheSixPairs();
};

void TestMemoMemberPalette::singleIdTakesItsHashIndex_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("a") << QStringLiteral("a") << 97 % 6;
    // 97 * 31 + 98 is 3105, which leaves 3, while "a" alone leaves 1.
    QTest::newRow("ab") << QStringLiteral("ab") << (97 * 31 + 98) % 6;
    QTest::newRow("uuid") << QStringLiteral("3f2a9c1e-8b7d-4e6f-a5c4-1b2d3e4f5a6b")
                          << hashIndex(QStringLiteral("3f2a9c1e-8b7d-4e6f-a5c4-1b2d3e4f5a6b"));
    QTest::newRow("korean") << QStringLiteral("김민지") << hashIndex(QStringLiteral("김민지"));
    QTest::newRow("emoji") << QStringLiteral("😀") << hashIndex(QStringLiteral("😀"));
}

void TestMemoMemberPalette::singleIdTakesItsHashIndex()
{
    QFETCH(QString, userId);
    QFETCH(int, expected);
    QCOMPARE(memberPaletteIndexes({userId}).value(userId), expected);
}

void TestMemoMemberPalette::collisionsTakeTheNextFreeIndex()
{
    // "a" and "g" differ by 6, so both hash to index 1; "a" sorts first and keeps it.
    QCOMPARE(hashIndex("a"), hashIndex("g"));
    const QHash<QString, int> two = memberPaletteIndexes({"g", "a"});
    QCOMPARE(two.value("a"), 1);
    QCOMPARE(two.value("g"), 2);

    // Seven ids on one index: the first six spread over all six, the seventh falls back to its own.
    const QStringList seven{"a", "g", "m", "s", "y", "\u007f", "\u0085"};
    // The code units are 97, 103, 109, 115, 121, 127 and 133, each 1 modulo 6 and already in
    // sorted order. The last one finds no index free and shares index 1 with "a".
    const QHash<QString, int> indexes = memberPaletteIndexes(seven);
    QCOMPARE(
        QSet<int>({indexes["a"], indexes["g"], indexes["m"], indexes["s"], indexes["y"], indexes["\u007f"]}).size(), 6);
    QCOMPARE(indexes.value("\u0085"), hashIndex("\u0085"));
}

void TestMemoMemberPalette::indexesIgnoreDisplayOrder()
{
    QCOMPARE(memberPaletteIndexes({"user-b", "user-a", "user-c"}),
             memberPaletteIndexes({"user-c", "user-a", "user-b"}));
}

void TestMemoMemberPalette::shownMembers()
{
    // The current user stands third here but must come out first. Three of the five are shown in a
    // shared space, which leaves 2 hidden; a personal one shows only the current user and hides 4.
    const QList<MemoSpaceMember> five{member("p1"), member("p2"), member("me", true), member("p3"), member("p4")};
    const ShownMembers shared = shownSpaceMembers(five, false);
    QCOMPARE(ids(shared.shown), (QStringList{"me", "p1", "p2"}));
    QCOMPARE(shared.hiddenCount, 2);

    const ShownMembers personal = shownSpaceMembers(five, true);
    QCOMPARE(ids(personal.shown), QStringList{"me"});
    QCOMPARE(personal.hiddenCount, 4);

    QCOMPARE(shownSpaceMembers({}, false).shown.size(), 0);
}

void TestMemoMemberPalette::paletteHasTheSixPairs()
{
    const QList<MemberColors>& palette = memberPalette();
    QCOMPARE(palette.size(), 6);
    QCOMPARE(palette.at(0).background, QColor(0xE0F1EF));
    QCOMPARE(palette.at(5).foreground, QColor(0x6D5F7D));
}

QTEST_GUILESS_MAIN(TestMemoMemberPalette)
#include "tst_memo_member_palette.moc"
