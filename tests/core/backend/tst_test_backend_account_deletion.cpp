// "delete_my_account" deletes the account as the service does: afterwards its password, its
// refresh token and its access token are refused everywhere, its address signs up anew, and what it
// kept alone goes while what it wrote in shared spaces stays without an author.
#include "account_procedures.h"
#include "memo_procedures.h"
#include "test_backend.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QWebSocket>

#include <memory>

using namespace orsel;
using namespace orsel::test;

namespace {

const QString kEmail = QStringLiteral("hana@example.com");
// Non-ASCII on purpose of the checks: the password must pass through JSON as UTF-8 unchanged, or
// the sign-in expected to succeed before the deletion would fail.
const QString kPassword = QStringLiteral("비밀번호-secret");

// Status 0 stands for no HTTP answer within the wait. The body is null when the answer was empty
// or not JSON, so checks on it fail instead of crashing.
struct Answer {
    int status = 0;
    Json body;
};

// The tokens handed out before the deletion, kept so that the tests can present them again
// afterwards.
struct Session {
    QString accessToken;
    QString refreshToken;
};

}  // namespace

// Each test gets a fresh backend with one user from init(), usually calls deleteSignedInAccount()
// and then tries what is left of the account over HTTP or a WebSocket, or looks at the backend's
// rows directly.
class TestTestBackendAccountDeletion : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function and each data row, so every row
    // of the table below deletes an account of its own.
    void init();
    void cleanup();

    void everyUseOfTheAccountIsRefused_data();
    void everyUseOfTheAccountIsRefused();
    void realtimeRefusesItsToken();
    void theAddressSignsUpAnew();
    void blocksOfTheAccountGoWithIt();
    void memosKeptAloneGoAndSharedOnesLoseTheirAuthor();

private:
    Answer send(const QByteArray& method, const QString& pathAndQuery, const Json& body,
                const std::optional<QString>& bearer = std::nullopt);
    Answer signIn(const QString& email, const QString& password);
    [[nodiscard]] QString accessTokenOf(const QString& email, const QString& password);
    // Signs the user in and deletes the account; session is the one it had.
    void deleteSignedInAccount(Session& session);

    // Declared before m_accounts, which is built on it. Members are destroyed in reverse order, so
    // the backend outlives the contract even without cleanup().
    std::unique_ptr<TestBackend> m_backend;
    std::unique_ptr<AccountContract> m_accounts;
    QNetworkAccessManager m_network;
    // The id of the user made by init(), compared with ids and rows after the account itself is
    // gone.
    QString m_userId;
};

void TestTestBackendAccountDeletion::init()
{
    m_backend = std::make_unique<TestBackend>();
    // A failed check in init() makes Qt Test skip the test function, so no test runs against a
    // backend that did not start.
    QVERIFY(m_backend->start());
    m_accounts = std::make_unique<AccountContract>(*m_backend);
    m_userId = m_backend->createUser(kEmail, kPassword, Json{{"full_name", "김하나"}});
    // This space has no other member. It gives the account something to lose: without it, the
    // empty member list in theAddressSignsUpAnew() would prove nothing.
    m_accounts->addSpace(QStringLiteral("우리 공간"), m_userId);
}

void TestTestBackendAccountDeletion::cleanup()
{
    // The contract goes first because it was built on the backend.
    m_accounts.reset();
    m_backend.reset();
}

// Sends one request and waits for its end in a local event loop. An HTTP error is an ordinary
// answer here, with its status and body returned for the test to judge. The path is parsed as a
// URL, so a bare # or % in it would be read as syntax and not as text.
Answer TestTestBackendAccountDeletion::send(const QByteArray& method, const QString& pathAndQuery, const Json& body,
                                            const std::optional<QString>& bearer)
{
    QNetworkRequest request(m_backend->url().resolved(QUrl(pathAndQuery)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("apikey", m_backend->publishableKey().toUtf8());
    // The key goes with every request, the bearer token only when given, so a test can tell a
    // refused login from a missing one.
    if (bearer)
        request.setRawHeader("authorization", "Bearer " + bearer->toUtf8());
    // A null body sends no bytes at all, as a GET needs, while an empty object sends "{}", which
    // the procedures receive as no arguments.
    const QByteArray bytes = body.is_null() ? QByteArray() : toJsonBytes(body);
    std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, bytes));
    // The spy must exist before the event loop runs, or the finished signal could pass unseen. It
    // is declared after the reply and so is destroyed before it.
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!finished.wait(30000))
        return {};
    return Answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  parseJson(reply->readAll()).value_or(Json(nullptr))};
}

