/*
 * Runs the client's procedure calls and table queries against a fixture's backend and checks both
 * ends of the exchange. Each test registers a procedure or fills a table on the backend, makes a
 * client, and awaits the decoded answer or the typed error. Where the result alone would not prove
 * the point, the test also reads the request as the backend recorded it, with its headers and raw
 * query. Refusals arrive as PostgrestError and a missing answer as BackendNetworkError, so the
 * error type tells a caller whether the server spoke at all.
 */
#include "backend_test_fixture.h"
#include "core/backend/backend_errors.h"

#include <QTest>

using namespace orsel;
using namespace orsel::test;

class TestBackendRest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rpcAnswersDecodedJson_data();
    void rpcAnswersDecodedJson();
    void rpcSendsParametersAndLogin();
    void rpcRefusalIsPostgrestError_data();
    void rpcRefusalIsPostgrestError();
    void filterValuesArriveIntact_data();
    void filterValuesArriveIntact();
    void columnsOrderAndLimit();
    void atMostOneRow();
    void requestTimesOut();
    void largeAnswerIsDecoded();
};

// Covers the kinds of value a procedure may answer at the top level, not just lists and maps. An
// empty text and null are separate rows because a client could easily turn both into nothing.
void TestBackendRest::rpcAnswersDecodedJson_data()
{
    QTest::addColumn<QString>("result");
    QTest::newRow("list of rows") << R"([{"space_id":"a","new_memo_count":3},{"space_id":"b","new_memo_count":0}])";
    QTest::newRow("one map") << R"({"space_id":"공간","invite_code":"AB12CD34"})";
    QTest::newRow("boolean") << "true";
    QTest::newRow("text with emoji") << R"("😀 메모")";
    QTest::newRow("empty text") << R"("")";
    QTest::newRow("nothing") << "null";
}

void TestBackendRest::rpcAnswersDecodedJson()
{
    QFETCH(QString, result);
    BackendTestFixture fixture;
    // The text of each row has to be valid JSON, since the parse result is dereferenced at once.
    const Json expected = *parseJson(result);
    fixture.backend.registerProcedure(QStringLiteral("answer"),
                                      [expected](TestBackend&, const ProcedureCall&) { return expected; });
    auto client = fixture.makeClient();
    const Json answer = awaitTask(client->rpc(QStringLiteral("answer")));
    // Compared as JSON text, so a change of type shows as well: an empty text is written as two
    // quotes, nothing as null.
    QCOMPARE(toJsonText(answer), toJsonText(expected));
}

// Calls the same procedure before and after the sign-in, so the two recorded calls show what the
// login adds.
void TestBackendRest::rpcSendsParametersAndLogin()
{
    BackendTestFixture fixture;
    std::vector<ProcedureCall> calls;
    fixture.backend.registerProcedure(QStringLiteral("join_space"), [&calls](TestBackend&, const ProcedureCall& call) {
        calls.push_back(call);
        return Json("space-1");
    });
    auto client = fixture.makeClient();
    awaitTask(client->rpc(QStringLiteral("join_space")));
    const QString id = fixture.signIn(*client);
    awaitTask(client->rpc(QStringLiteral("join_space"), Json{{"p_invite_code", "AB12 &,()"}, {"p_limit", 500}}));

    QCOMPARE(calls.size(), size_t(2));
    QVERIFY(!calls[0].userId);
    // A call without parameters has to arrive as an empty object, not as null.
    QCOMPARE(toJsonText(calls[0].params), QStringLiteral("{}"));
    QCOMPARE(calls[1].userId, std::optional(id));
    QCOMPARE(calls[1].params.value("p_invite_code", ""), std::string("AB12 &,()"));
    QCOMPARE(calls[1].params.value("p_limit", 0), 500);
    const auto requests = fixture.backend.requests(QStringLiteral("/rest/v1/rpc/join_space"));
    // Without a login the authorization header is left out altogether, while the publishable key
    // is sent as apikey. Header names are looked up in lower case.
    QVERIFY(!requests[0].headers.contains("authorization"));
    QCOMPARE(requests[0].headers.value("apikey"), fixture.backend.publishableKey().toUtf8());
}

// The first two rows are thrown by the registered procedure: P0001 is PostgreSQL's code for a
// raised exception, 23505 the one for a unique violation. The third names a procedure that is not
// registered, so PGRST202 and its message come from the backend itself.
void TestBackendRest::rpcRefusalIsPostgrestError_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("raised") << "join_space"
                            << "P0001"
                            << "invalid or expired invite code";
    QTest::newRow("unique violation") << "join_space"
                                      << "23505"
                                      << "중복 😀";
    QTest::newRow("unknown procedure") << "missing"
                                       << "PGRST202"
                                       << "Could not find the function public.missing in the schema cache";
}

