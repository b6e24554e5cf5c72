/*
 * Drives the auth controller, with the repository and file-based preference stores beneath it,
 * against a test backend. Each test gets a fresh backend and an empty temporary folder, and a Run
 * stands for one start of the program. Building another Run on the same fixture and folder
 * imitates a restart: the new controller shares no memory with the old one, so whatever it knows
 * came from the preference folder or the backend.
 */
#include "account_procedures.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_test_fixture.h"
#include "core/platform/preference_store_file.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/data/shared_preferences_pending_auth_state_store.h"
#include "features/auth/data/shared_preferences_recent_account_store.h"
#include "features/auth/data/supabase_auth_repository.h"

#include <QTemporaryDir>
#include <QTest>

using namespace orsel;
using orsel::test::AccountContract;
using orsel::test::awaitTask;
using orsel::test::BackendTestFixture;

namespace {

const QString kEmail = QStringLiteral("new@example.com");

// One run of the program: its backend client, repository, preference file and controller.
struct Run {
    // Members are initialised in declaration order, so the client and the preferences are ready
    // when the controller is built from them. Both stores share one PreferenceStoreFile.
    Run(const BackendTestFixture& fixture, const QString& preferenceFolder)
        : client(fixture.makeClient()), preferences(std::make_shared<PreferenceStoreFile>(preferenceFolder)),
          controller(
              std::make_unique<AuthController>(std::make_shared<SharedPreferencesPendingAuthStateStore>(preferences),
                                               std::make_shared<SharedPreferencesRecentAccountStore>(preferences),
                                               std::make_shared<SupabaseAuthRepository>(*client)))
    {
    }
    // The destructor body runs before any member is destroyed, so dispose() still finds a live
    // client and preference store.
    ~Run() { controller->dispose(); }

    std::unique_ptr<BackendClient> client;
    std::shared_ptr<PreferenceStore> preferences;
    // Stays the last member: it is built from the two above and must be destroyed before them.
    std::unique_ptr<AuthController> controller;
};

}  // namespace

class TestAuthControllerWithBackend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void pendingSignUpSurvivesRestartAndSignsIn();
    void signInToUnknownAddressSendsNoPassword();
    void deletedAccountIsNotRestored();

private:
    std::unique_ptr<BackendTestFixture> m_fixture;
    std::unique_ptr<AccountContract> m_contract;
    std::unique_ptr<QTemporaryDir> m_preferences;
};

void TestAuthControllerWithBackend::init()
{
    m_fixture = std::make_unique<BackendTestFixture>();
    // Built on the fixture's backend, so the fixture comes first here and goes last in cleanup().
    m_contract = std::make_unique<AccountContract>(m_fixture->backend);
    m_preferences = std::make_unique<QTemporaryDir>();
}

void TestAuthControllerWithBackend::cleanup()
{
    m_preferences.reset();
    m_contract.reset();
    m_fixture.reset();
}

void TestAuthControllerWithBackend::pendingSignUpSurvivesRestartAndSignsIn()
{
    {
        // The inner scope ends the first Run before the second one opens the same folder.
        Run first(*m_fixture, m_preferences->path());
        QVERIFY(awaitTask(first.controller->signUp(
            {kEmail, QStringLiteral("김새봄"), QStringLiteral("봄"), QStringLiteral("password-1")})));
        QCOMPARE(first.controller->stage(), AuthFlowStage::signupVerification);
    }
    Run second(*m_fixture, m_preferences->path());
    // Nothing is awaited after construction, so the restored stage must already be set when the
    // constructor returns.
    QCOMPARE(second.controller->stage(), AuthFlowStage::signupVerification);
    QCOMPARE(second.controller->pendingVerificationEmail(), std::optional<QString>(kEmail));
    QCOMPARE(second.controller->notice(), std::optional<QString>(QStringLiteral("메일로 보낸 인증번호를 입력하세요.")));

    // The test requests no new code after the restart; the one from the first run's sign-up must
    // still work.
    const auto code = m_fixture->backend.lastCode(kEmail, QStringLiteral("signup"));
    QVERIFY(code);
    QVERIFY(awaitTask(second.controller->verifyConfirmation({*code, kEmail})));
    QCOMPARE(second.controller->stage(), AuthFlowStage::signedIn);
    QCOMPARE(second.controller->session()->user().email(), std::optional<QString>(kEmail));

    QVERIFY(awaitTask(second.controller->signOut()));
    QTRY_COMPARE(second.controller->stage(), AuthFlowStage::signedOut);
    Run third(*m_fixture, m_preferences->path());
    QCOMPARE(third.controller->stage(), AuthFlowStage::signedOut);
    // Signing out keeps the recent address on disk, unlike deleting the account, which clears it.
    QCOMPARE(third.controller->recentAccountEmail(), std::optional<QString>(kEmail));
}

void TestAuthControllerWithBackend::signInToUnknownAddressSendsNoPassword()
{
    Run run(*m_fixture, m_preferences->path());
    // A refused sign-in yields false, and the reason is read from errorMessage().
    QVERIFY(!awaitTask(run.controller->signIn({QStringLiteral("nobody@example.com"), QStringLiteral("password-1")})));
    QCOMPARE(
        run.controller->errorMessage(),
        std::optional<QString>(QStringLiteral("가입된 계정이 없습니다. 이메일 주소를 확인하거나 회원가입해주세요.")));
    QVERIFY(m_fixture->backend.requests(QStringLiteral("/auth/v1/token")).isEmpty());
    // Looks through every recorded request, so a password sent to some path other than the token
    // one would fail the test too.
    for (const auto& request : m_fixture->backend.requests())
        QVERIFY(!request.body.contains("password-1"));
}

void TestAuthControllerWithBackend::deletedAccountIsNotRestored()
{
    m_fixture->backend.createUser(kEmail, QStringLiteral("password-1"));
    {
        Run run(*m_fixture, m_preferences->path());
        QVERIFY(awaitTask(run.controller->signIn({kEmail, QStringLiteral("password-1")})));
        QTRY_COMPARE(run.controller->stage(), AuthFlowStage::signedIn);
        // The account deletion must succeed and leave the controller signed out even though the
        // backend refuses the logout request.
        m_fixture->backend.failNext(QStringLiteral("/auth/v1/logout"), 1, 503, Json{{"msg", "unavailable"}});
        QVERIFY(awaitTask(run.controller->deleteAccount({})));
        QCOMPARE(run.controller->stage(), AuthFlowStage::signedOut);
        QVERIFY(!run.controller->recentAccountEmail());
    }
    Run restarted(*m_fixture, m_preferences->path());
    // Runs the event loop for 50 ms so that a session restored late would show up before the
    // checks.
    QTest::qWait(50);
    QCOMPARE(restarted.controller->stage(), AuthFlowStage::signedOut);
    QVERIFY(!restarted.controller->session());
    QVERIFY(!restarted.controller->recentAccountEmail());
}

QTEST_GUILESS_MAIN(TestAuthControllerWithBackend)
#include "tst_auth_controller_with_backend.moc"