Answer TestTestBackendAccountDeletion::signIn(const QString& email, const QString& password)
{
    return send("POST", QStringLiteral("/auth/v1/token?grant_type=password"),
                Json{{"email", email.toStdString()}, {"password", password.toStdString()}});
}

QString TestTestBackendAccountDeletion::accessTokenOf(const QString& email, const QString& password)
{
    // A refused sign-in gives an empty string and no failure of its own; it shows up later, when
    // the token is used.
    return jsonStringOr(signIn(email, password).body, "access_token", {});
}

// The session comes back through a parameter because QCOMPARE leaves the function with a plain
// return, which needs a void one. That return ends just this helper, so callers must check
// QTest::currentTestFailed() before going on, or they would continue with empty tokens or a living
// account.
void TestTestBackendAccountDeletion::deleteSignedInAccount(Session& session)
{
    const Answer signedIn = signIn(kEmail, kPassword);
    QCOMPARE(signedIn.status, 200);
    session = {jsonStringOr(signedIn.body, "access_token", {}), jsonStringOr(signedIn.body, "refresh_token", {})};
    // The account deletes itself with its own access token, still valid at this point. No
    // successor is named for any space, and the deletion is expected to succeed even so.
    const Answer deletion = send("POST", QStringLiteral("/rest/v1/rpc/delete_my_account"),
                                 Json{{"p_successors", Json::object()}}, session.accessToken);
    QCOMPARE(deletion.status, 204);
}

void TestTestBackendAccountDeletion::everyUseOfTheAccountIsRefused_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    // "password", "refresh token" or "access token": what the request carries of the old account.
    QTest::addColumn<QString>("carries");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    QTest::newRow("password sign-in") << QByteArray("POST") << "/auth/v1/token?grant_type=password" << "password"
                                      << 400 << "invalid_credentials";
    QTest::newRow("refresh") << QByteArray("POST") << "/auth/v1/token?grant_type=refresh_token" << "refresh token"
                             << 400 << "refresh_token_not_found";
    // From here on the rows present the same old access token, yet the expected status differs by
    // service: 403 for the user, 401 for procedures and tables, 400 for storage.
    QTest::newRow("the user") << QByteArray("GET") << "/auth/v1/user" << "access token" << 403 << "user_not_found";
    QTest::newRow("a procedure") << QByteArray("POST") << "/rest/v1/rpc/ensure_personal_space" << "access token"
                                 << 401 << "PGRST301";
    QTest::newRow("a table") << QByteArray("GET") << "/rest/v1/spaces?select=id,name" << "access token" << 401
                             << "PGRST301";
    // The request carries "{}" and not a picture; the row is about the token, which must be
    // refused whatever the content is.
    QTest::newRow("a photo upload") << QByteArray("POST") << "/storage/v1/object/memo-images/space/memo/사진.jpg"
                                    << "access token" << 400 << "Unauthorized";
}

