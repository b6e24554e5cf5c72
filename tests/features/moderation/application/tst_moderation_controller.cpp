/*
 * Tests the moderation controller against a fake repository that can hold a terms call, fail once
 * and log what it was asked. Each test gets a new repository, builds a controller on it and
 * watches the controller's return values, its state and its changed signal. Terms calls keep state
 * in the controller, while reports and blocks pass straight through. Holding a call with a latch
 * lets the tests act while an answer is still outstanding.
 */
#include "task_failure.h"
#include "features/moderation/application/moderation_controller.h"
#include "features/moderation/domain/moderation_failure.h"
#include "features/moderation/fake_moderation_repository.h"
#include "await_task.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

using namespace orsel;
using orsel::test::awaitTask;
using orsel::test::FakeModerationRepository;

namespace {

// Disposes before deleting, so every controller held by ControllerPtr ends in that order, even
// when a check fails and the test returns early.
struct ControllerDeleter {
    void operator()(ModerationController* controller) const
    {
        controller->dispose();
        delete controller;
    }
};
using ControllerPtr = std::unique_ptr<ModerationController, ControllerDeleter>;

}  // namespace

class TestModerationController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_repository = std::make_shared<FakeModerationRepository>(); }
    void initializeReadsAcceptance_data();
    void initializeReadsAcceptance();
    void acceptTermsSucceeds();
    void secondAcceptanceWhileOneRunsSendsNothing();
    void failedAcceptanceCanBeRetried();
    void actionsAreForwardedWithoutState();
    void lateAnswersAfterDisposeChangeNothing_data();
    void lateAnswersAfterDisposeChangeNothing();

private:
    // The controller shares the repository with the test, so settings made on m_repository later
    // still reach it.
    ControllerPtr makeController() { return ControllerPtr(new ModerationController(m_repository)); }

    std::shared_ptr<FakeModerationRepository> m_repository;
};

void TestModerationController::initializeReadsAcceptance_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("fails");
    QTest::newRow("accepted") << true << false;
    QTest::newRow("not accepted") << false << false;
    QTest::newRow("check fails") << false << true;
}

void TestModerationController::initializeReadsAcceptance()
{
    QFETCH(bool, accepted);
    QFETCH(bool, fails);
    m_repository->accepted = accepted;
    if (fails)
        m_repository->failure = std::make_exception_ptr(ModerationFailure(QStringLiteral("로그인이 필요합니다.")));
    const auto controller = makeController();
    QSignalSpy changed(controller.get(), &ModerationController::changed);
    QVERIFY(!controller->isInitialized());
    awaitTask(controller->initialize());
    // One signal is expected whether the check succeeds or fails, and a failed check also counts
    // as initialized.
    QCOMPARE(changed.count(), 1);
    QVERIFY(controller->isInitialized());
    QCOMPARE(controller->termsAccepted(), accepted);
    QCOMPARE(test::failureMessage<ModerationFailure>(controller->error()),
             fails ? QStringLiteral("로그인이 필요합니다.") : QStringLiteral("<no failure>"));
}

void TestModerationController::acceptTermsSucceeds()
{
    const auto controller = makeController();
    awaitTask(controller->initialize());
    QVERIFY(!controller->termsAccepted());
    QSignalSpy changed(controller.get(), &ModerationController::changed);
    QVERIFY(awaitTask(controller->acceptTerms()));
    // A successful acceptance signals twice, against once for initialize(). The spy is created
    // after initialize(), so that signal is not counted.
    QCOMPARE(changed.count(), 2);
    QVERIFY(controller->termsAccepted());
    QVERIFY(!controller->isAcceptingTerms());
    QVERIFY(!controller->error());
}

void TestModerationController::secondAcceptanceWhileOneRunsSendsNothing()
{
    const auto controller = makeController();
    // Must come before acceptTerms(), because the fake looks for a latch at the moment the call
    // reaches it.
    const auto latch = m_repository->holdTerms();
    // A QCoro task starts running when it is called, so the request has already reached the latch
    // when this line returns.
    auto first = controller->acceptTerms();
    QVERIFY(controller->isAcceptingTerms());
    // Answers false without waiting for the latch, which is still closed here.
    QVERIFY(!awaitTask(controller->acceptTerms()));
    QCOMPARE(m_repository->calls, QStringList{QStringLiteral("termsAccept")});
    latch->open();
    QVERIFY(awaitTask(std::move(first)));
    QVERIFY(controller->termsAccepted());
    QCOMPARE(m_repository->calls.size(), 1);
}

