/*
 * Drives an AuthController through sign-in, sign-up, password recovery and account changes against
 * a fake repository and real preference stores in a temporary folder. Each test prepares the
 * repository and stored state, creates the controller, awaits its operations and then checks
 * stage, session, notice and error message. The repository records calls, emits auth events and
 * can hold or fail a call, while the stores are read again on their own to check what was saved.
 * Preparation has to come before makeController(), because the controller takes its starting state
 * when it is created.
 */
#include "core/platform/preference_store_file.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/data/shared_preferences_pending_auth_state_store.h"
#include "features/auth/data/shared_preferences_recent_account_store.h"
#include "features/auth/domain/auth_failure.h"
#include "features/auth/failing_preference_store.h"
#include "features/auth/fake_auth_repository.h"
#include "await_task.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orsel;
using orsel::test::awaitTask;
using orsel::test::FakeAuthRepository;
using orsel::test::sessionFor;

// The data tables carry these enums as columns, and QTest moves column values through Qt's
// meta-type system.
Q_DECLARE_METATYPE(orsel::AuthFlowStage)
Q_DECLARE_METATYPE(orsel::AppAuthEvent)

namespace {

// Shown after a recovery request and also when a run starts with a sign-up still pending, so two
// tests share it.
const QString kCodeMailedNotice = QStringLiteral("메일로 보낸 인증번호를 입력하세요.");

// Calls dispose() before the delete, so each controller a test drops goes through the same
// shutdown. A test may have disposed it already, so dispose() has to bear a second call.
struct ControllerDeleter {
    void operator()(AuthController* controller) const
    {
        controller->dispose();
        delete controller;
    }
};
using ControllerPtr = std::unique_ptr<AuthController, ControllerDeleter>;

}  // namespace

class TestAuthController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsFromTheRepositorySession_data();
    void startsFromTheRepositorySession();
    void reactsToAuthChanges_data();
    void reactsToAuthChanges();
    void signInToUnknownAddressSendsNoPassword();
    void signInRemembersNormalisedEmail_data();
    void signInRemembersNormalisedEmail();
    void secondOperationWhileBusyIsRefused();
    void signUp_data();
    void signUp();
    void signUpOfTakenEmailFails();
    void pendingSignUpSurvivesRestart();
    void recoveryFlowReachesSignedIn();
    void recoveryOfUnknownAddressFails();
    void verificationWithoutSessionFails();
    void resendFollowsStage_data();
    void resendFollowsStage();
    void cancelConfirmationForgetsPendingState();
    void updateProfileReplacesSession();
    void deleteAccountForgetsAccount();
    void backendFailureBecomesErrorMessage();
    void preferenceFailuresNeverFailOperations();
    void lateResultsAfterDisposeChangeNothing_data();
    void lateResultsAfterDisposeChangeNothing();

private:
    ControllerPtr makeController();
    void storePendingState(PendingAuthFlow flow, const QString& email);

    // Holds the preference file and deletes it when destroyed, so it has to outlive the store that
    // works in it.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Shared between the controllers and the stores a test opens itself, which is how a test sees
    // what a controller saved. Replacing this pointer affects only controllers made afterwards.
    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<FakeAuthRepository> m_repository;
};

// QTest runs this before each test function and before each data row, so no row sees the
// preferences or recorded calls of another.
void TestAuthController::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_preferences = std::make_shared<PreferenceStoreFile>(m_folder->path());
    m_repository = std::make_shared<FakeAuthRepository>();
}

void TestAuthController::cleanup()
{
    // Releases the users of the folder first and the folder last, since destroying the
    // QTemporaryDir removes its files.
    m_repository.reset();
    m_preferences.reset();
    m_folder.reset();
}

// Each call builds new store objects over the current preferences and repository. A second call
// within one test therefore acts as a restart of the application with its saved data in place.
ControllerPtr TestAuthController::makeController()
{
    return ControllerPtr(new AuthController(std::make_shared<SharedPreferencesPendingAuthStateStore>(m_preferences),
                                            std::make_shared<SharedPreferencesRecentAccountStore>(m_preferences),
                                            m_repository));
}