void TestTestBackendAccountDeletion::everyUseOfTheAccountIsRefused()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, carries);
    QFETCH(int, status);
    QFETCH(QString, code);
    Session old;
    deleteSignedInAccount(old);
    if (QTest::currentTestFailed())
        return;

    // Stays an empty object when the old access token is the thing under test, since that travels
    // in the header and not in the body.
    Json body = Json::object();
    std::optional<QString> bearer;
    if (carries == QLatin1String("password"))
        body = Json{{"email", kEmail.toStdString()}, {"password", kPassword.toStdString()}};
    else if (carries == QLatin1String("refresh token"))
        body = Json{{"refresh_token", old.refreshToken.toStdString()}};
    else
        bearer = old.accessToken;
    const Answer answer = send(method, path, method == "GET" ? Json(nullptr) : body, bearer);

    QCOMPARE(answer.status, status);
    // Each service words its refusal in its own field.
    QString said;
    // Joins the three fields with a space after each, so the end of one value and the start of the
    // next cannot form the expected code by accident. An absent field adds just its space: with
    // error_code alone set to user_not_found, the text is that code followed by three spaces.
    for (const char* key : {"error_code", "code", "error"})
        said += jsonStringOr(answer.body, key, {}) + QLatin1Char(' ');
    QVERIFY2(said.contains(code), qPrintable(QString::fromStdString(answer.body.dump())));
}

void TestTestBackendAccountDeletion::realtimeRefusesItsToken()
{
    Session old;
    deleteSignedInAccount(old);
    if (QTest::currentTestFailed())
        return;
    QUrl address = m_backend->url().resolved(QUrl(QStringLiteral("/realtime/v1/websocket")));
    // The backend's address is an HTTP one, while QWebSocket needs the ws scheme on the same host
    // and port.
    address.setScheme(QStringLiteral("ws"));
    address.setQuery(QStringLiteral("apikey=%1&vsn=1.0.0").arg(m_backend->publishableKey()));
    QWebSocket socket;
    QSignalSpy connected(&socket, &QWebSocket::connected);
    QSignalSpy received(&socket, &QWebSocket::textMessageReceived);
    socket.open(address);
    // Connecting needs only the key in the query, so it must still work. The old token first
    // appears in the join message, and it is the join that has to be refused.
    QVERIFY(connected.wait(30000));

    Json payload = Json::object();
    payload["access_token"] = old.accessToken.toStdString();
    // The list of watched changes is empty, so the error cannot come from a table or filter in it.
    payload["config"] = Json{{"postgres_changes", Json::array()}};
    socket.sendTextMessage(toJsonText(Json{
        {"topic", "realtime:memos"}, {"event", "phx_join"}, {"payload", payload}, {"ref", "1"}, {"join_ref", "1"}}));
    // Polls the spy instead of waiting for a new signal, so a reply that has already arrived
    // counts too.
    QTRY_VERIFY_WITH_TIMEOUT(!received.isEmpty(), 30000);
    // The spy stores one list of arguments per signal: the first entry is the first message, and
    // its first argument is the text.
    const Json reply = parseJson(received.first().first().toString()).value_or(Json(nullptr));
    QCOMPARE(jsonStringOr(reply, "event", {}), QStringLiteral("phx_reply"));
    QCOMPARE(jsonStringOr(reply.value("payload", Json::object()), "status", {}), QStringLiteral("error"));
    socket.close();
}

void TestTestBackendAccountDeletion::theAddressSignsUpAnew()
{
    Session old;
    deleteSignedInAccount(old);
    if (QTest::currentTestFailed())
        return;
    // With confirmation off, the sign-up answers with an access token at once, which the member
    // query below uses.
    m_backend->setEmailConfirmationRequired(false);

    const Answer signUp = send("POST", QStringLiteral("/auth/v1/signup"),
                               Json{{"email", kEmail.toStdString()}, {"password", kPassword.toStdString()}});
    QCOMPARE(signUp.status, 200);
    const QString newId = jsonStringOr(signUp.body.value("user", Json::object()), "id", {});
    QVERIFY(!newId.isEmpty());
    // The same address must lead to a new user. With the old id, rows still tied to that id would
    // come back to life.
    QVERIFY(newId != m_userId);
    // The new account starts with nothing of the old one.
    const Answer members = send("POST", QStringLiteral("/rest/v1/rpc/get_my_space_members"), Json::object(),
                                jsonStringOr(signUp.body, "access_token", {}));
    QCOMPARE(members.status, 200);
    QVERIFY(members.body == Json::array());
}

