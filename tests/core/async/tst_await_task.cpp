#include "await_task.h"

#include <QAbstractEventDispatcher>
#include <QCoroTimer>
#include <QTest>

using namespace orsel::test;
using namespace std::chrono_literals;

namespace {

// Ends on a later turn of the event loop, so that the wait runs the loop.
QCoro::Task<int> answerSoon(int value)
{
    QTimer soon;
    soon.setSingleShot(true);
    soon.start(1ms);
    co_await soon;
    co_return value;
}

// A single-shot timer of Qt belongs to the thread's event dispatcher until it fires.
qsizetype objectsOfTheDispatcher()
{
    return QAbstractEventDispatcher::instance()->findChildren<QObject*>().size();
}

}  // namespace

class TestAwaitTask : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersAndLeavesNoTimerRunning();
};

// Benchmarks and tests poll with it many times a second: a limit left running after each wait
// would make every timer of the thread cost more the longer they poll.
void TestAwaitTask::answersAndLeavesNoTimerRunning()
{
    const qsizetype before = objectsOfTheDispatcher();
    for (int i = 0; i < 20; ++i)
        QCOMPARE(awaitTask(answerSoon(i)), i);
    QCOMPARE(objectsOfTheDispatcher(), before);
}

QTEST_GUILESS_MAIN(TestAwaitTask)
#include "tst_await_task.moc"