// Puts a pending code on disk as if an earlier run had left it there. Call it before
// makeController(); awaitTask() returns only once the write has finished.
void TestAuthController::storePendingState(PendingAuthFlow flow, const QString& email)
{
    SharedPreferencesPendingAuthStateStore store(m_preferences);
    awaitTask(store.write(PendingAuthState(flow, email)));
}

void TestAuthController::startsFromTheRepositorySession_data()
{
    QTest::addColumn<bool>("withSession");
    QTest::addColumn<AuthFlowStage>("expected");
    QTest::newRow("stored login") << true << AuthFlowStage::signedIn;
    QTest::newRow("no login") << false << AuthFlowStage::signedOut;
}

void TestAuthController::startsFromTheRepositorySession()
{
    QFETCH(bool, withSession);
    QFETCH(AuthFlowStage, expected);
    if (withSession) {
        // Both members are set together: session is the login the repository holds, and latest is
        // the auth change that goes with it.
        m_repository->session = sessionFor(QStringLiteral("user-1"), QStringLiteral("Kim@Example.com"));
        m_repository->latest = {AppAuthEvent::other, m_repository->session};
    }
    const auto controller = makeController();
    QCOMPARE(controller->stage(), expected);
    QCOMPARE(controller->session().has_value(), withSession);
    // Nothing is awaited since the controller was created, so with the file store the restore has
    // to be complete by the time makeController() returns.
    QVERIFY(!controller->isRestoringRecentAccount());
    // A stored login is enough to fill in the recent account, without a sign-in in this run, and
    // the address is lowercased on the way.
    QCOMPARE(controller->recentAccountEmail(),
             withSession ? std::optional<QString>(QStringLiteral("kim@example.com")) : std::nullopt);
}

void TestAuthController::reactsToAuthChanges_data()
{
    QTest::addColumn<AuthFlowStage>("from");
    QTest::addColumn<AppAuthEvent>("event");
    QTest::addColumn<bool>("withSession");
    QTest::addColumn<AuthFlowStage>("expected");
    QTest::addColumn<bool>("noticeKept");

    using S = AuthFlowStage;
    using E = AppAuthEvent;
    QTest::newRow("signed out, signed in") << S::signedOut << E::signedIn << true << S::signedIn << false;
    QTest::newRow("sign-up code, signed in") << S::signupVerification << E::signedIn << true << S::signedIn << false;
    // A signed-in event without a session does not end the login: the controller keeps the session
    // it had. Compare the "other" event below, where a missing session does end it.
    QTest::newRow("signed in, signed in without session")
        << S::signedIn << E::signedIn << false << S::signedIn << false;
    QTest::newRow("signed in, signed out") << S::signedIn << E::signedOut << false << S::signedOut << false;
    // While a code is awaited there is no login to lose, so a signed-out event leaves the stage,
    // the notice and the stored code alone.
    QTest::newRow("sign-up code, signed out")
        << S::signupVerification << E::signedOut << false << S::signupVerification << true;
    QTest::newRow("recovery code, signed out")
        << S::recoveryVerification << E::signedOut << false << S::recoveryVerification << true;
    // Unlike the code stages, a password update rests on a session, so losing that session leads
    // back to signed out.
    QTest::newRow("password update, signed out") << S::passwordUpdate << E::signedOut << false << S::signedOut << false;
    QTest::newRow("signed in, recovery") << S::signedIn << E::passwordRecovery << true << S::passwordUpdate << false;
    QTest::newRow("recovery code, recovery")
        << S::recoveryVerification << E::passwordRecovery << true << S::passwordUpdate << false;
    // A recovery event opens the password update only if it brings a session. Without one this row
    // stays signed out.
    QTest::newRow("signed out, recovery without session")
        << S::signedOut << E::passwordRecovery << false << S::signedOut << false;
    QTest::newRow("signed in, other without session") << S::signedIn << E::other << false << S::signedOut << false;
    QTest::newRow("password update, other without session")
        << S::passwordUpdate << E::other << false << S::signedOut << false;
    // A missing session does not cancel a pending code, whichever of the two events reports it.
    QTest::newRow("sign-up code, other without session")
        << S::signupVerification << E::other << false << S::signupVerification << true;
    QTest::newRow("signed out, other with session") << S::signedOut << E::other << true << S::signedIn << false;
    QTest::newRow("signed in, other with session") << S::signedIn << E::other << true << S::signedIn << false;
    // Only the session is replaced. Moving to signed in here would let the user skip the new
    // password.
    QTest::newRow("password update, other with session")
        << S::passwordUpdate << E::other << true << S::passwordUpdate << false;
}