void TestTestBackendAccountDeletion::blocksOfTheAccountGoWithIt()
{
    m_backend->createUser(QStringLiteral("dure@example.com"), kPassword, Json{{"full_name", "이두레"}});
    const QString dure = accessTokenOf(QStringLiteral("dure@example.com"), kPassword);
    // The second user is the one who blocks, so the row to be removed belongs to an account that
    // stays. Their token is fetched before the deletion and used again after it, which also shows
    // that other logins are untouched.
    QCOMPARE(send("POST", QStringLiteral("/rest/v1/rpc/block_user"),
                  Json{{"p_blocked_user_id", m_userId.toStdString()}}, dure)
                 .status,
             204);

    Session old;
    deleteSignedInAccount(old);
    if (QTest::currentTestFailed())
        return;

    const Answer blocked = send("POST", QStringLiteral("/rest/v1/rpc/get_my_blocked_users"), Json::object(), dure);
    QCOMPARE(blocked.status, 200);
    QVERIFY(blocked.body == Json::array());
}

void TestTestBackendAccountDeletion::memosKeptAloneGoAndSharedOnesLoseTheirAuthor()
{
    // A local object, so it is destroyed at the end of the test, before cleanup() takes the
    // backend away.
    MemoContract memoContract(*m_backend);
    const QString dureId = m_backend->createUser(QStringLiteral("dure@example.com"), kPassword);
    const QString personal = m_accounts->addSpace(QStringLiteral("나의 공간"), m_userId, true);
    // With the space from init() the user now has three: two without other members and this one,
    // which the second user joins below.
    const QString shared = m_accounts->addSpace(QStringLiteral("함께 쓰는 공간 🏕️"), m_userId);
    m_accounts->addMember(shared, dureId);
    const auto memo = [](const char* id, const QString& spaceId, const QString& authorId) {
        return Json{{"id", id}, {"space_id", spaceId.toStdString()}, {"author_id", authorId.toStdString()}};
    };
    m_backend->upsertRow(QStringLiteral("memos"), memo("alone", personal, m_userId));
    m_backend->upsertRow(QStringLiteral("memos"), memo("shared", shared, m_userId));
    m_backend->upsertRow(QStringLiteral("memos"), memo("dure's", shared, dureId));
    const auto receipt = [](const char* memoId, const QString& userId) {
        return Json{{"memo_id", memoId}, {"user_id", userId.toStdString()}};
    };
    // The three receipts cover three cases: on a memo that goes, by a user who stays on a memo
    // that stays, and by the deleted user on a memo that stays. Only the second may survive.
    m_backend->upsertRow(QStringLiteral("memo_receipts"), receipt("alone", m_userId));
    m_backend->upsertRow(QStringLiteral("memo_receipts"), receipt("shared", dureId));
    m_backend->upsertRow(QStringLiteral("memo_receipts"), receipt("dure's", m_userId));

    Session old;
    deleteSignedInAccount(old);
    if (QTest::currentTestFailed())
        return;

    // The spaces the user kept alone go with their memos; the shared one stays with dure.
    QVERIFY(!m_accounts->space(personal));
    QVERIFY(m_accounts->space(shared));
    // Three spaces before, one after: the space from init() goes as well as the personal one, as
    // nobody else was in either.
    QCOMPARE(m_backend->rows(QStringLiteral("spaces")).size(), size_t(1));
    QVERIFY(!m_backend->row(QStringLiteral("memos"), {{"id", "alone"}}));
    // at() throws when the key is absent, so the author must be present and null, not dropped from
    // the row.
    QVERIFY(m_backend->row(QStringLiteral("memos"), {{"id", "shared"}})->at("author_id").is_null());
    QCOMPARE(m_backend->row(QStringLiteral("memos"), {{"id", "dure's"}})->value("author_id", ""),
             dureId.toStdString());
    // Comparing the whole table shows both that the other two receipts are gone and that the
    // remaining one is unchanged.
    QCOMPARE(m_backend->rows(QStringLiteral("memo_receipts")), std::vector<Json>{receipt("shared", dureId)});
}

QTEST_GUILESS_MAIN(TestTestBackendAccountDeletion)
#include "tst_test_backend_account_deletion.moc"
