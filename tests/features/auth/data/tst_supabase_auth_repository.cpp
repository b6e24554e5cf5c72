/*
 * Exercises the auth repository through a backend client talking to a test backend, and checks
 * both sides: what the repository returns or throws, and what the backend stored or was sent.
 * Tests prepare the backend by creating users, replacing a procedure or making a request fail,
 * then await repository calls. The client holds the session between calls, so sign-in, profile
 * update, sign-out and deletion build on each other within a test. Refusals by the server must
 * arrive as AuthFailure with the server's message, while a reply of the wrong shape is a protocol
 * error.
 */
#include "account_backend.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_errors.h"
#include "core/backend/backend_test_fixture.h"
#include "features/auth/data/supabase_auth_repository.h"
#include "features/auth/domain/auth_failure.h"

#include <QTest>

using namespace orsel;
using orsel::test::AccountContract;
using orsel::test::awaitFailure;
using orsel::test::awaitTask;

namespace {

const QString kEmail = QStringLiteral("member@example.com");
const QString kPassword = QStringLiteral("secret-password");
// The milliseconds are not zero, so a timestamp that dropped them would be noticed.
const DateTime kNow = DateTime::utc(2026, 8, 9, 1, 2, 3, 456);

// Returns the fixed moment in local time, so the repository has to convert it to UTC itself. On a
// machine nine hours ahead the clock reads 10:02:03.456, and the metadata must still say
// 01:02:03.456Z.
Clock fixedClock()
{
    return [] { return kNow.toLocal(); };
}

}  // namespace

class TestSupabaseAuthRepository : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void signUpSendsMetadata_data();
    void signUpSendsMetadata();
    void signUpWithoutConfirmationHasSession();
    void emailAvailability();
    void malformedAvailabilityIsNotAnAuthFailure();
    void refusalsBecomeAuthFailures();
    void codesAndRecovery();
    void authChangesAreMapped();
    void profileUpdateWithBlankNicknameRemovesIt();
    void accountDeletionIgnoresSignOutFailure();
    void failedAccountDeletionKeepsSession();

private:
    void signIn(Json metadata = Json::object());

    std::unique_ptr<test::AccountBackend> m_backend;
    std::unique_ptr<SupabaseAuthRepository> m_repository;
};

void TestSupabaseAuthRepository::init()
{
    m_backend = std::make_unique<test::AccountBackend>();
    // The repository is built from the backend's client, so it is created second and released
    // first in cleanup().
    m_repository = std::make_unique<SupabaseAuthRepository>(*m_backend->client, fixedClock());
}

void TestSupabaseAuthRepository::cleanup()
{
    m_repository.reset();
    m_backend.reset();
}

// Creates the member on the backend and signs in through the repository, leaving a current
// session. Metadata given here is what the account holds before the test changes anything.
void TestSupabaseAuthRepository::signIn(Json metadata)
{
    m_backend->fixture.backend.createUser(kEmail, kPassword, std::move(metadata));
    awaitTask(m_repository->signIn({kEmail, kPassword}));
    QVERIFY(m_repository->currentSession());
}

void TestSupabaseAuthRepository::signUpSendsMetadata_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("nickname");
    // No value means the nickname key must be missing from the metadata altogether.
    QTest::addColumn<std::optional<QString>>("storedNickname");
    QTest::addColumn<QString>("displayName");
    using Text = std::optional<QString>;
    // Outer blanks are cut from the nickname, and the trimmed form also becomes the display name.
    QTest::newRow("korean nickname") << QStringLiteral("김철수") << QStringLiteral(" 철수 ")
                                     << Text(QStringLiteral("철수")) << QStringLiteral("철수");
    QTest::newRow("emoji nickname") << QStringLiteral("Kim") << QStringLiteral("🐻") << Text(QStringLiteral("🐻"))
                                    << QStringLiteral("🐻");
    // With a blank nickname the display name falls back to the full name. Sign-up passes the full
    // name on as typed, blanks included, whereas updateProfile() trims it.
    QTest::newRow("blank nickname") << QStringLiteral(" 김철수 ") << QStringLiteral("   ") << Text()
                                    << QStringLiteral(" 김철수 ");
    QTest::newRow("empty nickname") << QStringLiteral("김철수") << QString() << Text() << QStringLiteral("김철수");
}