void TestAuthController::reactsToAuthChanges()
{
    QFETCH(AuthFlowStage, from);
    QFETCH(AppAuthEvent, event);
    QFETCH(bool, withSession);
    QFETCH(AuthFlowStage, expected);
    QFETCH(bool, noticeKept);

    const AppAuthSession first = sessionFor(QStringLiteral("user-1"), QStringLiteral("first@example.com"));
    // Both of these stages need a login when the controller is created. The password update is
    // then reached from signed in by the recovery event below.
    if (from == AuthFlowStage::signedIn || from == AuthFlowStage::passwordUpdate) {
        m_repository->session = first;
        m_repository->latest = {AppAuthEvent::other, first};
    }
    if (from == AuthFlowStage::signupVerification)
        storePendingState(PendingAuthFlow::signupVerification, QStringLiteral("code@example.com"));
    if (from == AuthFlowStage::recoveryVerification)
        storePendingState(PendingAuthFlow::recoveryVerification, QStringLiteral("code@example.com"));
    const auto controller = makeController();
    if (from == AuthFlowStage::passwordUpdate)
        m_repository->emitChange({AppAuthEvent::passwordRecovery, first});
    // Makes sure the preparation reached the row's starting stage, so that a later mismatch can be
    // blamed on the event.
    QCOMPARE(controller->stage(), from);

    // Created after the preparation, so it counts only the signals of the event under test.
    QSignalSpy changed(controller.get(), &AuthController::changed);
    // Same user but another address, so the checks can tell the new session from the first one.
    // Korean text and an emoji go along with it.
    const AppAuthSession next =
        sessionFor(QStringLiteral("user-1"), QStringLiteral("제2계정@example.com"), Json{{"nickname", "새 이름 😀"}});
    m_repository->emitChange({event, withSession ? std::optional<AppAuthSession>(next) : std::nullopt});

    // One event gives exactly one signal, also in the rows where the stage stays as it was.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(controller->stage(), expected);
    const bool authenticated = expected == AuthFlowStage::signedIn || expected == AuthFlowStage::passwordUpdate;
    QCOMPARE(controller->session().has_value(), authenticated);
    if (authenticated && withSession)
        QCOMPARE(controller->session()->user().email(), next.user().email());
    QCOMPARE(controller->notice().has_value(), noticeKept);
    // Entering the signed-in states forgets a pending code, also on disk.
    const bool leftVerification =
        (from == AuthFlowStage::signupVerification || from == AuthFlowStage::recoveryVerification) && authenticated;
    // Reads through a store of its own, so the answer comes from the saved preferences and not
    // from the controller's memory.
    const auto stored = awaitTask(SharedPreferencesPendingAuthStateStore(m_preferences).read());
    QCOMPARE(stored.has_value(),
             (from == AuthFlowStage::signupVerification || from == AuthFlowStage::recoveryVerification) &&
                 !leftVerification);
    if (withSession)
        QCOMPARE(controller->recentAccountEmail(), std::optional<QString>(QStringLiteral("제2계정@example.com")));
}

void TestAuthController::signInToUnknownAddressSendsNoPassword()
{
    // An address that is free for sign-up has no account. The controller asks this first and stops
    // there, which is why the call list below holds the query and no signIn entry carrying the
    // password.
    m_repository->emailAvailable = true;
    const auto controller = makeController();
    const bool signedIn = awaitTask(controller->signIn({QStringLiteral("nobody@example.com"), QStringLiteral("pw")}));
    QVERIFY(!signedIn);
    QCOMPARE(m_repository->calls, QStringList{QStringLiteral("isEmailAvailableForSignUp:nobody@example.com")});
    QCOMPARE(controller->errorMessage(), std::optional<QString>(QStringLiteral(
                                             "가입된 계정이 없습니다. 이메일 주소를 확인하거나 회원가입해주세요.")));
    QVERIFY(!controller->isBusy());
    QVERIFY(!controller->recentAccountEmail());
}

