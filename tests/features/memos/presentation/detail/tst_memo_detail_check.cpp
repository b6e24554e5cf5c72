#include "core/presentation/animation_policy.h"
#include "features/memos/presentation/detail/memo_detail_check.h"

#include <QImage>
#include <QTest>

using namespace orsel;

// The check of a checklist row fades to its new state, and shows that state at once when the
// platform's animations are off.
class TestMemoDetailCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void reachesTheDoneLookAtOnceOnlyWithAnimationsOff_data();
    void reachesTheDoneLookAtOnceOnlyWithAnimationsOff();
};

void TestMemoDetailCheck::cleanup()
{
    overrideAnimationsEnabled(true);
}

void TestMemoDetailCheck::reachesTheDoneLookAtOnceOnlyWithAnimationsOff_data()
{
    QTest::addColumn<bool>("animations");
    QTest::newRow("animations on") << true;
    QTest::newRow("animations off") << false;
}

void TestMemoDetailCheck::reachesTheDoneLookAtOnceOnlyWithAnimationsOff()
{
    QFETCH(bool, animations);
    overrideAnimationsEnabled(animations);
    // A hidden check never fades: this is the look the shown one ends in.
    MemoDetailCheck settled;
    settled.setDone(true);
    const QImage done = settled.grab().toImage();

    MemoDetailCheck check;
    check.show();
    QVERIFY(QTest::qWaitForWindowExposed(&check));
    const QImage open = check.grab().toImage();
    QVERIFY(open != done);
    check.setDone(true);
    if (animations) {
        QCOMPARE(check.grab().toImage(), open);
        QTRY_COMPARE_WITH_TIMEOUT(check.grab().toImage(), done, 10000);
    } else {
        QCOMPARE(check.grab().toImage(), done);
    }
    QVERIFY(check.isDone());
}

QTEST_MAIN(TestMemoDetailCheck)
#include "tst_memo_detail_check.moc"
