/*
 * Checks how memos get and compare their sort orders, where a larger number is shown nearer the
 * top. A moved memo takes a number between its neighbours, and when none fits the answer is empty;
 * renumbering instead gives the whole list evenly spaced orders. The comparison falls back from
 * sort order to creation time and then to id, so it also has to settle NaN and signed zeros.
 */
#include "features/memos/domain/memo_order.h"
#include "features/memos/memo_fixtures.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace orsel;
using orsel::test::fixtureTime;
using orsel::test::openMemoFields;

using OptionalOrder = std::optional<double>;
// Optional values travel through test columns, which need a declared meta-type.
Q_DECLARE_METATYPE(OptionalOrder)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();

// Memos share one creation time unless a row passes its own, so equal orders fall through to the
// id.
MemoPtr memo(const QString& id, double sortOrder, DateTime createdAt = fixtureTime())
{
    MemoFields fields = openMemoFields(id, sortOrder);
    fields.createdAt = createdAt;
    return Memo::create(std::move(fields));
}

}  // namespace

class TestMemoOrder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sortOrderBetween_data();
    void sortOrderBetween();
    void displayOrder_data();
    void displayOrder();
    void sortedForDisplayIsStable();
    void renumber_data();
    void renumber();
};

void TestMemoOrder::sortOrderBetween_data()
{
    // The column before holds the order of the memo above and is therefore the larger number;
    // after belongs to the memo below. An empty value means there is no neighbour on that side.
    QTest::addColumn<OptionalOrder>("before");
    QTest::addColumn<OptionalOrder>("after");
    QTest::addColumn<OptionalOrder>("expected");

    QTest::newRow("alone") << OptionalOrder() << OptionalOrder() << OptionalOrder(0.0);
    // At an open end the new order lies 1024 beyond the only neighbour: 5 gives 1029 at the top,
    // and 2048 gives 1024 at the bottom.
    QTest::newRow("at the top") << OptionalOrder() << OptionalOrder(5.0) << OptionalOrder(5.0 + 1024);
    QTest::newRow("at the bottom") << OptionalOrder(2048.0) << OptionalOrder() << OptionalOrder(1024.0);
    QTest::newRow("bottom below zero") << OptionalOrder(0.0) << OptionalOrder() << OptionalOrder(-1024.0);
    // Between two neighbours the midpoint is taken: 2048 and 1024 give 1536.
    QTest::newRow("between spacings") << OptionalOrder(2048.0) << OptionalOrder(1024.0) << OptionalOrder(1024.0 + 512);
    QTest::newRow("between negatives") << OptionalOrder(-1.0) << OptionalOrder(-3.0) << OptionalOrder(-2.0);
    QTest::newRow("equal neighbours") << OptionalOrder(1024.0) << OptionalOrder(1024.0) << OptionalOrder();
    QTest::newRow("neighbours out of order") << OptionalOrder(1024.0) << OptionalOrder(2048.0) << OptionalOrder();
    // No double lies between these two, so the midpoint would round to one of them and tie with a
    // neighbour.
    QTest::newRow("adjacent doubles") << OptionalOrder(std::nextafter(1.0, 2.0)) << OptionalOrder(1.0)
                                      << OptionalOrder();
    // The zeros are numerically equal and leave no room, although the display order ranks one
    // above the other.
    QTest::newRow("zero above minus zero") << OptionalOrder(0.0) << OptionalOrder(-0.0) << OptionalOrder();
    QTest::newRow("NaN above") << OptionalOrder(kNan) << OptionalOrder(1.0) << OptionalOrder();
    QTest::newRow("NaN below") << OptionalOrder(1.0) << OptionalOrder(kNan) << OptionalOrder();
    // The difference overflows to infinity; the midpoint would not lie between the two.
    QTest::newRow("extreme neighbours") << OptionalOrder(kMax) << OptionalOrder(-kMax) << OptionalOrder();
}

void TestMemoOrder::sortOrderBetween()
{
    QFETCH(OptionalOrder, before);
    QFETCH(OptionalOrder, after);
    QFETCH(OptionalOrder, expected);
    // Optionals compare with exact ==, not with the tolerance QCOMPARE applies to plain doubles.
    QCOMPARE(memoSortOrderBetween(before, after), expected);
}

