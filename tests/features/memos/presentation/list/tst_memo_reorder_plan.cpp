/*
 * Checks the list arithmetic behind reordering memos, using plain id lists. One function turns a
 * current and a target order into moves that name a memo and its neighbours, another merges a
 * dragged order with the memos that are open now, and a third moves one entry inside a list. Data
 * rows pin the exact results, and the last test replays a plan to show that its moves lead to the
 * target when applied in sequence.
 */
#include "features/memos/presentation/list/memo_reorder_plan.h"

#include <QTest>

using namespace orsel;

namespace {

// "<memo> <before|-> <after|->" per move.
QStringList describe(const QList<MemoMove>& moves)
{
    QStringList result;
    // The moves stay in plan order, so comparing the resulting list also checks the sequence, not
    // just the set of moves.
    for (const MemoMove& move : moves)
        result.append(QStringLiteral("%1 %2 %3")
                          .arg(move.memoId, move.beforeMemoId.value_or(QStringLiteral("-")),
                               move.afterMemoId.value_or(QStringLiteral("-"))));
    return result;
}

}  // namespace

class TestMemoReorderPlan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plansOneMovePerDisplacedMemo_data();
    void plansOneMovePerDisplacedMemo();
    void previewOrderFollowsArrivalsAndRemovals_data();
    void previewOrderFollowsArrivalsAndRemovals();
    void dragMovesOneEntry();
    void planReachesTheTargetOrder();
};

void TestMemoReorderPlan::plansOneMovePerDisplacedMemo_data()
{
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<QStringList>("target");
    QTest::addColumn<QStringList>("expected");

    const QStringList abc{"A", "B", "C"};
    QTest::newRow("nothing moved") << abc << abc << QStringList();
    // C goes to the front, so it has no memo before it and A after it. A and B keep their relative
    // order and need no move.
    QTest::newRow("bottom to top") << abc << QStringList{"C", "A", "B"} << QStringList{"C - A"};
    // The plan names the memos that must come forward, not A: B before A gives B A C, then C
    // between B and A gives B C A. That is two moves although one memo was dragged.
    QTest::newRow("top to bottom") << abc << QStringList{"B", "C", "A"} << QStringList{"B - A", "C B A"};
    QTest::newRow("swap middle") << abc << QStringList{"A", "C", "B"} << QStringList{"C A B"};
    QTest::newRow("arrival stays on top")
        << QStringList{"N", "A", "B", "C"} << QStringList{"N", "C", "A", "B"} << QStringList{"C N A"};
    QTest::newRow("empty") << QStringList() << QStringList() << QStringList();
    QTest::newRow("korean ids") << QStringList{"가", "나"} << QStringList{"나", "가"} << QStringList{"나 - 가"};
}

void TestMemoReorderPlan::plansOneMovePerDisplacedMemo()
{
    QFETCH(QStringList, current);
    QFETCH(QStringList, target);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(planReorderMoves(current, target)), expected);
}

void TestMemoReorderPlan::previewOrderFollowsArrivalsAndRemovals_data()
{
    QTest::addColumn<QStringList>("open");
    QTest::addColumn<QStringList>("preview");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("unchanged") << QStringList{"A", "B", "C"} << QStringList{"C", "A", "B"}
                               << QStringList{"C", "A", "B"};
    // N is missing from the preview and goes above the dragged order, while C, A, B keep their
    // places.
    QTest::newRow("memo arrived") << QStringList{"N", "A", "B", "C"} << QStringList{"C", "A", "B"}
                                  << QStringList{"N", "C", "A", "B"};
    QTest::newRow("memo vanished") << QStringList{"A", "C"} << QStringList{"C", "B", "A"} << QStringList{"C", "A"};
    QTest::newRow("arrived and vanished") << QStringList{"A", "N"} << QStringList{"B", "A"} << QStringList{"N", "A"};
}

void TestMemoReorderPlan::previewOrderFollowsArrivalsAndRemovals()
{
    QFETCH(QStringList, open);
    QFETCH(QStringList, preview);
    QFETCH(QStringList, expected);
    const QStringList shown = applyPreviewOrder(open, preview);
    QCOMPARE(shown, expected);
    // With no preview, the open order must come back unchanged, whatever the row holds.
    QCOMPARE(applyPreviewOrder(open, std::nullopt), open);
}

void TestMemoReorderPlan::dragMovesOneEntry()
{
    const QStringList abc{"A", "B", "C"};
    QCOMPARE(movePreviewEntry(abc, 2, 0), (QStringList{"C", "A", "B"}));
    QCOMPARE(movePreviewEntry(abc, 0, 2), (QStringList{"B", "C", "A"}));
    QCOMPARE(movePreviewEntry(abc, 1, 1), abc);
    // A source index past the end leaves the list alone.
    QCOMPARE(movePreviewEntry(abc, 5, 0), abc);
}

void TestMemoReorderPlan::planReachesTheTargetOrder()
{
    const QStringList current{"A", "B", "C", "D", "E"};
    const QStringList target{"E", "C", "A", "D", "B"};
    QStringList working = current;
    for (const MemoMove& move : planReorderMoves(current, target)) {
        // Take the memo out before looking up its neighbour, because the removal shifts the
        // indices behind it. For example, E before A, C before A and D before B give EABCD, ECABD
        // and ECADB.
        working.removeOne(move.memoId);
        const qsizetype at = move.afterMemoId ? working.indexOf(*move.afterMemoId) : working.size();
        working.insert(at, move.memoId);
        // The neighbour named as before must really stand directly above at this step, so each
        // move has to fit the list left by the earlier ones.
        if (move.beforeMemoId)
            QCOMPARE(working.at(working.indexOf(move.memoId) - 1), *move.beforeMemoId);
    }
    QCOMPARE(working, target);
}

QTEST_GUILESS_MAIN(TestMemoReorderPlan)
#include "tst_memo_reorder_plan.moc"