void TestSupabaseAuthRepository::signUpSendsMetadata()
{
    QFETCH(QString, fullName);
    QFETCH(QString, nickname);
    QFETCH(std::optional<QString>, storedNickname);
    QFETCH(QString, displayName);
    const AccountSignUpResult result =
        awaitTask(m_repository->signUp({{kEmail, fullName, nickname, kPassword}, QStringLiteral("2026-08-09")}));
    QVERIFY(result.needsConfirmation);

    // Read from the backend's user record, so the checks cover what was really sent and saved.
    const Json metadata = m_backend->fixture.backend.userByEmail(kEmail)->metadata;
    QCOMPARE(jsonString(metadata, "full_name"), std::optional<QString>(fullName));
    QCOMPARE(jsonString(metadata, "nickname"), storedNickname);
    // Checks the key itself: a nickname stored as null would fail here.
    QCOMPARE(metadata.contains("nickname"), storedNickname.has_value());
    QCOMPARE(jsonString(metadata, "display_name"), std::optional<QString>(displayName));
    QCOMPARE(jsonString(metadata, "terms_version"), std::optional<QString>(QStringLiteral("2026-08-09")));
    QCOMPARE(jsonString(metadata, "terms_accepted_at"),
             std::optional<QString>(QStringLiteral("2026-08-09T01:02:03.456Z")));
}

void TestSupabaseAuthRepository::signUpWithoutConfirmationHasSession()
{
    // Without the confirmation step the sign-up reply already brings a session, so no code has to
    // be entered.
    m_backend->fixture.backend.setEmailConfirmationRequired(false);
    const AccountSignUpResult result = awaitTask(
        m_repository->signUp({{kEmail, QStringLiteral("김"), QString(), kPassword}, QStringLiteral("2026-08-09")}));
    QVERIFY(!result.needsConfirmation);
    QVERIFY(m_repository->currentSession());
}

void TestSupabaseAuthRepository::emailAvailability()
{
    m_backend->fixture.backend.createUser(kEmail, kPassword);
    QVERIFY(!awaitTask(m_repository->isEmailAvailableForSignUp(kEmail)));
    QVERIFY(awaitTask(m_repository->isEmailAvailableForSignUp(QStringLiteral("새사람@example.com"))));
    const auto requests =
        m_backend->fixture.backend.requests(QStringLiteral("/rest/v1/rpc/check_signup_email_available"));
    // The address asked about first is kEmail, so the first recorded request must carry it as
    // p_email.
    QCOMPARE(parseJson(requests.first().body)->value("p_email", ""), kEmail.toStdString());
}

void TestSupabaseAuthRepository::malformedAvailabilityIsNotAnAuthFailure()
{
    // Replaces the procedure with one that answers with text where the repository needs true or
    // false.
    m_backend->fixture.backend.registerProcedure(
        QStringLiteral("check_signup_email_available"),
        [](test::TestBackend&, const test::ProcedureCall&) -> Json { return "yes"; });
    // The server refused nothing here, it only gave an unusable answer. That must stay distinct
    // from AuthFailure, whose message comes from a refusal.
    awaitFailure<BackendProtocolError>(m_repository->isEmailAvailableForSignUp(kEmail));
}

// Covers two sources of refusal, the sign-in endpoint and a database procedure. For both, the
// server's own text must come through unchanged as the failure message.
void TestSupabaseAuthRepository::refusalsBecomeAuthFailures()
{
    m_backend->fixture.backend.createUser(kEmail, kPassword);
    QCOMPARE(awaitFailure<AuthFailure>(m_repository->signIn({kEmail, QStringLiteral("wrong")})).message(),
             QStringLiteral("Invalid login credentials"));
    m_backend->fixture.backend.failNext(QStringLiteral("/rest/v1/rpc/check_signup_email_available"), 1, 400,
                                        Json{{"code", "P0001"}, {"message", "rate limit exceeded"}});
    QCOMPARE(awaitFailure<AuthFailure>(m_repository->isEmailAvailableForSignUp(kEmail)).message(),
             QStringLiteral("rate limit exceeded"));
}

