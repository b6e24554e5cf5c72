/*
 * Drives BackendAuth through clients of the fixture's test backend: sign-in, sign-up, mailed
 * codes, token refresh, sign-out and the login kept across a restart. Each test makes a fixture of
 * its own, so nothing carries over between tests or data rows. They look at the client's session,
 * at the events a ChangeRecorder has gathered and at the backend's request log. The secret store
 * is written and emptied after the call that caused it, which is why several tests poll its keys.
 */
#include "backend_test_fixture.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_errors.h"
#include "core/async/start_without_waiting.h"
#include "fake_timer_factory.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

const QString kEmail = QStringLiteral("member@example.com");
const QString kPassword = QStringLiteral("secret-password");
const QString kRedirect = QStringLiteral("com.orselbim.orsel_bim://login-callback/");

// Answers with the user the backend found for the call, or null when it found none, so a test can
// see whether a request carried a login.
Json echoProcedure(TestBackend&, const ProcedureCall& call)
{
    return Json{{"user", call.userId ? Json(call.userId->toStdString()) : Json(nullptr)}, {"params", call.params}};
}

// userId is empty when the change came without a session, as after a sign-out.
struct Recorded {
    AuthEvent event;
    std::optional<QString> userId;
};

// Records every change a listener is told, in order.
class ChangeRecorder {
public:
    // The callback holds this, so a recorder must stay where it was built. The first entry arrives
    // during construction: InitialSession on a fresh client, the latest event on one already in
    // use.
    explicit ChangeRecorder(BackendAuth& auth)
        : m_subscription(auth.subscribe([this](const AuthChange& change) {
              changes.push_back({change.event, change.session ? std::optional(change.session->user.id) : std::nullopt});
          }))
    {
    }

    [[nodiscard]] std::vector<AuthEvent> events() const
    {
        std::vector<AuthEvent> list;
        for (const Recorded& change : changes)
            list.push_back(change.event);
        return list;
    }

    // Must stay declared before m_subscription: the subscription calls back while it is being made
    // and writes here, and it has to be gone before the vector is destroyed.
    std::vector<Recorded> changes;

private:
    std::unique_ptr<AuthChangeSubscription> m_subscription;
};

// Gives the whole header value, scheme included; a caller that wants only the token cuts off the
// first seven characters.
QString bearerOf(const LoggedRequest& request)
{
    return QString::fromUtf8(request.headers.value("authorization"));
}

}  // namespace

class TestBackendAuth : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signInSendsCredentialsAndKeepsUser();
    void wrongPasswordIsAuthErrorWithoutPassword();
    void newListenerGetsLatestStateThenOrderedChanges();
    void listenerChangingSessionKeepsOrder();
    void signUpNeedingCodeThenVerify();
    void signUpWithoutConfirmationSignsIn();
    void wrongCodeIsRefused();
    void resendMailsNewCode();
    void recoveryMailThenPasswordUpdate();
    void metadataUpdateReplacesWholeMap_data();
    void metadataUpdateReplacesWholeMap();
    void refreshesBeforeExpiry();
    void expiredAnswerRefreshesOnceAndRetriesOnce_data();
    void expiredAnswerRefreshesOnceAndRetriesOnce();
    void concurrentExpiredRequestsShareOneRefresh();
    void refusedRefreshSignsOut();
    void signOutClearsEvenWhenRequestFails_data();
    void signOutClearsEvenWhenRequestFails();
    void persistedLoginSurvivesRestart_data();
    void persistedLoginSurvivesRestart();
    void lostSecretSignsOutAfterRestart();
    void withoutSecretStoreLoginIsNotKept();
    void stuckSecretStoreDoesNotHoldRequests();
};