void TestAuthController::signInRemembersNormalisedEmail_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("remembered");
    QTest::newRow("capitals and blanks") << QStringLiteral("  Kim@Example.COM ") << QStringLiteral("kim@example.com");
    QTest::newRow("korean") << QStringLiteral("김철수@예시.한국") << QStringLiteral("김철수@예시.한국");
    QTest::newRow("emoji") << QStringLiteral("😀@example.com") << QStringLiteral("😀@example.com");
}

void TestAuthController::signInRemembersNormalisedEmail()
{
    QFETCH(QString, typed);
    QFETCH(QString, remembered);
    const auto controller = makeController();
    QVERIFY(awaitTask(controller->signIn({typed, QStringLiteral("secret")})));
    QCOMPARE(m_repository->calls.last(), QStringLiteral("signIn:") + typed);
    QCOMPARE(controller->recentAccountEmail(), std::optional<QString>(remembered));
    // The stage waits for the backend's signed-in event.
    QCOMPARE(controller->stage(), AuthFlowStage::signedOut);
    // A second controller over the same preferences shows that the address was saved and not just
    // kept in memory.
    const auto restarted = makeController();
    QCOMPARE(restarted->recentAccountEmail(), std::optional<QString>(remembered));
}

void TestAuthController::secondOperationWhileBusyIsRefused()
{
    const auto controller = makeController();
    // Holds the availability query until the latch opens, which leaves the first sign-in suspended
    // halfway and the controller busy.
    const auto latch = m_repository->hold(QStringLiteral("isEmailAvailableForSignUp"));
    // The task starts running at the call and returns at its first real wait, so isBusy() can be
    // checked at once without turning the event loop.
    auto first = controller->signIn({QStringLiteral("a@example.com"), QStringLiteral("pw")});
    QVERIFY(controller->isBusy());
    QVERIFY(!awaitTask(controller->signIn({QStringLiteral("b@example.com"), QStringLiteral("pw")})));
    QVERIFY(!awaitTask(controller->signOut()));
    // The one entry is the held query of the first sign-in. The refused sign-in and sign-out never
    // got as far as the repository.
    QCOMPARE(m_repository->calls.size(), 1);
    latch->open();
    // Refusing the others must not harm the operation under way: it goes on after the latch opens
    // and signs in with its own address. The task can only be moved, not copied.
    QVERIFY(awaitTask(std::move(first)));
    QVERIFY(!controller->isBusy());
    QCOMPARE(m_repository->calls.last(), QStringLiteral("signIn:a@example.com"));
}

void TestAuthController::signUp_data()
{
    QTest::addColumn<bool>("needsConfirmation");
    QTest::addColumn<QString>("nickname");
    QTest::newRow("mailed code, korean nickname") << true << QStringLiteral("철수");
    QTest::newRow("mailed code, emoji nickname") << true << QStringLiteral("🐻");
    // The nickname is optional, and an empty one must reach the repository unchanged.
    QTest::newRow("mailed code, no nickname") << true << QString();
    QTest::newRow("session at once") << false << QStringLiteral("철수");
}

