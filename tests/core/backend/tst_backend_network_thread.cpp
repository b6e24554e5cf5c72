#include "core/backend/backend_network_thread.h"
#include "test_backend.h"

#include <QAbstractEventDispatcher>
#include <QTest>
#include <QThread>

#include <vector>

using namespace orsel;
using namespace std::chrono_literals;

namespace {

// What the network thread's event dispatcher holds besides the connections: a timer that a
// finished exchange left running stays there until it fires.
int objectsOfTheDispatcher(QThread* thread)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread);
    int count = 0;
    QMetaObject::invokeMethod(
        dispatcher, [&] { count = int(dispatcher->findChildren<QObject*>().size()); }, Qt::BlockingQueuedConnection);
    return count;
}

}  // namespace

class TestBackendNetworkThread : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void finishedExchangesLeaveNoTimerRunning();
};

// Every limit of a running timer makes each later start and stop of a timer on the thread cost
// more, so the limits of a backlog sent in one go must end with their exchanges, not at their
// 30 seconds.
void TestBackendNetworkThread::finishedExchangesLeaveNoTimerRunning()
{
    test::TestBackend backend;
    QVERIFY(backend.start());
    BackendNetworkThread network;
    QVERIFY(QTest::qWaitFor([&] { return network.thread()->isRunning(); }, 10'000));
    const int before = objectsOfTheDispatcher(network.thread());
    constexpr int kExchanges = 20;
    std::vector<QFuture<NetworkOutcome>> outcomes;
    for (int i = 0; i < kExchanges; ++i) {
        NetworkCall call;
        call.request = QNetworkRequest(backend.url().resolved(QUrl(QStringLiteral("/nothing-here"))));
        call.method = "GET";
        call.timeout = 30s;
        outcomes.push_back(network.start(call));
    }
    for (const QFuture<NetworkOutcome>& outcome : outcomes)
        QTRY_VERIFY_WITH_TIMEOUT(outcome.isFinished(), 30'000);
    for (const QFuture<NetworkOutcome>& outcome : outcomes)
        QCOMPARE(outcome.result().status, std::optional(404));
    // The finished replies go on the thread's next turns, and their limits with them.
    QTRY_VERIFY_WITH_TIMEOUT(objectsOfTheDispatcher(network.thread()) <= before, 10'000);
}

QTEST_GUILESS_MAIN(TestBackendNetworkThread)
#include "tst_backend_network_thread.moc"