void TestMemoOrder::displayOrder_data()
{
    QTest::addColumn<MemoPtr>("first");
    QTest::addColumn<MemoPtr>("second");
    // -1 means the first memo is shown above the second, 1 below it, and 0 a complete tie.
    QTest::addColumn<int>("expected");

    const DateTime t = fixtureTime();
    QTest::newRow("higher order first") << memo("a", 2048) << memo("b", 1024) << -1;
    QTest::newRow("lower order later") << memo("a", -1) << memo("b", 0) << 1;
    QTest::newRow("equal order: newer first") << memo("a", 1, t.addSeconds(1)) << memo("b", 1, t) << -1;
    QTest::newRow("equal time: larger id first") << memo("b", 1) << memo("a", 1) << -1;
    // Times compare by instant, so these tie and the id decides: b is larger than a and goes
    // first.
    QTest::newRow("same instant in another zone ties on time") << memo("a", 1, t.toUtc()) << memo("b", 1, t) << 1;
    QTest::newRow("id by code units") << memo(QStringLiteral("가"), 1) << memo(QStringLiteral("z"), 1) << -1;
    // In UTF-16 the emoji starts with the surrogate 0xD83D, which is above 0xAC00 for the Korean
    // syllable.
    QTest::newRow("emoji above BMP text") << memo(QStringLiteral("😀"), 1) << memo(QStringLiteral("가"), 1) << -1;
    QTest::newRow("empty id last") << memo(QString(), 1) << memo(QStringLiteral("a"), 1) << 1;
    QTest::newRow("identical") << memo("a", 1) << memo("a", 1) << 0;
    QTest::newRow("zero before minus zero") << memo("a", 0.0) << memo("b", -0.0) << -1;
    // NaN ranks above infinity, which gives it a fixed place; plain < would leave it unordered and
    // break sorting.
    QTest::newRow("NaN before infinity") << memo("a", kNan) << memo("b", std::numeric_limits<double>::infinity()) << -1;
    QTest::newRow("two NaNs tie on time") << memo("a", kNan, t) << memo("b", kNan, t.addSeconds(1)) << 1;
}

void TestMemoOrder::displayOrder()
{
    QFETCH(MemoPtr, first);
    QFETCH(MemoPtr, second);
    QFETCH(int, expected);
    const auto sign = [](std::strong_ordering order) { return order < 0 ? -1 : order > 0 ? 1 : 0; };
    QCOMPARE(sign(compareMemoDisplayOrder(*first, *second)), expected);
    // Swapping the arguments must flip the sign, a property sorting relies on.
    QCOMPARE(sign(compareMemoDisplayOrder(*second, *first)), -expected);
}

void TestMemoOrder::sortedForDisplayIsStable()
{
    const MemoPtr low = memo("low", 1);
    const MemoPtr high = memo("high", 3);
    const MemoPtr nan = memo("nan", kNan);
    const QList<MemoPtr> input{low, high, nan};
    QCOMPARE(sortedForDisplay(input), (QList<MemoPtr>{nan, high, low}));
    // Sorting works on a copy: the caller's list still starts with low.
    QCOMPARE(input.first(), low);
}

void TestMemoOrder::renumber_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("moved");
    QTest::addColumn<std::optional<QString>>("before");
    QTest::addColumn<QStringList>("expectedIds");

    const QStringList abc{"a", "b", "c"};
    // The moved id is taken out first, leaving a, b, and then put back behind a, which gives a, c,
    // b.
    QTest::newRow("after the first") << abc << QStringLiteral("c") << std::optional<QString>("a")
                                     << QStringList{"a", "c", "b"};
    QTest::newRow("no memo above") << abc << QStringLiteral("c") << std::optional<QString>()
                                   << QStringList{"c", "a", "b"};
    // An id that is not in the list is treated like no memo above, so the moved memo goes to the
    // top.
    QTest::newRow("unknown memo above") << abc << QStringLiteral("b") << std::optional<QString>("없음")
                                        << QStringList{"b", "a", "c"};
    QTest::newRow("after the last") << abc << QStringLiteral("a") << std::optional<QString>("c")
                                    << QStringList{"b", "c", "a"};
    QTest::newRow("only memo") << QStringList{"a"} << QStringLiteral("a") << std::optional<QString>()
                               << QStringList{"a"};
}

void TestMemoOrder::renumber()
{
    QFETCH(QStringList, ids);
    QFETCH(QString, moved);
    QFETCH(std::optional<QString>, before);
    QFETCH(QStringList, expectedIds);
    const QList<MemoOrderAssignment> result =
        renumberMemoOrders({.openMemoIdsInDisplayOrder = ids, .movedMemoId = moved, .beforeMemoId = before});
    // Ends the test on a length mismatch, before the loop could index past the expected ids.
    QCOMPARE(result.size(), expectedIds.size());
    for (qsizetype i = 0; i < result.size(); ++i) {
        QCOMPARE(result.at(i).memoId, expectedIds.at(i));
        // Orders fall in steps of 1024 and end at 1024, not zero: three memos get 3072, 2048 and
        // 1024.
        QCOMPARE(result.at(i).sortOrder, static_cast<double>(result.size() - i) * 1024.0);
    }
}

QTEST_GUILESS_MAIN(TestMemoOrder)
#include "tst_memo_order.moc"