void TestAuthController::signUp()
{
    QFETCH(bool, needsConfirmation);
    QFETCH(QString, nickname);
    m_repository->emailAvailable = true;
    m_repository->signUpNeedsConfirmation = needsConfirmation;
    const auto controller = makeController();
    QVERIFY(awaitTask(controller->signUp(
        {QStringLiteral(" New@Example.com"), QStringLiteral("김철수"), nickname, QStringLiteral("password1")})));

    // The caller passes only address, name, nickname and password; the controller adds the version
    // of the terms itself.
    QCOMPARE(m_repository->lastSignUp->termsVersion, QStringLiteral("2026-08-09"));
    QCOMPARE(m_repository->lastSignUp->details.nickname, nickname);
    const auto stored = awaitTask(SharedPreferencesPendingAuthStateStore(m_preferences).read());
    if (needsConfirmation) {
        QCOMPARE(controller->stage(), AuthFlowStage::signupVerification);
        QVERIFY(controller->notice()->startsWith(QStringLiteral("가입 확인 메일을 보냈습니다.")));
        QCOMPARE(controller->pendingVerificationEmail(), std::optional<QString>(QStringLiteral("new@example.com")));
        QVERIFY(stored && stored->flow() == PendingAuthFlow::signupVerification);
        QCOMPARE(stored->email(), QStringLiteral("new@example.com"));
    } else {
        // Even when no code is needed, a successful sign-up does not change the stage by itself,
        // and nothing is left pending in memory or on disk.
        QCOMPARE(controller->stage(), AuthFlowStage::signedOut);
        QVERIFY(!controller->notice());
        QVERIFY(!controller->pendingVerificationEmail());
        QVERIFY(!stored);
    }
}

void TestAuthController::signUpOfTakenEmailFails()
{
    // The fake's default answer is that the address is taken. The sign-up then ends after the
    // query, so no details are recorded in lastSignUp.
    const auto controller = makeController();
    QVERIFY(!awaitTask(controller->signUp(
        {QStringLiteral("taken@example.com"), QStringLiteral("김"), QString(), QStringLiteral("pw")})));
    QCOMPARE(controller->errorMessage(),
             std::optional<QString>(QStringLiteral("이미 가입된 이메일입니다. 로그인하거나 비밀번호를 찾아주세요.")));
    QVERIFY(!m_repository->lastSignUp);
}

void TestAuthController::pendingSignUpSurvivesRestart()
{
    m_repository->emailAvailable = true;
    {
        // The inner block destroys the first controller before the preferences are opened again,
        // so nothing carries over in memory.
        const auto controller = makeController();
        QVERIFY(awaitTask(controller->signUp(
            {QStringLiteral("Wait@Example.com"), QStringLiteral("김철수"), QString(), QStringLiteral("pw")})));
    }
    // A new run reads the preference file from disk again.
    m_preferences = std::make_shared<PreferenceStoreFile>(m_folder->path());
    const auto restarted = makeController();
    QCOMPARE(restarted->stage(), AuthFlowStage::signupVerification);
    QCOMPARE(restarted->pendingVerificationEmail(), std::optional<QString>(QStringLiteral("wait@example.com")));
    // The notice is not the one shown right after sign-up, which speaks of the sign-up mail. After
    // a restart it is chosen from the pending state.
    QCOMPARE(restarted->notice(), std::optional<QString>(kCodeMailedNotice));
    QCOMPARE(restarted->recentAccountEmail(), std::optional<QString>(QStringLiteral("wait@example.com")));

    // Gives the fake a session to hand out once the code is verified. Without it the verification
    // fails, as verificationWithoutSessionFails() shows.
    m_repository->sessionAfterSignIn = sessionFor(QStringLiteral("user-1"), QStringLiteral("wait@example.com"));
    QVERIFY(awaitTask(restarted->verifyConfirmation({QStringLiteral("123456"), QStringLiteral("wait@example.com")})));
    QCOMPARE(restarted->stage(), AuthFlowStage::signedIn);
    QVERIFY(!restarted->notice());
    // A verified code must also vanish from disk, or the next start would ask for it again.
    QVERIFY(!awaitTask(SharedPreferencesPendingAuthStateStore(m_preferences).read()));
}