void TestBackendAuth::signInSendsCredentialsAndKeepsUser()
{
    BackendTestFixture fixture;
    const QString id = fixture.backend.createUser(kEmail, kPassword, Json{{"full_name", "홍길동"}, {"emoji", "😀"}});
    auto client = fixture.makeClient();
    QVERIFY(!client->auth().currentSession());

    const AuthSession session =
        awaitTask(client->auth().signInWithPassword(QStringLiteral(" Member@Example.com "), kPassword));
    QCOMPARE(session.user.id, id);
    const auto current = client->auth().currentSession();
    QVERIFY(current);
    QCOMPARE(current->user.email, std::optional(kEmail));
    QCOMPARE(current->user.metadata.value("full_name", ""), std::string("홍길동"));

    const auto requests = fixture.backend.requests(QStringLiteral("/auth/v1/token"));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].rawQuery, QByteArray("grant_type=password"));
    QCOMPARE(requests[0].headers.value("apikey"), fixture.backend.publishableKey().toUtf8());
    // No login exists yet, so the request carries the publishable key and no authorization header.
    QVERIFY(!requests[0].headers.contains("authorization"));
}

void TestBackendAuth::wrongPasswordIsAuthErrorWithoutPassword()
{
    BackendTestFixture fixture;
    fixture.backend.createUser(kEmail, kPassword);
    auto client = fixture.makeClient();
    // An unusual text, so that finding it in the error could not be chance; errors end up in logs
    // and must not carry what the user typed.
    const QString wrong = QStringLiteral("wrong-비밀-😀");
    const auto error = awaitFailure<AuthApiError>(client->auth().signInWithPassword(kEmail, wrong));
    QCOMPARE(error.message(), QStringLiteral("Invalid login credentials"));
    QCOMPARE(error.status(), 400);
    QCOMPARE(error.code(), QStringLiteral("invalid_credentials"));
    QVERIFY(!error.toText().contains(wrong));
    QVERIFY(!client->auth().currentSession());
}

void TestBackendAuth::newListenerGetsLatestStateThenOrderedChanges()
{
    BackendTestFixture fixture;
    auto client = fixture.makeClient();
    ChangeRecorder early(client->auth());
    QCOMPARE(early.events(), std::vector<AuthEvent>{AuthEvent::InitialSession});
    QVERIFY(!early.changes[0].userId);

    const QString id = fixture.signIn(*client);
    awaitTask(client->auth().updateMetadata(Json{{"nickname", "하나"}}));
    // Joins after the sign-in and the update, and hears only the later of the two, together with
    // the user it belongs to.
    ChangeRecorder late(client->auth());
    QCOMPARE(late.events(), std::vector<AuthEvent>{AuthEvent::UserUpdated});
    QCOMPARE(late.changes[0].userId, std::optional(id));

    awaitTask(client->auth().signOut());
    QCOMPARE(early.events(), (std::vector<AuthEvent>{AuthEvent::InitialSession, AuthEvent::SignedIn,
                                                     AuthEvent::UserUpdated, AuthEvent::SignedOut}));
    QCOMPARE(late.events(), (std::vector<AuthEvent>{AuthEvent::UserUpdated, AuthEvent::SignedOut}));
    QVERIFY(!late.changes.back().userId);
}

void TestBackendAuth::listenerChangingSessionKeepsOrder()
{
    BackendTestFixture fixture;
    auto client = fixture.makeClient();
    // The first listener signs out as soon as it hears of the sign-in; the second must still
    // hear the sign-in before the sign-out.
    auto first = client->auth().subscribe([&client](const AuthChange& change) {
        // The callback cannot suspend, so the sign-out is started and left to run. It begins while
        // SignedIn is still being told; a change told straight from here could overtake the
        // SignedIn meant for the second listener.
        if (change.event == AuthEvent::SignedIn)
            startWithoutWaiting(client->auth().signOut(), QString());
    });
    ChangeRecorder second(client->auth());
    fixture.signIn(*client);
    // Nobody awaited that sign-out, so its end is polled for.
    QTRY_COMPARE(second.events(),
                 (std::vector<AuthEvent>{AuthEvent::InitialSession, AuthEvent::SignedIn, AuthEvent::SignedOut}));
    QVERIFY(!client->auth().currentSession());
}