// Code and message must come through unchanged, because callers tell refusals apart by them.
void TestBackendRest::rpcRefusalIsPostgrestError()
{
    QFETCH(QString, procedure);
    QFETCH(QString, code);
    QFETCH(QString, message);
    BackendTestFixture fixture;
    fixture.backend.registerProcedure(QStringLiteral("join_space"),
                                      [code, message](TestBackend&, const ProcedureCall&) -> Json {
                                          throw TestBackendFailure{code, message, 400};
                                      });
    fixture.backend.registerProcedure(QStringLiteral("whoami"), [](TestBackend&, const ProcedureCall& call) {
        return Json(call.requireUser().toStdString());
    });
    auto client = fixture.makeClient();
    if (procedure != QLatin1String("whoami"))
        fixture.signIn(*client);
    const auto error = awaitFailure<PostgrestError>(client->rpc(procedure, Json{{"p_invite_code", "x"}}));
    QCOMPARE(error.code(), code);
    QCOMPARE(error.message(), message);
}

// Each value has characters with a meaning in some layer: commas, parentheses, quotes and
// backslashes in a PostgREST list, and ampersand, equals, percent, plus and hash in a URL. One
// starts with "eq." and looks like an operator.
void TestBackendRest::filterValuesArriveIntact_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("comma") << "a,b";
    QTest::newRow("parentheses") << "(x)";
    QTest::newRow("ampersand and equals") << "a&b=c";
    QTest::newRow("quote and backslash") << R"(say "hi" \ bye)";
    QTest::newRow("percent plus hash") << "100% +1 #2";
    QTest::newRow("dots and colon") << "eq.x:y";
    QTest::newRow("korean and emoji") << "한글 😀";
    QTest::newRow("empty") << "";
}

void TestBackendRest::filterValuesArriveIntact()
{
    QFETCH(QString, value);
    BackendTestFixture fixture;
    fixture.backend.createTable(QStringLiteral("spaces"), {QStringLiteral("id")});
    fixture.backend.upsertRow(QStringLiteral("spaces"), Json{{"id", "1"}, {"name", value.toStdString()}});
    fixture.backend.upsertRow(QStringLiteral("spaces"), Json{{"id", "2"}, {"name", "other"}});
    // This row catches values that are cut. An unquoted list of "a,b" and "other" would match "a"
    // and give ids 2 and 3, and a bare "a&b=c" would end at the ampersand and find id 3 instead of
    // 1.
    fixture.backend.upsertRow(QStringLiteral("spaces"), Json{{"id", "3"}, {"name", "a"}});
    auto client = fixture.makeClient();

    const auto equal =
        awaitTask(client->select(TableQuery(QStringLiteral("spaces")).eq(QStringLiteral("name"), value)));
    QCOMPARE(equal.size(), size_t(1));
    QCOMPARE(equal[0].value("id", ""), std::string("1"));

    const auto listed = awaitTask(client->select(
        TableQuery(QStringLiteral("spaces")).in(QStringLiteral("name"), {value, QStringLiteral("other")})));
    // The query asks for no order, so the two checks below rely on the backend giving row 1 before
    // row 2.
    QCOMPARE(listed.size(), size_t(2));
    QCOMPARE(listed[0].value("id", ""), std::string("1"));
    QCOMPARE(listed[1].value("id", ""), std::string("2"));

    // The whole filter is one query pair on the wire.
    const auto request = fixture.backend.requests(QStringLiteral("/rest/v1/spaces")).constLast();
    // One ampersand and two equals signs make two pairs, the filter and one other. With "a&b=c"
    // sent unescaped the counts would be 2 and 3.
    QCOMPARE(request.rawQuery.count('&'), 1);
    QCOMPARE(request.rawQuery.count('='), 2);
}

void TestBackendRest::columnsOrderAndLimit()
{
    BackendTestFixture fixture;
    fixture.backend.createTable(QStringLiteral("spaces"), {QStringLiteral("id")});
    // The rows go in as old, none, new and must come out as new, old, none. That is neither the
    // order of insertion nor its reverse, so an ignored sort cannot pass.
    fixture.backend.upsertRow(
        QStringLiteral("spaces"),
        Json{{"id", "old"}, {"name", "가"}, {"created_at", "2026-01-01T00:00:00Z"}, {"is_personal", false}});
    fixture.backend.upsertRow(QStringLiteral("spaces"),
                              Json{{"id", "none"}, {"name", "나"}, {"created_at", nullptr}, {"is_personal", true}});
    fixture.backend.upsertRow(
        QStringLiteral("spaces"),
        Json{{"id", "new"}, {"name", "다"}, {"created_at", "2026-03-01T00:00:00Z"}, {"is_personal", false}});
    auto client = fixture.makeClient();

    // The two flags of order() ask for descending and for nulls last, as the query text checked
    // below shows.
    const auto rows = awaitTask(client->select(
        TableQuery(QStringLiteral("spaces"))
            .select(QStringLiteral("id,name"))
            .in(QStringLiteral("id"), {QStringLiteral("old"), QStringLiteral("none"), QStringLiteral("new")})
            .order(QStringLiteral("created_at"), true, true)));
    QCOMPARE(rows.size(), size_t(3));
    QCOMPARE(rows[0].value("id", ""), std::string("new"));
    QCOMPARE(rows[1].value("id", ""), std::string("old"));
    QCOMPARE(rows[2].value("id", ""), std::string("none"));
    // The rows are sorted by a column that was not selected, and it must not appear in the answer.
    QVERIFY(!rows[0].contains("created_at"));
    const auto request = fixture.backend.requests(QStringLiteral("/rest/v1/spaces")).constLast();
    // The null placement has to be spelled out, because PostgreSQL puts nulls first in a
    // descending sort. The row "none" would then lead.
    QVERIFY(request.rawQuery.contains("order=created_at.desc.nullslast"));

    // Only the count is checked: without an order, which two of the three rows come back is left
    // open.
    const auto limited = awaitTask(client->select(TableQuery(QStringLiteral("spaces")).limit(2)));
    QCOMPARE(limited.size(), size_t(2));
}