void TestAuthController::recoveryFlowReachesSignedIn()
{
    const auto controller = makeController();
    // Here the availability query is read the other way round from sign-up: a taken address is the
    // good case, and the fake's default provides it.
    QVERIFY(awaitTask(controller->requestPasswordReset(QStringLiteral("Lost@Example.com"))));
    QCOMPARE(m_repository->lastPasswordReset->redirectTo, QStringLiteral("com.orselbim.orsel_bim://login-callback/"));
    QCOMPARE(controller->stage(), AuthFlowStage::recoveryVerification);
    QCOMPARE(controller->notice(), std::optional<QString>(kCodeMailedNotice));

    m_repository->sessionAfterSignIn = sessionFor(QStringLiteral("user-1"), QStringLiteral("lost@example.com"));
    QVERIFY(awaitTask(controller->verifyConfirmation({QStringLiteral("654321"), QStringLiteral("lost@example.com")})));
    // A recovery code leads to choosing a new password, while a sign-up code leads straight to
    // signed in. The session already exists at this stage.
    QCOMPARE(controller->stage(), AuthFlowStage::passwordUpdate);
    QVERIFY(controller->session());

    QVERIFY(awaitTask(controller->updatePassword(QStringLiteral("new-password"))));
    QCOMPARE(controller->stage(), AuthFlowStage::signedIn);
}

void TestAuthController::recoveryOfUnknownAddressFails()
{
    // A free address means there is no account to recover, so no reset is requested and the stage
    // does not move.
    m_repository->emailAvailable = true;
    const auto controller = makeController();
    QVERIFY(!awaitTask(controller->requestPasswordReset(QStringLiteral("nobody@example.com"))));
    QCOMPARE(controller->errorMessage(), std::optional<QString>(QStringLiteral(
                                             "가입된 계정을 찾을 수 없습니다. 이메일 주소를 다시 확인해주세요.")));
    QVERIFY(!m_repository->lastPasswordReset);
    QCOMPARE(controller->stage(), AuthFlowStage::signedOut);
}

void TestAuthController::verificationWithoutSessionFails()
{
    storePendingState(PendingAuthFlow::signupVerification, QStringLiteral("code@example.com"));
    const auto controller = makeController();
    QVERIFY(!awaitTask(controller->verifyConfirmation({QStringLiteral("1"), QStringLiteral("code@example.com")})));
    QCOMPARE(controller->errorMessage(),
             std::optional<QString>(QStringLiteral("인증 세션을 확인하지 못했습니다. 다시 시도해주세요.")));
    // The stage stays where it was, so the user can enter the code again.
    QCOMPARE(controller->stage(), AuthFlowStage::signupVerification);

    // Outside a verification stage the call does nothing and still succeeds.
    controller->cancelConfirmation();
    // Drops the call recorded by the failed attempt, so an empty list afterwards proves that the
    // second attempt made none.
    m_repository->calls.clear();
    QVERIFY(awaitTask(controller->verifyConfirmation({QStringLiteral("1"), QStringLiteral("code@example.com")})));
    QVERIFY(m_repository->calls.isEmpty());
    QCOMPARE(controller->stage(), AuthFlowStage::signedOut);
}

void TestAuthController::resendFollowsStage_data()
{
    QTest::addColumn<int>("flow");
    QTest::addColumn<QString>("expectedCall");
    QTest::newRow("sign-up code") << int(PendingAuthFlow::signupVerification)
                                  << QStringLiteral("resendSignupCode:code@example.com");
    QTest::newRow("recovery code") << int(PendingAuthFlow::recoveryVerification)
                                   << QStringLiteral("requestPasswordReset:code@example.com");
    // -1 stands for no stored flow. The column is an int rather than the enum so that it can hold
    // this value.
    QTest::newRow("signed out") << -1 << QString();
}

void TestAuthController::resendFollowsStage()
{
    QFETCH(int, flow);
    QFETCH(QString, expectedCall);
    if (flow >= 0)
        storePendingState(PendingAuthFlow(flow), QStringLiteral("code@example.com"));
    const auto controller = makeController();
    // Resending succeeds even when signed out; it then makes no call and sets no notice. In the
    // recovery stage it simply asks for the password reset again.
    QVERIFY(awaitTask(controller->resendConfirmation(QStringLiteral("code@example.com"))));
    QCOMPARE(m_repository->calls, expectedCall.isEmpty() ? QStringList() : QStringList{expectedCall});
    QCOMPARE(controller->notice(), expectedCall.isEmpty()
                                       ? std::nullopt
                                       : std::optional<QString>(QStringLiteral("새 인증번호를 보냈습니다.")));
}