// Walks through one account's life in order: sign up, confirm by code, sign out, recover by code,
// set a new password and sign in with it. Each step needs the state left by the one before.
void TestSupabaseAuthRepository::codesAndRecovery()
{
    awaitTask(
        m_repository->signUp({{kEmail, QStringLiteral("김"), QString(), kPassword}, QStringLiteral("2026-08-09")}));
    awaitTask(m_repository->resendSignupCode(kEmail));
    // Fetched after the resend, so this is the latest code mailed for the sign-up.
    const auto code = m_backend->fixture.backend.lastCode(kEmail, QStringLiteral("signup"));
    QVERIFY(code);
    // Only the presence of a message is required, not its wording.
    QCOMPARE(awaitFailure<AuthFailure>(m_repository->verifySignupCode({QStringLiteral("000000"), kEmail}))
                 .message()
                 .isEmpty(),
             false);
    // The failed attempt just before must not use up the valid code.
    awaitTask(m_repository->verifySignupCode({*code, kEmail}));
    QVERIFY(m_repository->currentSession());
    // Signing out first ensures that the session used for the password change comes from the
    // recovery code and not from the sign-up.
    awaitTask(m_repository->signOut());
    QVERIFY(!m_repository->currentSession());

    awaitTask(m_repository->requestPasswordReset({kEmail, QStringLiteral("com.orselbim.orsel_bim://login-callback/")}));
    // The redirect address must reach the mail request exactly as it was passed in.
    QCOMPARE(m_backend->fixture.backend.mails().last().redirectTo,
             QStringLiteral("com.orselbim.orsel_bim://login-callback/"));
    const auto recovery = m_backend->fixture.backend.lastCode(kEmail, QStringLiteral("recovery"));
    QVERIFY(recovery);
    awaitTask(m_repository->verifyRecoveryCode({*recovery, kEmail}));
    // Takes no address, so it acts on the account whose session the recovery code has just opened;
    // the order of these two calls matters.
    awaitTask(m_repository->updatePassword(QStringLiteral("another-password")));
    awaitTask(m_repository->signOut());
    // Signing in with the new password shows that the change reached the backend and not just the
    // local session.
    awaitTask(m_repository->signIn({kEmail, QStringLiteral("another-password")}));
}

void TestSupabaseAuthRepository::authChangesAreMapped()
{
    QList<AppAuthChange> changes;
    // The callback fills the list by reference. The subscription is declared after the list, so it
    // is destroyed first and cannot outlive it.
    auto subscription = m_repository->listenAuthChanges([&](const AppAuthChange& change) { changes << change; });
    // The listener is called once during subscription with the present state: event "other" and no
    // session.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().event, AppAuthEvent::other);
    QVERIFY(!changes.first().session);

    signIn(Json{{"nickname", "철수"}});
    // Waits for at least one more change, not an exact number, and then judges only the latest.
    QTRY_VERIFY(changes.size() >= 2);
    QCOMPARE(changes.last().event, AppAuthEvent::signedIn);
    QCOMPARE(changes.last().session->user().email(), std::optional<QString>(kEmail));
    QVERIFY(changes.last().session->user().metadata().value("nickname", "") == "철수");

    awaitTask(m_repository->signOut());
    QTRY_COMPARE(changes.last().event, AppAuthEvent::signedOut);
    const qsizetype seen = changes.size();
    // Dropping the subscription must end delivery. The sign-in that follows would otherwise add to
    // the list, and the short wait gives a late change time to arrive.
    subscription.reset();
    awaitTask(m_repository->signIn({kEmail, kPassword}));
    QTest::qWait(20);
    QCOMPARE(changes.size(), seen);
}