// Checks the three outcomes of selectMaybeSingle(): no match gives an empty result, one match
// gives the row, and several are an error.
void TestBackendRest::atMostOneRow()
{
    BackendTestFixture fixture;
    fixture.backend.createTable(QStringLiteral("spaces"), {QStringLiteral("id")});
    fixture.backend.upsertRow(QStringLiteral("spaces"), Json{{"id", "1"}, {"name", "같은 이름"}});
    fixture.backend.upsertRow(QStringLiteral("spaces"), Json{{"id", "2"}, {"name", "같은 이름"}});
    fixture.backend.upsertRow(QStringLiteral("spaces"), Json{{"id", "3"}, {"name", "혼자"}});
    auto client = fixture.makeClient();
    const auto query = [](const char* name) {
        return TableQuery(QStringLiteral("spaces"))
            .select(QStringLiteral("name"))
            .eq(QStringLiteral("name"), QString::fromUtf8(name));
    };

    QVERIFY(!awaitTask(client->selectMaybeSingle(query("없음"))));
    const auto one = awaitTask(client->selectMaybeSingle(query("혼자")));
    QVERIFY(one);
    QCOMPARE(one->value("name", ""), std::string("혼자"));
    // Two rows with different ids share this name. The call must fail with PGRST116 and not
    // quietly pick one of them.
    const auto error = awaitFailure<PostgrestError>(client->selectMaybeSingle(query("같은 이름")));
    QCOMPARE(error.code(), QStringLiteral("PGRST116"));
    // This table was never created. 42P01 is PostgreSQL's code for an undefined table and reaches
    // the caller through the same error type.
    const auto missing = awaitFailure<PostgrestError>(client->select(TableQuery(QStringLiteral("nothing"))));
    QCOMPARE(missing.code(), QStringLiteral("42P01"));
}

// The client gives up after 300 ms. The error must say that it was a timeout, and its text must
// contain neither the access token nor the backend's address.
void TestBackendRest::requestTimesOut()
{
    BackendTestFixture fixture;
    fixture.backend.registerProcedure(QStringLiteral("slow"),
                                      [](TestBackend&, const ProcedureCall&) { return Json(1); });
    auto client = fixture.makeImpatientClient(std::chrono::milliseconds(300));
    // Holds back one request only, so the same call at the end of the test gets its answer.
    fixture.backend.neverAnswerNext(QStringLiteral("/rest/v1/rpc/slow"), 1);

    const auto error = awaitFailure<BackendNetworkError>(client->rpc(QStringLiteral("slow")));
    QVERIFY(error.timedOut());
    // The request is on record although it was never answered. mid(7) drops "Bearer " with its
    // space. The test does not sign in itself, so it needs makeImpatientClient() to give a client
    // that already has a login.
    const QString token = QString::fromUtf8(
        fixture.backend.requests(QStringLiteral("/rest/v1/rpc/slow"))[0].headers.value("authorization").mid(7));
    QVERIFY(!token.isEmpty());
    QVERIFY(!error.toText().contains(token));
    QVERIFY(!error.toText().contains(fixture.backend.url().toString()));
    // The next call is answered again.
    QVERIFY(awaitTask(client->rpc(QStringLiteral("slow"))) == Json(1));
}

// Each content is 111 bytes of UTF-8, 100 for the x's and 11 for the rest, so 3000 rows make at
// least 333,000 bytes. Such an answer can arrive in several pieces, with a border inside a
// character of several bytes.
void TestBackendRest::largeAnswerIsDecoded()
{
    BackendTestFixture fixture;
    Json rows = Json::array();
    for (int i = 0; i < 3000; ++i)
        rows.push_back(Json{{"id", i}, {"content", std::string(100, 'x') + "메모 😀"}});
    fixture.backend.registerProcedure(QStringLiteral("get_memo_changes"),
                                      [rows](TestBackend&, const ProcedureCall&) { return rows; });
    auto client = fixture.makeClient();
    const Json answer = awaitTask(client->rpc(QStringLiteral("get_memo_changes")));
    QCOMPARE(answer.size(), size_t(3000));
    // The ids run from 0 to 2999, so the last one shows that the end of the answer arrived in its
    // place.
    QCOMPARE(answer.back().value("id", 0), 2999);
}

QTEST_GUILESS_MAIN(TestBackendRest)
#include "tst_backend_rest.moc"