void TestAuthController::cancelConfirmationForgetsPendingState()
{
    storePendingState(PendingAuthFlow::recoveryVerification, QStringLiteral("code@example.com"));
    const auto controller = makeController();
    QSignalSpy changed(controller.get(), &AuthController::changed);
    controller->cancelConfirmation();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(controller->stage(), AuthFlowStage::signedOut);
    QVERIFY(!controller->notice());
    QVERIFY(!controller->pendingVerificationEmail());
    QVERIFY(!awaitTask(SharedPreferencesPendingAuthStateStore(m_preferences).read()));
    // With nothing left to cancel the call must stay silent, so the signal count remains at one.
    controller->cancelConfirmation();
    QCOMPARE(changed.count(), 1);
}

void TestAuthController::updateProfileReplacesSession()
{
    m_repository->session = sessionFor(QStringLiteral("user-1"), QStringLiteral("me@example.com"));
    m_repository->latest = {AppAuthEvent::other, m_repository->session};
    // The fake answers the update with this user. The controller has to take the session's user
    // from the answer, so the nickname below comes from here and not from the call's arguments.
    m_repository->profileAnswer = SignedInUser(QStringLiteral("user-1"), QStringLiteral("me@example.com"),
                                               Json{{"full_name", "김철수"}, {"nickname", "철수 🐻"}});
    const auto controller = makeController();
    QVERIFY(awaitTask(controller->updateProfile({QStringLiteral("김철수"), QStringLiteral("철수 🐻")})));
    QVERIFY(controller->session()->user().metadata().value("nickname", "") == "철수 🐻");
    QCOMPARE(controller->stage(), AuthFlowStage::signedIn);
}

void TestAuthController::deleteAccountForgetsAccount()
{
    m_repository->session = sessionFor(QStringLiteral("user-1"), QStringLiteral("me@example.com"));
    m_repository->latest = {AppAuthEvent::other, m_repository->session};
    const auto controller = makeController();
    QCOMPARE(controller->recentAccountEmail(), std::optional<QString>(QStringLiteral("me@example.com")));
    const AccountSuccessors successors{{QStringLiteral("space-1"), QStringLiteral("user-2")}};
    QVERIFY(awaitTask(controller->deleteAccount(successors)));
    QCOMPARE(m_repository->lastSuccessors, std::optional<AccountSuccessors>(successors));
    QCOMPARE(controller->stage(), AuthFlowStage::signedOut);
    QVERIFY(!controller->session());
    QVERIFY(!controller->recentAccountEmail());
    // The address must be gone from disk as well as from the controller, or the next start would
    // offer a deleted account.
    QVERIFY(!awaitTask(SharedPreferencesRecentAccountStore(m_preferences).readEmail()));
}

void TestAuthController::backendFailureBecomesErrorMessage()
{
    m_repository->session = sessionFor(QStringLiteral("user-1"), QStringLiteral("me@example.com"));
    m_repository->latest = {AppAuthEvent::other, m_repository->session};
    const auto controller = makeController();
    // Makes the next signOut call throw. The operation turns the exception into a false result and
    // shows the failure's own text as the error message.
    m_repository->failNext(QStringLiteral("signOut"),
                           std::make_exception_ptr(AuthFailure(QStringLiteral("network down"))));
    QSignalSpy changed(controller.get(), &AuthController::changed);
    QVERIFY(!awaitTask(controller->signOut()));
    QCOMPARE(controller->errorMessage(), std::optional<QString>(QStringLiteral("network down")));
    QVERIFY(!controller->isBusy());
    QCOMPARE(controller->stage(), AuthFlowStage::signedIn);
    // The failed operation emits two signals in all, and clearFeedback() adds a third.
    QCOMPARE(changed.count(), 2);
    controller->clearFeedback();
    QVERIFY(!controller->errorMessage());
    QCOMPARE(changed.count(), 3);
}