void TestBackendAuth::signUpNeedingCodeThenVerify()
{
    BackendTestFixture fixture;
    auto client = fixture.makeClient();
    const Json metadata{{"full_name", "홍길동"}, {"display_name", "길동 😀"}, {"terms_version", "2026-08-09"}};
    const SignUpResult result = awaitTask(client->auth().signUp(kEmail, kPassword, metadata));
    // As long as the email is unconfirmed, sign-up gives a user but no session, and the client
    // stays signed out until the code is verified.
    QVERIFY(!result.session);
    QVERIFY(result.user);
    QVERIFY(!client->auth().currentSession());
    QCOMPARE(sortedJsonText(fixture.backend.userByEmail(kEmail)->metadata), sortedJsonText(metadata));

    const auto code = fixture.backend.lastCode(kEmail, QStringLiteral("signup"));
    QVERIFY(code);
    // Made after the sign-up: its first entry is the state at that moment, so SignedIn at the back
    // can only come from verifyOtp.
    ChangeRecorder recorder(client->auth());
    const AuthSession session = awaitTask(client->auth().verifyOtp(kEmail, *code, OtpKind::Signup));
    QCOMPARE(session.user.id, result.user->id);
    QCOMPARE(recorder.events().back(), AuthEvent::SignedIn);
    QCOMPARE(sortedJsonText(client->auth().currentSession()->user.metadata), sortedJsonText(metadata));
    const auto verify = fixture.backend.requests(QStringLiteral("/auth/v1/verify"));
    QCOMPARE(parseJson(verify[0].body)->value("type", ""), std::string("signup"));
}

void TestBackendAuth::signUpWithoutConfirmationSignsIn()
{
    BackendTestFixture fixture;
    fixture.backend.setEmailConfirmationRequired(false);
    auto client = fixture.makeClient();
    const SignUpResult result = awaitTask(client->auth().signUp(kEmail, kPassword, Json::object()));
    // Without confirmation the same call also signs in, and its result and the client must name
    // the same user.
    QVERIFY(result.session);
    QCOMPARE(client->auth().currentSession()->user.id, result.session->user.id);
}

void TestBackendAuth::wrongCodeIsRefused()
{
    BackendTestFixture fixture;
    auto client = fixture.makeClient();
    // The sign-up makes the account known, so the refusal below is about the code and not about
    // the email.
    awaitTask(client->auth().signUp(kEmail, kPassword, Json::object()));
    const auto error =
        awaitFailure<AuthApiError>(client->auth().verifyOtp(kEmail, QStringLiteral("000000"), OtpKind::Signup));
    QCOMPARE(error.message(), QStringLiteral("Token has expired or is invalid"));
    QCOMPARE(error.status(), 403);
    // A refused code must not be mistaken for an expired login.
    QVERIFY(fixture.backend.requests(QStringLiteral("/auth/v1/token")).isEmpty());
    QVERIFY(!client->auth().currentSession());
}

void TestBackendAuth::resendMailsNewCode()
{
    BackendTestFixture fixture;
    auto client = fixture.makeClient();
    awaitTask(client->auth().signUp(kEmail, kPassword, Json::object()));
    awaitTask(client->auth().resendSignupCode(kEmail));
    // One mail from the sign-up and one from the resend.
    QCOMPARE(fixture.backend.mails().size(), 2);
    const auto body = parseJson(fixture.backend.requests(QStringLiteral("/auth/v1/resend"))[0].body);
    QCOMPARE(body->value("type", ""), std::string("signup"));
    const auto code = fixture.backend.lastCode(kEmail, QStringLiteral("signup"));
    awaitTask(client->auth().verifyOtp(kEmail, *code, OtpKind::Signup));
    QVERIFY(client->auth().currentSession());
}

void TestBackendAuth::recoveryMailThenPasswordUpdate()
{
    BackendTestFixture fixture;
    fixture.backend.createUser(kEmail, kPassword);
    auto client = fixture.makeClient();
    awaitTask(client->auth().sendRecoveryMail(kEmail, kRedirect));
    QCOMPARE(fixture.backend.mails().size(), 1);
    QCOMPARE(fixture.backend.mails()[0].redirectTo, kRedirect);
    QCOMPARE(fixture.backend.mails()[0].kind, QStringLiteral("recovery"));

    ChangeRecorder recorder(client->auth());
    // A recovery code opens a session too, but listeners hear PasswordRecovery instead of SignedIn
    // and can tell the two apart. updatePassword then works on that session.
    awaitTask(client->auth().verifyOtp(kEmail, fixture.backend.mails()[0].code, OtpKind::Recovery));
    QCOMPARE(recorder.events().back(), AuthEvent::PasswordRecovery);
    awaitTask(client->auth().updatePassword(QStringLiteral("새-비밀번호-123")));
    QCOMPARE(fixture.backend.userByEmail(kEmail)->password, QStringLiteral("새-비밀번호-123"));
}

