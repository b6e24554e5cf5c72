/*
 * Checks that a SharedRun starts its work once and hands its one end, success or exception, to
 * those who wait before it and to one who comes after. heldWork stays suspended on a latch, so the
 * test decides when it ends, and record turns what a waiter sees into text.
 */
#include "await_task.h"
#include "core/async/shared_run.h"
#include "call_latch.h"

#include <QTest>

#include <stdexcept>

using namespace orsel;
using namespace orsel::test;

namespace {

QCoro::Task<> heldWork(std::shared_ptr<CallLatch> latch, int* runs, bool fail)
{
    // Counted before the suspension, so a second start shows even while the latch is shut.
    ++*runs;
    co_await latch->wait();
    if (fail)
        throw std::runtime_error("clear failed");
}

QCoro::Task<> record(const SharedRun& run, QStringList* ends)
{
    try {
        co_await run.wait();
        *ends << QStringLiteral("done");
    } catch (const std::exception& error) {
        *ends << QString::fromUtf8(error.what());
    }
}

}  // namespace

class TestSharedRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyWaiterSeesTheOneEnd_data();
    void everyWaiterSeesTheOneEnd();
    void aLateWaiterSeesTheEndAtOnce();
};

void TestSharedRun::everyWaiterSeesTheOneEnd_data()
{
    QTest::addColumn<bool>("fail");
    QTest::newRow("success") << false;
    QTest::newRow("failure") << true;
}

void TestSharedRun::everyWaiterSeesTheOneEnd()
{
    QFETCH(bool, fail);
    auto latch = std::make_shared<CallLatch>();
    int runs = 0;
    QStringList ends;
    {
        SharedRun run(heldWork(latch, &runs, fail));
        record(run, &ends);
        record(run, &ends);
        QVERIFY(!run.isDone());
    }
    // The run goes on without any copy of it.
    latch->open();
    // In the failure row both waiters must read "clear failed": the exception is not used up by
    // the first.
    const QString end = fail ? QStringLiteral("clear failed") : QStringLiteral("done");
    QTRY_COMPARE(ends, (QStringList{end, end}));
    QCOMPARE(runs, 1);
}

void TestSharedRun::aLateWaiterSeesTheEndAtOnce()
{
    auto latch = std::make_shared<CallLatch>();
    latch->open();
    int runs = 0;
    // With the latch already open the work ends inside this line, and its exception is kept until
    // someone waits.
    const SharedRun run(heldWork(latch, &runs, true));
    QVERIFY(run.isDone());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, awaitTask(run.wait()));
}

QTEST_GUILESS_MAIN(TestSharedRun)
#include "tst_shared_run.moc"
