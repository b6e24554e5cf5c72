/*
 * Checks the order in which deleting an account runs its steps, and what becomes of local data
 * when a step fails. The steps are coroutines that write their names into a shared StepLog, which
 * also tells them when to fail. Each test waits for the deletion to end, then compares its result
 * or error and the full list of calls.
 */
#include "features/memos/application/memo_account_data_policy.h"
#include "core/util/app_failure.h"
#include "await_task.h"

#include <QCoroTask>
#include <QStringList>
#include <QTest>

#include <memory>
#include <optional>

using namespace orsel;
using orsel::test::awaitTask;

namespace {

// Records the order of the steps; the named steps fail when asked to.
struct StepLog {
    QStringList calls;
    // What the delete step returns when it does not throw; false stands for a refused deletion.
    bool accountDeleted = true;
    bool failDelete = false;
    bool failClear = false;
};

// Each step holds the log by shared pointer. A coroutine lambda reads its captures from the lambda
// object, so the returned steps must outlive any step still running.
AccountDeletionSteps stepsFor(const std::shared_ptr<StepLog>& log)
{
    return AccountDeletionSteps{
        .clearLocalData = [log]() -> QCoro::Task<> {
            // Logged before the failure check, so a step that throws still appears in the list.
            log->calls.append(QStringLiteral("clear"));
            if (log->failClear)
                throw AppFailure(QStringLiteral("디스크 오류"));
            co_return;
        },
        .deleteAccount = [log]() -> QCoro::Task<bool> {
            log->calls.append(QStringLiteral("delete"));
            if (log->failDelete)
                throw AppFailure(QStringLiteral("네트워크 오류"));
            co_return log->accountDeleted;
        },
        .onCleanupError =
            [log](const std::exception& error) {
                log->calls.append(QStringLiteral("cleanupError:") + describeError(error));
            },
        .releaseLocalStore = [log]() -> QCoro::Task<> {
            log->calls.append(QStringLiteral("release"));
            co_return;
        },
        .resumeLocalStore = [log]() -> QCoro::Task<> {
            log->calls.append(QStringLiteral("resume"));
            co_return;
        },
    };
}

// The text of the error the task ended with, or none.
QCoro::Task<std::optional<QString>> failureOf(QCoro::Task<bool> task)
{
    try {
        // Awaiting rethrows the task's exception here. Returning its text as a value lets a test
        // compare it.
        co_await std::move(task);
    } catch (const std::exception& error) {
        co_return describeError(error);
    }
    co_return std::nullopt;
}

}  // namespace

class TestMemoAccountDataPolicy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stepOrder_data();
    void stepOrder();
    void deleteErrorPassesOn();
};

void TestMemoAccountDataPolicy::stepOrder_data()
{
    QTest::addColumn<bool>("accountDeleted");
    QTest::addColumn<bool>("failClear");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("deleted") << true << false << true << QStringList{"delete", "release", "clear"};
    // The account is already gone when clearing fails, so the result stays true and the error goes
    // to onCleanupError.
    QTest::newRow("deleted, clearing failed")
        << true << true << true << QStringList{"delete", "release", "clear", "cleanupError:디스크 오류"};
    // A refusal returns false and resumes the local store, with neither release nor clear called.
    QTest::newRow("refused keeps local data") << false << false << false << QStringList{"delete", "resume"};
}

void TestMemoAccountDataPolicy::stepOrder()
{
    QFETCH(bool, accountDeleted);
    QFETCH(bool, failClear);
    QFETCH(bool, expected);
    QFETCH(QStringList, calls);
    auto log = std::make_shared<StepLog>();
    log->accountDeleted = accountDeleted;
    log->failClear = failClear;
    QCOMPARE(awaitTask(deleteAccountPreservingLocalDataOnFailure(stepsFor(log))), expected);
    QCOMPARE(log->calls, calls);
}

void TestMemoAccountDataPolicy::deleteErrorPassesOn()
{
    auto log = std::make_shared<StepLog>();
    log->failDelete = true;
    QCOMPARE(awaitTask(failureOf(deleteAccountPreservingLocalDataOnFailure(stepsFor(log)))),
             std::optional(QStringLiteral("네트워크 오류")));
    // When the delete step throws, no other step runs, not even resume.
    QCOMPARE(log->calls, QStringList{"delete"});
}

// Nothing here needs widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestMemoAccountDataPolicy)
#include "tst_memo_account_data_policy.moc"