void TestSupabaseAuthRepository::profileUpdateWithBlankNicknameRemovesIt()
{
    // The old nickname is also the display name, so removing the nickname must change the display
    // name as well.
    signIn(Json{{"full_name", "김철수"},
                {"nickname", "옛 별명"},
                {"display_name", "옛 별명"},
                {"terms_version", "2026-08-09"}});
    const SignedInUser user =
        awaitTask(m_repository->updateProfile({QStringLiteral("  김철수  "), QStringLiteral("   ")}));

    const Json stored = m_backend->fixture.backend.userByEmail(kEmail)->metadata;
    QVERIFY(!jsonString(stored, "nickname"));
    QCOMPARE(jsonString(stored, "full_name"), std::optional<QString>(QStringLiteral("김철수")));
    // "  김철수  " is trimmed to "김철수", and with no nickname left that becomes the display name.
    QCOMPARE(jsonString(stored, "display_name"), std::optional<QString>(QStringLiteral("김철수")));
    // Not part of the profile form, so the update must leave it untouched.
    QCOMPARE(jsonString(stored, "terms_version"), std::optional<QString>(QStringLiteral("2026-08-09")));
    QVERIFY(!jsonString(user.metadata(), "nickname"));
    const auto body = parseJson(m_backend->fixture.backend.requests(QStringLiteral("/auth/v1/user")).last().body);
    // The nickname has to be sent as an explicit null. The auth server merges the sent data into
    // the stored metadata, so a key that was merely left out would keep its old value.
    QVERIFY(body && body->contains("data") && (*body)["data"].contains("nickname") &&
            (*body)["data"]["nickname"].is_null());

    // A reply with status 200 but without a usable user still counts as a failed save, reported
    // with the repository's own message because the server sent none.
    m_backend->fixture.backend.failNext(QStringLiteral("/auth/v1/user"), 1, 200, Json{{"aud", "authenticated"}});
    QCOMPARE(awaitFailure<AuthFailure>(m_repository->updateProfile({QStringLiteral("김철수"), std::nullopt})).message(),
             QStringLiteral("프로필을 저장하지 못했습니다."));

    const SignedInUser named =
        awaitTask(m_repository->updateProfile({QStringLiteral("김철수"), QStringLiteral(" 새 별명 😀 ")}));
    // Only the outer blanks are cut; the ones inside the nickname stay.
    QCOMPARE(jsonString(named.metadata(), "nickname"), std::optional<QString>(QStringLiteral("새 별명 😀")));
    QCOMPARE(jsonString(named.metadata(), "display_name"), std::optional<QString>(QStringLiteral("새 별명 😀")));
}

void TestSupabaseAuthRepository::accountDeletionIgnoresSignOutFailure()
{
    signIn();
    // A user without metadata still carries an (empty) map.
    QVERIFY(m_repository->currentSession()->user().metadata().is_object());
    QVERIFY(m_repository->currentSession()->user().metadata().empty());
    // Taken before the deletion, since afterwards there is no session to read the id from.
    const QString userId = m_repository->currentSession()->user().id();
    m_backend->fixture.backend.failNext(QStringLiteral("/auth/v1/logout"), 1, 500, Json{{"msg", "logout unavailable"}});
    awaitTask(m_repository->deleteAccount({{QStringLiteral("space-1"), QStringLiteral("user-2")}}));

    // The pair passed to deleteAccount() arrives as a JSON object from space to successor:
    // "space-1" maps to "user-2".
    QCOMPARE(test::sortedJsonText(m_backend->contract.deletedAccounts().value(userId)),
             test::sortedJsonText(Json{{"space-1", "user-2"}}));
    // The local session must go even though the logout request was answered with an error, because
    // the account behind it no longer exists.
    QVERIFY(!m_repository->currentSession());
    // The next start must not restore the deleted account.
    const auto restarted = m_backend->fixture.makeClient();
    // Gives the new client 50 ms of event loop, so a session restored late would be seen by the
    // check below.
    QTest::qWait(50);
    QVERIFY(!restarted->auth().currentSession());
}

// Counterpart of the test above: when the deletion itself is refused, the user must stay signed in
// and can try again.
void TestSupabaseAuthRepository::failedAccountDeletionKeepsSession()
{
    signIn();
    m_backend->fixture.backend.failNext(QStringLiteral("/rest/v1/rpc/delete_my_account"), 1, 400,
                                        Json{{"code", "P0001"}, {"message", "successor required"}});
    QCOMPARE(awaitFailure<AuthFailure>(m_repository->deleteAccount({})).message(),
             QStringLiteral("successor required"));
    QVERIFY(m_repository->currentSession());
    // No logout request may have been sent, which fixes the order: the account is deleted first,
    // and signing out follows only on success.
    QVERIFY(m_backend->fixture.backend.requests(QStringLiteral("/auth/v1/logout")).isEmpty());
}

QTEST_GUILESS_MAIN(TestSupabaseAuthRepository)
#include "tst_supabase_auth_repository.moc"