void TestBackendAuth::metadataUpdateReplacesWholeMap_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // nickname is missing from the new map: a merge would keep it, a replacement drops it.
    QTest::newRow("key removed") << R"({"full_name":"홍길동","nickname":"길동","terms_version":"2026-08-09"})"
                                 << R"({"full_name":"홍길동","display_name":"홍길동","terms_version":"2026-08-09"})";
    QTest::newRow("emoji value") << R"({"nickname":"a"})"
                                 << R"({"nickname":"😀 하나"})";
    // An empty object has to clear the map and must not be taken for "nothing to change".
    QTest::newRow("emptied") << R"({"nickname":"a","full_name":"b"})"
                             << R"({})";
}

void TestBackendAuth::metadataUpdateReplacesWholeMap()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    BackendTestFixture fixture;
    fixture.backend.createUser(kEmail, kPassword, *parseJson(before));
    auto client = fixture.makeClient();
    awaitTask(client->auth().signInWithPassword(kEmail, kPassword));
    const AuthUser user = awaitTask(client->auth().updateMetadata(*parseJson(after)));
    const QString expected = sortedJsonText(*parseJson(after));
    // The new map must arrive in three places: the answer, the client's session and the account at
    // the backend.
    QCOMPARE(sortedJsonText(user.metadata), expected);
    QCOMPARE(sortedJsonText(client->auth().currentUser()->metadata), expected);
    QCOMPARE(sortedJsonText(fixture.backend.userByEmail(kEmail)->metadata), expected);
}

void TestBackendAuth::refreshesBeforeExpiry()
{
    BackendTestFixture fixture;
    fixture.backend.setAccessTokenLifetime(std::chrono::seconds(2));
    fixture.backend.registerProcedure(QStringLiteral("echo"), echoProcedure);
    FakeTimerFactory timers;
    BackendClientOptions options = fixture.options();
    // Timers and clock come from the same fake factory, so advance() moves both. With a real clock
    // the timer would fire while the token's age had hardly changed.
    options.timers = &timers;
    options.clock = timers.clock();
    auto client = fixture.makeClient(options);
    ChangeRecorder recorder(client->auth());
    const QString id = fixture.signIn(*client);
    const QString firstToken = fixture.secrets->secret(fixture.secrets->keys().value(0)).value_or(QString());

    // A two-second token is refreshed half-way, since the margin is longer than the token.
    QCOMPARE(timers.pendingOneShotDelays(), std::vector{std::chrono::milliseconds(1000)});
    // 999 ms fire nothing and one more fires the timer, which pins the delay from both sides.
    QCOMPARE(timers.advance(std::chrono::milliseconds(999)), 0);
    QCOMPARE(timers.advance(std::chrono::milliseconds(1)), 1);
    // The timer only starts the refresh; the answer still travels over the loopback connection, so
    // the event is polled for.
    QTRY_COMPARE(recorder.events().back(), AuthEvent::TokenRefreshed);
    // Entry 0 is the sign-in, entry 1 the refresh.
    QCOMPARE(fixture.backend.requests(QStringLiteral("/auth/v1/token"))[1].rawQuery,
             QByteArray("grant_type=refresh_token"));
    const Json answer = awaitTask(client->rpc(QStringLiteral("echo")));
    QCOMPARE(answer.value("user", ""), id.toStdString());
    const auto calls = fixture.backend.requests(QStringLiteral("/rest/v1/rpc/echo"));
    QCOMPARE(calls.size(), 1);
    // mid(7) cuts off "Bearer ". The token left over must not occur in the login stored before the
    // refresh, so the call went out with the new one.
    QVERIFY(!firstToken.contains(bearerOf(calls[0]).mid(7)));
    // The stored login follows the rotation.
    QTRY_VERIFY(fixture.secrets->secret(fixture.secrets->keys().value(0)) != firstToken);
}

