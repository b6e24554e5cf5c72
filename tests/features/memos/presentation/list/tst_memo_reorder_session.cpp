/*
 * Drives the reordering session through its whole cycle with a recorded save function in place of
 * a store. A first toggle enters the mode, moveEntry changes the preview, and a second toggle
 * saves the difference between the passed order and the preview, one call per move. Success leaves
 * the mode and drops the preview; a failure keeps both and shows a message. While a save is
 * suspended, drags and further toggles have no effect.
 */
#include "core/presentation/message_bar_model.h"
#include "core/util/app_failure.h"
#include "features/memos/presentation/list/memo_reorder_session.h"
#include "screens_fake_memo_store.h"
#include "await_task.h"

#include <QCoroSignal>
#include <QTest>

using namespace orsel;
using orsel::test::awaitTask;
using namespace orsel::test;

namespace {

// The session is the last member, so it is destroyed before the bars and the lists its callbacks
// use. The callbacks capture this, so a fixture must stay where it was built.
struct Fixture {
    QStringList calls;
    QSet<QString> failing;
    ScreensCallGate* gate = nullptr;
    MessageBarModel bars;
    MemoReorderSession session{MemoReorderSession::Setup{
        [this](MemoMove move) -> QCoro::Task<> {
            // The call is recorded before the gate and the failure, so a save that hangs or throws
            // still shows up in calls.
            calls.append(QStringLiteral("%1 %2 %3")
                             .arg(move.memoId, move.beforeMemoId.value_or("-"), move.afterMemoId.value_or("-")));
            // Without a gate the save runs straight through; with one it suspends here until the
            // gate opens.
            if (gate)
                co_await qCoro(gate, &ScreensCallGate::opened);
            if (failing.contains(move.memoId))
                throw AppFailure(QStringLiteral("순서 실패"));
        },
        [this] { return &bars; }}};
};

const QStringList kAbc{"A", "B", "C"};

}  // namespace

class TestMemoReorderSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void savesOneCallPerMovedMemo_data();
    void savesOneCallPerMovedMemo();
    void arrivalsAndRemovalsWhileReordering();
    void failedSaveKeepsTheModeAndThePreview();
    void dragsWhileSavingAreIgnored();
};

void TestMemoReorderSession::savesOneCallPerMovedMemo_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("bottom to top") << 2 << 0 << QStringList{"C - A"};
    QTest::newRow("top to bottom") << 0 << 2 << QStringList{"B - A", "C B A"};
    // Leaving the mode with an unchanged order makes no save call at all, yet still ends the mode.
    QTest::newRow("nothing moved") << 1 << 1 << QStringList();
}

void TestMemoReorderSession::savesOneCallPerMovedMemo()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, expected);
    Fixture f;
    awaitTask(f.session.toggle(kAbc));
    QVERIFY(f.session.isReordering());
    f.session.moveEntry(f.session.visibleOrder(kAbc), from, to);
    awaitTask(f.session.toggle(kAbc));
    QCOMPARE(f.calls, expected);
    QVERIFY(!f.session.isReordering());
    QVERIFY(!f.session.previewOrder());
}

void TestMemoReorderSession::arrivalsAndRemovalsWhileReordering()
{
    Fixture f;
    awaitTask(f.session.toggle(kAbc));
    f.session.moveEntry(kAbc, 2, 0);
    // N arrives from another member, B is completed elsewhere.
    const QStringList open{"N", "A", "C"};
    // The preview was C, A, B. N goes on top and B drops out, which leaves N, C, A; measured
    // against N, A, C that is a single move of C between N and A.
    QCOMPARE(f.session.visibleOrder(open), (QStringList{"N", "C", "A"}));
    awaitTask(f.session.toggle(open));
    QCOMPARE(f.calls, QStringList{"C N A"});
}

void TestMemoReorderSession::failedSaveKeepsTheModeAndThePreview()
{
    Fixture f;
    f.failing.insert("B");
    awaitTask(f.session.toggle(kAbc));
    f.session.moveEntry(kAbc, 0, 2);
    awaitTask(f.session.toggle(kAbc));
    // The plan has two moves, B and then C. The first one throws, so the second is never tried.
    QCOMPARE(f.calls, QStringList{"B - A"});
    QVERIFY(f.session.isReordering());
    QVERIFY(!f.session.isSavingOrder());
    QCOMPARE(f.session.visibleOrder(kAbc), (QStringList{"B", "C", "A"}));
    QCOMPARE(f.bars.current()->text, QStringLiteral("메모 순서를 저장하지 못했습니다."));
    QCOMPARE(f.bars.current()->durationMs, 4000);
}

void TestMemoReorderSession::dragsWhileSavingAreIgnored()
{
    Fixture f;
    ScreensCallGate gate;
    awaitTask(f.session.toggle(kAbc));
    f.session.moveEntry(kAbc, 2, 0);
    f.gate = &gate;
    // The task starts running at once and stops at the gate, so the saving state can be checked
    // before anything is awaited.
    QCoro::Task<> saving = f.session.toggle(kAbc);
    QVERIFY(f.session.isSavingOrder());
    // If this drag counted, C would move to the end and the order would read A, B, C.
    f.session.moveEntry(f.session.visibleOrder(kAbc), 0, 2);
    QCOMPARE(f.session.visibleOrder(kAbc), (QStringList{"C", "A", "B"}));
    // A press of the button while saving does nothing either.
    awaitTask(f.session.toggle(kAbc));
    gate.open();
    awaitTask(std::move(saving));
    // One call proves that the second toggle did not start another save of the same move.
    QCOMPARE(f.calls.size(), 1);
    QVERIFY(!f.session.isReordering());
}

QTEST_MAIN(TestMemoReorderSession)
#include "tst_memo_reorder_session.moc"
