/*
 * Checks that startWithoutWaiting turns the failure of a task nobody awaits into one message, the
 * given prefix followed by the error's text, and that a disposed ChangeNotifier no longer signals.
 * captureDebugLines gathers Qt's messages in g_lines, which init empties before each test and data
 * row. The failure tests put the previous handler back before they compare the lines.
 */
#include "core/async/change_notifier.h"
#include "core/async/start_without_waiting.h"
#include "core/util/app_failure.h"

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace orsel;

namespace {

QStringList g_lines;

void captureDebugLines(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_lines.append(message);
}

QCoro::Task<> failLater(int delayMs, bool* reached)
{
    QTimer timer;
    timer.setSingleShot(true);
    // Even a delay of 0 suspends until the event loop turns, so in both rows the failure comes
    // after startWithoutWaiting has returned.
    timer.start(delayMs);
    co_await timer;
    *reached = true;
    throw AppFailure(QStringLiteral("전송 실패 😀"));
}

class CountingNotifier final : public ChangeNotifier {
public:
    void poke() { notifyListeners(); }
};

}  // namespace

class TestStartWithoutWaiting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { g_lines.clear(); }

    void failureBecomesOneDebugLine_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("instant") << 0;
        QTest::newRow("delayed") << 20;
    }

    void failureBecomesOneDebugLine()
    {
        QFETCH(int, delayMs);
        const auto previous = qInstallMessageHandler(captureDebugLines);
        bool reached = false;
        startWithoutWaiting(failLater(delayMs, &reached), QStringLiteral("Memo sync failed: "));
        QTRY_VERIFY(reached);
        QTRY_COMPARE(g_lines.size(), 1);
        qInstallMessageHandler(previous);
        QCOMPARE(g_lines.first(), QStringLiteral("Memo sync failed: 전송 실패 😀"));
    }

    void standardExceptionUsesWhat()
    {
        const auto previous = qInstallMessageHandler(captureDebugLines);
        startWithoutWaiting(
            []() -> QCoro::Task<> {
                throw std::runtime_error("disk full");
                // Never reached, but it makes the lambda a coroutine; without it the exception
                // would leave the call itself, before startWithoutWaiting had a task.
                co_return;
            }(),
            QStringLiteral("Cleanup failed: "));
        qInstallMessageHandler(previous);
        QCOMPARE(g_lines, QStringList{QStringLiteral("Cleanup failed: disk full")});
    }

    void disposedNotifierStaysQuiet()
    {
        CountingNotifier notifier;
        QSignalSpy spy(&notifier, &ChangeNotifier::changed);
        notifier.poke();
        QCOMPARE(spy.count(), 1);
        notifier.dispose();
        notifier.poke();
        // Disposing twice is allowed and signals nothing.
        notifier.dispose();
        QCOMPARE(spy.count(), 1);
        QVERIFY(notifier.isDisposed());
    }
};

QTEST_GUILESS_MAIN(TestStartWithoutWaiting)
#include "tst_start_without_waiting.moc"
