/*
 * Checks which QTimer each start method of the factory creates, and that a precise one-shot keeps
 * to its delay on a real clock. The data-driven test returns before an event loop runs, so its
 * callbacks stay empty: it looks up the timer inside the context object and compares its settings.
 * The other test runs the event loop and measures when the callback comes.
 */
#include "core/platform/qt_timer_factory.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace orsel;
using namespace std::chrono_literals;

class TestQtTimerFactory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneShotTimerTypes_data();
    void oneShotTimerTypes();
    void preciseOneShotFiresOnceAndNotBeforeItsDelay();
};

void TestQtTimerFactory::oneShotTimerTypes_data()
{
    QTest::addColumn<bool>("precise");
    QTest::addColumn<qint64>("delayMs");
    QTest::addColumn<Qt::TimerType>("type");

    // Qt rounds coarse timers of 20 s and more to the whole second, and lets shorter ones fire up
    // to 5 % early; a precise timer keeps its delay however long.
    QTest::newRow("precise, short") << true << qint64(300) << Qt::PreciseTimer;
    QTest::newRow("precise, the longest retry of a pause") << true << qint64(360000) << Qt::PreciseTimer;
    QTest::newRow("default") << false << qint64(360000) << Qt::CoarseTimer;
}

void TestQtTimerFactory::oneShotTimerTypes()
{
    QFETCH(bool, precise);
    QFETCH(qint64, delayMs);
    QFETCH(Qt::TimerType, type);
    QtTimerFactory factory;
    QObject context;
    const std::chrono::milliseconds delay(delayMs);

    const auto timer = precise ? factory.startPreciseOneShot(delay, &context, [] {})
                               : factory.startOneShot(delay, &context, [] {});

    // The timer must be a child of the context, which is new for each row; parented elsewhere, it
    // would give a count of 0 here.
    const QList<QTimer*> timers = context.findChildren<QTimer*>();
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers.front()->timerType(), type);
    QVERIFY(timers.front()->isSingleShot());
    QCOMPARE(timers.front()->intervalAsDuration(), delay);
    QVERIFY(timer->isPending());
    QCOMPARE(timer->delay(), delay);
}

void TestQtTimerFactory::preciseOneShotFiresOnceAndNotBeforeItsDelay()
{
    QtTimerFactory factory;
    QObject context;
    int fired = 0;
    qint64 firedAfterMs = -1;
    QElapsedTimer clock;
    // Started before the timer, so the measured time cannot come out shorter than the timer's own.
    clock.start();

    const auto timer = factory.startPreciseOneShot(300ms, &context, [&] {
        ++fired;
        firedAfterMs = clock.elapsed();
    });

    QTRY_COMPARE_WITH_TIMEOUT(fired, 1, 60000);
    // A busy machine only makes it later.
    QVERIFY2(firedAfterMs >= 300, qPrintable(QStringLiteral("fired after %1 ms").arg(firedAfterMs)));
    QVERIFY(!timer->isPending());
    // Longer than the 300 ms interval: a repeating timer would have raised fired to 2 by now.
    QTest::qWait(400);
    QCOMPARE(fired, 1);
}

QTEST_GUILESS_MAIN(TestQtTimerFactory)
#include "tst_qt_timer_factory.moc"
