/*
 * Checks how a wait on nextSignal ends: an emission gives true, while a timeout or the end of the
 * sender gives false. The tests start the wait, bring about one of these ends and look at the
 * result, and where it matters at how often or when the waiter resumed.
 */
#include "await_task.h"
#include "core/async/next_signal.h"

#include <QTest>

using namespace orsel;
using namespace orsel::test;
using namespace std::chrono_literals;

namespace {

class Sender final : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void changed(bool value);
};

}  // namespace

class TestNextSignal : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void twoEmissionsInARowEndTheWaitOnce();
    void timeoutAndAGoneSenderEndItWithoutEmission();
    void aGoneSenderEndsAWaitWithoutTimeoutAfterItsDestructor();
};

void TestNextSignal::twoEmissionsInARowEndTheWaitOnce()
{
    Sender sender;
    int ended = 0;
    bool emitted = false;
    // Takes pointers as parameters instead of capturing: a coroutine copies its parameters into
    // its frame, but not the captures of its lambda.
    auto wait = [](Sender* from, int* count, bool* result) -> QCoro::Task<> {
        *result = co_await nextSignal(from, &Sender::changed, 60s);
        ++*count;
    };
    wait(&sender, &ended, &emitted);
    // Sends false on purpose: the wait answers whether a signal came, not the value it carried.
    Q_EMIT sender.changed(false);
    Q_EMIT sender.changed(true);
    QTRY_COMPARE(ended, 1);
    QVERIFY(emitted);
    // Gives a second resumption time to show; ended would then be 2.
    QTest::qWait(10);
    QCOMPARE(ended, 1);
}

void TestNextSignal::timeoutAndAGoneSenderEndItWithoutEmission()
{
    Sender kept;
    QVERIFY(!awaitTask(nextSignal(&kept, &Sender::changed, 1ms)));
    auto* gone = new Sender;
    QTimer::singleShot(0, gone, [gone] { delete gone; });
    QVERIFY(!awaitTask(nextSignal(gone, &Sender::changed, 60s)));
}

// A reply deleted unfinished with its manager: the wait must end, but not inside the destructor,
// where the owner of the sender is half torn down.
void TestNextSignal::aGoneSenderEndsAWaitWithoutTimeoutAfterItsDestructor()
{
    struct Seen {
        bool tearingDown = false;
        bool resumedDuringTeardown = false;
        bool ended = false;
        // Starts as true, so the false checked at the end must come from the wait.
        bool emitted = true;
    } seen;
    auto wait = [](Sender* from, Seen* seen) -> QCoro::Task<> {
        seen->emitted = co_await nextSignal(from, &Sender::changed);
        seen->resumedDuringTeardown = seen->tearingDown;
        seen->ended = true;
    };
    auto* gone = new Sender;
    wait(gone, &seen);
    seen.tearingDown = true;
    delete gone;
    seen.tearingDown = false;
    QTRY_VERIFY(seen.ended);
    QVERIFY(!seen.emitted);
    QVERIFY(!seen.resumedDuringTeardown);
}

QTEST_GUILESS_MAIN(TestNextSignal)
#include "tst_next_signal.moc"