void TestBackendAuth::expiredAnswerRefreshesOnceAndRetriesOnce_data()
{
    QTest::addColumn<int>("expiredAnswers");
    QTest::addColumn<bool>("succeeds");
    // One expired answer is mended by the refresh and the retry. With two, the retry meets the
    // second one and the error reaches the caller.
    QTest::newRow("expired once") << 1 << true;
    QTest::newRow("expired twice") << 2 << false;
}

void TestBackendAuth::expiredAnswerRefreshesOnceAndRetriesOnce()
{
    QFETCH(int, expiredAnswers);
    QFETCH(bool, succeeds);
    BackendTestFixture fixture;
    fixture.backend.registerProcedure(QStringLiteral("echo"), echoProcedure);
    auto client = fixture.makeClient();
    const QString id = fixture.signIn(*client);
    // The login is fresh, so by its own clock the client has no reason to refresh; it must act on
    // the 401 answer.
    fixture.backend.failNext(
        QStringLiteral("/rest/v1/rpc/echo"), expiredAnswers, 401,
        Json{{"code", "PGRST303"}, {"details", nullptr}, {"hint", nullptr}, {"message", "JWT expired"}});
    // Emptied after the sign-in, so the token requests counted below are refreshes only.
    fixture.backend.clearRequestLog();

    if (succeeds) {
        const Json answer = awaitTask(client->rpc(QStringLiteral("echo"), Json{{"p_text", "가"}}));
        QCOMPARE(answer.value("user", ""), id.toStdString());
    } else {
        const auto error = awaitFailure<PostgrestError>(client->rpc(QStringLiteral("echo")));
        QCOMPARE(error.code(), QStringLiteral("PGRST303"));
        // The refresh itself worked, so the login stays although the retry failed.
        // refusedRefreshSignsOut has the other case.
        QVERIFY(client->auth().currentSession());
    }
    const auto calls = fixture.backend.requests(QStringLiteral("/rest/v1/rpc/echo"));
    // The same in both rows: first attempt, one refresh, one retry with another token. A third
    // call would mean the client keeps trying.
    QCOMPARE(calls.size(), 2);
    QCOMPARE(fixture.backend.requests(QStringLiteral("/auth/v1/token")).size(), 1);
    QVERIFY(bearerOf(calls[0]) != bearerOf(calls[1]));
}

void TestBackendAuth::concurrentExpiredRequestsShareOneRefresh()
{
    BackendTestFixture fixture;
    fixture.backend.registerProcedure(QStringLiteral("echo"), echoProcedure);
    auto client = fixture.makeClient();
    fixture.signIn(*client);
    fixture.backend.expireAccessTokens();
    fixture.backend.clearRequestLog();

    // All three calls are started before the first is awaited, so they are under way together with
    // the same expired token. The lambda captures by reference and has to outlive its coroutine,
    // so it is kept in a variable.
    auto gathered = [&]() -> QCoro::Task<int> {
        auto a = client->rpc(QStringLiteral("echo"));
        auto b = client->rpc(QStringLiteral("echo"));
        auto c = client->rpc(QStringLiteral("echo"));
        int answered = 0;
        for (auto* task : {&a, &b, &c}) {
            const Json answer = co_await std::move(*task);
            answered += answer.contains("user") ? 1 : 0;
        }
        co_return answered;
    };
    QCOMPARE(awaitTask(gathered()), 3);
    // Three expired answers, one refresh: the calls that find a refresh running wait for it
    // instead of starting their own.
    QCOMPARE(fixture.backend.requests(QStringLiteral("/auth/v1/token")).size(), 1);
}

