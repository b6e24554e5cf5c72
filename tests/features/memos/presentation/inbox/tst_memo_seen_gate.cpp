/*
 * Runs canRecordMemoExposure through a table of app and window states and compares its answer with
 * the expected one. Exposure counts only while the app is resumed and tab 0 is selected; with a
 * shell, the window must also be focused, visible, not minimized and not compact.
 */
#include "features/memos/presentation/inbox/memo_seen_gate.h"

#include <QTest>

using namespace orsel;

class TestMemoSeenGate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void gate_data();
    void gate();
};

void TestMemoSeenGate::gate_data()
{
    QTest::addColumn<bool>("resumed");
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("hasShell");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<bool>("expected");

    // Each window value here would block the exposure if there were a shell, yet the result is
    // true: without a shell they are ignored.
    QTest::newRow("no shell, inbox") << true << 0 << false << true << false << false << true << true;
    QTest::newRow("normal focused window") << true << 0 << true << false << true << true << false << true;
    QTest::newRow("background") << false << 0 << true << false << true << true << false << false;
    QTest::newRow("calendar tab") << true << 1 << true << false << true << true << false << false;
    QTest::newRow("done tab without shell") << true << 2 << false << false << true << true << false << false;
    QTest::newRow("compact") << true << 0 << true << true << true << true << false << false;
    QTest::newRow("not focused") << true << 0 << true << false << false << true << false << false;
    QTest::newRow("hidden to tray") << true << 0 << true << false << true << false << false << false;
    QTest::newRow("minimized") << true << 0 << true << false << true << true << true << false;
}

void TestMemoSeenGate::gate()
{
    QFETCH(bool, resumed);
    QFETCH(int, tab);
    QFETCH(bool, hasShell);
    QFETCH(bool, compact);
    QFETCH(bool, focused);
    QFETCH(bool, visible);
    QFETCH(bool, minimized);
    QFETCH(bool, expected);
    // The braces fill the fields by position, so the order must match the struct; two swapped
    // bools would still compile.
    QCOMPARE(canRecordMemoExposure({resumed, tab, hasShell, compact, focused, visible, minimized}), expected);
}

QTEST_GUILESS_MAIN(TestMemoSeenGate)
#include "tst_memo_seen_gate.moc"