void TestModerationController::failedAcceptanceCanBeRetried()
{
    const auto controller = makeController();
    // The fake clears the failure as it throws it, so the second acceptance below succeeds without
    // a reset.
    m_repository->failure = std::make_exception_ptr(ModerationFailure(QStringLiteral("network down")));
    // The failure does not escape from the task: the caller gets false and the reason is kept in
    // error().
    QVERIFY(!awaitTask(controller->acceptTerms()));
    QVERIFY(!controller->termsAccepted());
    QVERIFY(!controller->isAcceptingTerms());
    QCOMPARE(test::failureMessage<ModerationFailure>(controller->error()), QStringLiteral("network down"));

    QVERIFY(awaitTask(controller->acceptTerms()));
    QVERIFY(controller->termsAccepted());
    QVERIFY(!controller->error());
}

void TestModerationController::actionsAreForwardedWithoutState()
{
    m_repository->blocked = {BlockedUser(QStringLiteral("u-9"), QStringLiteral("차단한 사용자"))};
    const auto controller = makeController();
    QSignalSpy changed(controller.get(), &ModerationController::changed);
    awaitTask(controller->reportUser({QStringLiteral("욕설 😡"), ModerationReportReason::harassment,
                                      QStringLiteral("space-1"), QStringLiteral("u-2")}));
    awaitTask(controller->reportMemo({std::nullopt, QStringLiteral("memo-1"), ModerationReportReason::illegal}));
    awaitTask(controller->blockUser(QStringLiteral("u-3")));
    awaitTask(controller->unblockUser(QStringLiteral("u-3")));
    const QList<BlockedUser> blocked = awaitTask(controller->loadBlockedUsers());
    QCOMPARE(blocked.size(), 1);
    // The log holds the calls in the order they were made, so this also proves that none was
    // added, dropped or repeated.
    QCOMPARE(m_repository->calls, (QStringList{"reportUser:u-2", "reportMemo:memo-1", "blockUser:u-3",
                                               "unblockUser:u-3", "loadBlockedUsers"}));
    QCOMPARE(m_repository->lastUserReport->spaceId, QStringLiteral("space-1"));
    QCOMPARE(m_repository->lastUserReport->reason, ModerationReportReason::harassment);

    m_repository->failure = std::make_exception_ptr(ModerationFailure(QStringLiteral("already blocked")));
    // Unlike a failed acceptance, a failed block reaches the caller as an exception and leaves
    // error() and the signal untouched.
    QCOMPARE(
        test::failureMessage<ModerationFailure>(test::waitForFailure(controller->blockUser(QStringLiteral("u-3")))),
        QStringLiteral("already blocked"));
    QCOMPARE(changed.count(), 0);
    QVERIFY(!controller->error());
}

void TestModerationController::lateAnswersAfterDisposeChangeNothing_data()
{
    // The rows cover both held calls, each with a controller that is only disposed and with one
    // that is already deleted when the answer comes.
    QTest::addColumn<bool>("accepting");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("acceptance, disposed") << true << false;
    QTest::newRow("acceptance, deleted") << true << true;
    QTest::newRow("initial check, disposed") << false << false;
    QTest::newRow("initial check, deleted") << false << true;
}

void TestModerationController::lateAnswersAfterDisposeChangeNothing()
{
    QFETCH(bool, accepting);
    QFETCH(bool, deleted);
    // Makes the late answer differ from the initial state; with false, an answer wrongly applied
    // would go unnoticed.
    m_repository->accepted = true;
    auto controller = makeController();
    // One latch serves both cases, as the fake holds whichever terms call comes first.
    const auto latch = m_repository->holdTerms();
    // Only one of the two tasks is started per row; optional lets the other stay empty.
    std::optional<QCoro::Task<bool>> acceptance;
    std::optional<QCoro::Task<>> check;
    if (accepting)
        acceptance.emplace(controller->acceptTerms());
    else
        check.emplace(controller->initialize());
    // Created after the call has started, so a signal sent at its start is not counted.
    QSignalSpy changed(controller.get(), &ModerationController::changed);
    controller->dispose();
    // reset() runs the deleter, which calls dispose() a second time, so dispose() has to tolerate
    // being repeated.
    if (deleted)
        controller.reset();
    latch->open();
    // The task is awaited even after the controller is gone: it has to finish without touching the
    // deleted object.
    if (acceptance)
        awaitTask(std::move(*acceptance));
    if (check)
        awaitTask(std::move(*check));

    QCOMPARE(changed.count(), 0);
    if (!deleted) {
        QVERIFY(!controller->termsAccepted());
        QVERIFY(!controller->isInitialized());
        // The late answer does not clear the flag either, so an acceptance cut off by dispose()
        // still reads as running.
        QCOMPARE(controller->isAcceptingTerms(), accepting);
        QVERIFY(!awaitTask(controller->acceptTerms()));
    }
}

QTEST_GUILESS_MAIN(TestModerationController)
#include "tst_moderation_controller.moc"