void TestBackendAuth::refusedRefreshSignsOut()
{
    BackendTestFixture fixture;
    fixture.backend.registerProcedure(QStringLiteral("echo"), echoProcedure);
    auto client = fixture.makeClient();
    fixture.signIn(*client);
    // The login must be in the store first, or its absence at the end would prove nothing.
    QTRY_VERIFY(!fixture.secrets->keys().isEmpty());
    ChangeRecorder recorder(client->auth());
    // With both kinds of token dead, the call is answered as expired and the refresh that follows
    // is refused. The caller gets the error of its own call, and the login is dropped.
    fixture.backend.revokeRefreshTokens();
    fixture.backend.expireAccessTokens();

    const auto error = awaitFailure<PostgrestError>(client->rpc(QStringLiteral("echo")));
    QCOMPARE(error.code(), QStringLiteral("PGRST303"));
    QCOMPARE(recorder.events().back(), AuthEvent::SignedOut);
    QVERIFY(!client->auth().currentSession());
    QTRY_VERIFY(fixture.secrets->keys().isEmpty());
    QVERIFY(QDir(fixture.folder.path()).isEmpty());
}

void TestBackendAuth::signOutClearsEvenWhenRequestFails_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("service error") << "500";
    QTest::newRow("never answers") << "never";
    QTest::newRow("answered") << "";
}

void TestBackendAuth::signOutClearsEvenWhenRequestFails()
{
    QFETCH(QString, fault);
    BackendTestFixture fixture;
    // The "never" row ends only when the request limit does, so the limit is 300 ms here; with the
    // fixture's usual 60 seconds the row would take a minute.
    auto client = fixture.makeImpatientClient(std::chrono::milliseconds(300));
    if (fault == QLatin1String("500"))
        fixture.backend.failNext(QStringLiteral("/auth/v1/logout"), 1, 500, Json{{"code", 500}, {"msg", "boom"}});
    else if (fault == QLatin1String("never"))
        fixture.backend.neverAnswerNext(QStringLiteral("/auth/v1/logout"), 1);
    ChangeRecorder recorder(client->auth());

    // Must return normally in all three rows: a failed logout request is no failure of the
    // sign-out.
    awaitTask(client->auth().signOut());
    QCOMPARE(recorder.events().back(), AuthEvent::SignedOut);
    QVERIFY(!client->auth().currentSession());
    // Sent once and not repeated after a failure.
    QCOMPARE(fixture.backend.requests(QStringLiteral("/auth/v1/logout")).size(), 1);
    QTRY_VERIFY(fixture.secrets->keys().isEmpty());
    QVERIFY(QDir(fixture.folder.path()).isEmpty());
}

void TestBackendAuth::persistedLoginSurvivesRestart_data()
{
    QTest::addColumn<bool>("expiredMeanwhile");
    QTest::newRow("token still valid") << false;
    QTest::newRow("token expired meanwhile") << true;
}

void TestBackendAuth::persistedLoginSurvivesRestart()
{
    QFETCH(bool, expiredMeanwhile);
    BackendTestFixture fixture;
    fixture.backend.registerProcedure(QStringLiteral("echo"), echoProcedure);
    QString id;
    {
        auto first = fixture.makeClient();
        id = fixture.signIn(*first);
        // Changed after the sign-in, so the second client shows whether the saved user follows
        // later updates too.
        awaitTask(first->auth().updateMetadata(Json{{"full_name", "김하나"}, {"nickname", "하나 😀"}}));
        QTRY_VERIFY(!fixture.secrets->keys().isEmpty());
    }
    if (expiredMeanwhile)
        fixture.backend.expireAccessTokens();
    // Only the tokens may sit in the secret store; the plain file holds no token.
    const QString secret = *fixture.secrets->secret(fixture.secrets->keys().value(0));
    // If the secret had no refresh_token, this would be an empty text, which every file contains,
    // so the check below would fail and not pass unnoticed.
    const QString refreshToken = QString::fromStdString(parseJson(secret)->value("refresh_token", ""));
    for (const QString& name : QDir(fixture.folder.path()).entryList(QDir::Files)) {
        QFile file(QDir(fixture.folder.path()).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(refreshToken.toUtf8()));
    }

    auto second = fixture.makeClient();
    // Read without waiting: the user must be known as soon as the client is made, before the store
    // has given the tokens.
    const auto session = second->auth().currentSession();
    QVERIFY(session);
    QCOMPARE(session->user.id, id);
    QCOMPARE(session->user.metadata.value("nickname", ""), std::string("하나 😀"));
    const Json answer = awaitTask(second->rpc(QStringLiteral("echo")));
    QCOMPARE(answer.value("user", ""), id.toStdString());
    // The log still holds the sign-in of the first client, so 1 means no refresh and 2 means
    // exactly one.
    QCOMPARE(fixture.backend.requests(QStringLiteral("/auth/v1/token")).size(), expiredMeanwhile ? 2 : 1);
}