void TestAuthController::preferenceFailuresNeverFailOperations()
{
    // Has to replace the store before makeController(), which hands the pointer on to the
    // controller's stores.
    m_preferences = std::make_shared<test::FailingPreferenceStore>();
    // ignoreMessage() must come before the message it expects, and QTest fails the test if that
    // message never appears. So these lines also check that each failure is logged.
    QTest::ignoreMessage(QtDebugMsg, "Recent account could not be restored: disk unavailable");
    QTest::ignoreMessage(QtDebugMsg, "Pending auth state could not be restored: disk unavailable");
    m_repository->emailAvailable = true;
    const auto controller = makeController();
    QVERIFY(!controller->isRestoringRecentAccount());

    QTest::ignoreMessage(QtDebugMsg, "Recent account could not be saved: disk unavailable");
    QTest::ignoreMessage(QtDebugMsg, "Pending auth state could not be saved: disk unavailable");
    // The sign-up succeeds and the stage moves on although neither the address nor the pending
    // code could be saved. The state in memory does not depend on the disk.
    QVERIFY(awaitTask(
        controller->signUp({QStringLiteral("a@example.com"), QStringLiteral("김"), QString(), QStringLiteral("pw")})));
    QCOMPARE(controller->stage(), AuthFlowStage::signupVerification);

    QTest::ignoreMessage(QtDebugMsg, "Pending auth state could not be cleared: disk unavailable");
    controller->cancelConfirmation();
    QCOMPARE(controller->stage(), AuthFlowStage::signedOut);
}

void TestAuthController::lateResultsAfterDisposeChangeNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("deleted");
    // Each operation runs twice: once with the disposed controller kept, so its state can be
    // checked, and once with it deleted, so the resumed task has no object left to use.
    for (const char* operation : {"signIn", "updatePassword", "updateProfile", "signOut"}) {
        QTest::addRow("%s, disposed", operation) << QString::fromLatin1(operation) << false;
        QTest::addRow("%s, deleted", operation) << QString::fromLatin1(operation) << true;
    }
}

void TestAuthController::lateResultsAfterDisposeChangeNothing()
{
    QFETCH(QString, operation);
    QFETCH(bool, deleted);
    m_repository->session = sessionFor(QStringLiteral("user-1"), QStringLiteral("me@example.com"));
    m_repository->latest = {AppAuthEvent::other, m_repository->session};
    auto controller = makeController();
    // The held call bears the operation's name, except for sign-in, whose first call is the
    // availability query.
    const auto latch = m_repository->hold(
        operation == QLatin1String("signIn") ? QStringLiteral("isEmailAvailableForSignUp") : operation);
    QCoro::Task<bool> pending = operation == QLatin1String("signIn")
                                    ? controller->signIn({QStringLiteral("other@example.com"), QStringLiteral("pw")})
                                : operation == QLatin1String("updatePassword")
                                    ? controller->updatePassword(QStringLiteral("pw"))
                                : operation == QLatin1String("updateProfile")
                                    ? controller->updateProfile({QStringLiteral("새 이름"), std::nullopt})
                                    : controller->signOut();
    QVERIFY(controller->isBusy());
    // Created once the controller is busy, so the signals from starting the operation are not
    // counted.
    QSignalSpy changed(controller.get(), &AuthController::changed);
    controller->dispose();
    if (deleted)
        controller.reset();

    latch->open();
    // The result does not matter, but the task has to run to its end; otherwise the checks below
    // would pass before the late result had arrived.
    awaitTask(std::move(pending));
    QCOMPARE(changed.count(), 0);
    if (!deleted) {
        // Still busy, because the resumed operation leaves a disposed controller untouched, even
        // its busy flag.
        QVERIFY(controller->isBusy());
        QCOMPARE(controller->stage(), AuthFlowStage::signedIn);
        QVERIFY(controller->session()->user().metadata().empty());
        QCOMPARE(controller->recentAccountEmail(), std::optional<QString>(QStringLiteral("me@example.com")));
    }
    QCOMPARE(awaitTask(SharedPreferencesRecentAccountStore(m_preferences).readEmail()),
             std::optional<QString>(QStringLiteral("me@example.com")));
}

QTEST_GUILESS_MAIN(TestAuthController)
#include "tst_auth_controller.moc"