void TestBackendAuth::lostSecretSignsOutAfterRestart()
{
    BackendTestFixture fixture;
    {
        auto first = fixture.makeClient();
        fixture.signIn(*first);
        QTRY_VERIFY(!fixture.secrets->keys().isEmpty());
    }
    // Only the store is emptied. The login folder keeps its file, so the second client starts with
    // a user but finds no tokens for it.
    for (const QString& key : fixture.secrets->keys())
        awaitTask(fixture.secrets->deleteSecret(key));
    auto second = fixture.makeClient();
    ChangeRecorder recorder(second->auth());
    QCOMPARE(recorder.events().front(), AuthEvent::InitialSession);
    // The restored user is told first; the sign-out can follow only when the store has been read.
    QVERIFY(recorder.changes.front().userId);
    QTRY_COMPARE(recorder.events().back(), AuthEvent::SignedOut);
    QVERIFY(!second->auth().currentSession());
}

void TestBackendAuth::withoutSecretStoreLoginIsNotKept()
{
    BackendTestFixture fixture;
    fixture.secrets->setAvailable(false);
    {
        auto first = fixture.makeClient();
        fixture.signIn(*first);
        QVERIFY(first->auth().currentSession());
        // That nothing gets saved cannot be polled for, so a save is given 50 ms to show itself.
        QTest::qWait(50);
    }
    QVERIFY(QDir(fixture.folder.path()).isEmpty());
    // The store works again for the second client, so a missing session means that nothing was
    // kept and not that it could not be read.
    fixture.secrets->setAvailable(true);
    auto second = fixture.makeClient();
    QVERIFY(!second->auth().currentSession());
}

void TestBackendAuth::stuckSecretStoreDoesNotHoldRequests()
{
    BackendTestFixture fixture;
    fixture.backend.registerProcedure(QStringLiteral("echo"), echoProcedure);
    {
        auto first = fixture.makeClient();
        fixture.signIn(*first);
        QTRY_VERIFY(!fixture.secrets->keys().isEmpty());
    }
    // The store answers long after the request limit; the request goes on without the login.
    fixture.secrets->setReadDelay(std::chrono::milliseconds(4000));
    // Taken before the second client exists, because the read that client starts is the one waited
    // for at the end.
    const int readsBefore = fixture.secrets->answeredReads();
    BackendClientOptions options = fixture.options();
    // 1000 ms against a read of 4000 ms: the client gives up on the store about three seconds
    // before it answers.
    options.requestTimeout = std::chrono::milliseconds(1000);
    auto second = fixture.makeClient(options);
    QVERIFY(second->auth().currentSession());
    ChangeRecorder recorder(second->auth());

    const Json answer = awaitTask(second->rpc(QStringLiteral("echo")));
    // A null user shows that the call was sent without a login instead of failing or waiting on.
    QVERIFY(answer["user"].is_null());
    QCOMPARE(recorder.events().back(), AuthEvent::SignedOut);
    // The late answer of the store changes nothing.
    QTRY_COMPARE_WITH_TIMEOUT(fixture.secrets->answeredReads(), readsBefore + 1, 30000);
    QCoreApplication::processEvents();
    QVERIFY(!second->auth().currentSession());
    // One event from subscribing and one SignedOut. A third would mean that the late answer had
    // changed the login again.
    QCOMPARE(recorder.events().size(), size_t(2));
}

QTEST_GUILESS_MAIN(TestBackendAuth)
#include "tst_backend_auth.moc"
