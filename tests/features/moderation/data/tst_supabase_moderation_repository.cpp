/*
 * Runs the Supabase moderation repository against a test backend and checks both the stored rows
 * and the errors that callers see. Tests sign in through the fixture, call the repository and then
 * read the backend's tables, users or request log directly. Backend refusals have to arrive as
 * ModerationFailure with the server's message, while a malformed answer stays a protocol error.
 * The last test puts the real controller on top to count the requests that go out.
 */
#include "account_backend.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_errors.h"
#include "core/backend/backend_test_fixture.h"
#include "features/moderation/application/moderation_controller.h"
#include "features/moderation/data/supabase_moderation_repository.h"
#include "features/moderation/domain/moderation_failure.h"

#include <QTest>

using namespace orsel;
using orsel::test::AccountContract;
using orsel::test::awaitFailure;
using orsel::test::awaitTask;

namespace {

// The 250 microseconds are there to show that the stored time keeps its full precision: they must
// come out as .000250 seconds.
const DateTime kNow = DateTime::utc(2026, 8, 10, 12, 0, 0, 0, 250);

}  // namespace

class TestSupabaseModerationRepository : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void reportsNormaliseDetails_data();
    void reportsNormaliseDetails();
    void blockListShowsFallbackName();
    void blockListNamesUsersAsTheMemberListDoes_data();
    void blockListNamesUsersAsTheMemberListDoes();
    void malformedBlockListIsNotAModerationFailure();
    void refusalsBecomeModerationFailures();
    void termsAcceptance_data();
    void termsAcceptance();
    void acceptingTermsNeedsASession();
    void secondAcceptanceWhileOneRunsSendsNothing();

private:
    std::unique_ptr<test::AccountBackend> m_backend;
    std::unique_ptr<SupabaseModerationRepository> m_repository;
};

// The backend comes first because the repository is built on its client. Qt Test calls init()
// before each data row too, so no rows or users carry over.
void TestSupabaseModerationRepository::init()
{
    m_backend = std::make_unique<test::AccountBackend>();
    m_repository = std::make_unique<SupabaseModerationRepository>(*m_backend->client, [] { return kNow; });
}

// Runs in the reverse order of init(), so the client is still there while the repository is
// destroyed.
void TestSupabaseModerationRepository::cleanup()
{
    m_repository.reset();
    m_backend.reset();
}

void TestSupabaseModerationRepository::reportsNormaliseDetails_data()
{
    QTest::addColumn<std::optional<QString>>("details");
    QTest::addColumn<Json>("sent");
    // Blank, empty and absent details all have to be sent as JSON null, so the table holds one
    // form for no details.
    QTest::newRow("blanks") << std::optional<QString>(QStringLiteral("   ")) << Json(nullptr);
    QTest::newRow("empty") << std::optional<QString>(QString()) << Json(nullptr);
    QTest::newRow("none") << std::optional<QString>() << Json(nullptr);
    // Only the outer blanks go; the one between the words stays.
    QTest::newRow("korean") << std::optional<QString>(QStringLiteral("  욕설이 있어요 ")) << Json("욕설이 있어요");
    QTest::newRow("emoji") << std::optional<QString>(QStringLiteral("😡")) << Json("😡");
}

void TestSupabaseModerationRepository::reportsNormaliseDetails()
{
    QFETCH(std::optional<QString>, details);
    QFETCH(Json, sent);
    m_backend->fixture.signIn(*m_backend->client);
    awaitTask(m_repository->reportMemo({details, QStringLiteral("memo-1"), ModerationReportReason::inappropriate}));
    awaitTask(m_repository->reportUser(
        {details, ModerationReportReason::harassment, QStringLiteral("space-1"), QStringLiteral("user-9")}));

    // The backend is new for each data row, so the first row is the report just sent.
    const Json memoReport = m_backend->fixture.backend.rows(QStringLiteral("memo_reports")).front();
    QVERIFY(memoReport["details"] == sent);
    // The reason is compared as text: the enum value must be stored under its own name.
    QVERIFY(memoReport["reason"] == "inappropriate");
    QVERIFY(memoReport["memo_id"] == "memo-1");
    const Json userReport = m_backend->fixture.backend.rows(QStringLiteral("user_reports")).front();
    QVERIFY(userReport["details"] == sent);
    QVERIFY(userReport["reason"] == "harassment");
    QVERIFY(userReport["space_id"] == "space-1");
    QVERIFY(userReport["reported_user_id"] == "user-9");
}

void TestSupabaseModerationRepository::blockListShowsFallbackName()
{
    m_backend->fixture.signIn(*m_backend->client);
    // This user carries a display name and the next one has no metadata at all, so the list needs
    // both a real and a substitute name.
    const QString named = m_backend->fixture.backend.createUser(QStringLiteral("a@example.com"), QStringLiteral("pw"),
                                                                Json{{"display_name", "두리"}});
    const QString unnamed =
        m_backend->fixture.backend.createUser(QStringLiteral("b@example.com"), QStringLiteral("pw"));
    awaitTask(m_repository->blockUser(named));
    awaitTask(m_repository->blockUser(unnamed));
    QList<BlockedUser> blocked = awaitTask(m_repository->loadBlockedUsers());
    QCOMPARE(blocked.size(), 2);
    // The user blocked first is expected first, so the checks by index rely on the order of the
    // list.
    QCOMPARE(blocked.at(0).userId(), named);
    QCOMPARE(blocked.at(0).displayName(), QStringLiteral("두리"));
    QCOMPARE(blocked.at(1).displayName(), QStringLiteral("차단한 사용자"));

    awaitTask(m_repository->unblockUser(named));
    // Loads the list again from the backend, so the check covers the stored block and not a local
    // copy.
    blocked = awaitTask(m_repository->loadBlockedUsers());
    QCOMPARE(blocked.size(), 1);
    QCOMPARE(blocked.first().userId(), unnamed);
}

void TestSupabaseModerationRepository::blockListNamesUsersAsTheMemberListDoes_data()
{
    QTest::addColumn<Json>("metadata");
    QTest::addColumn<QString>("shown");
    // All three names are present here, so the row fixes which one wins; the next rows take names
    // away to reach the following choice.
    QTest::newRow("display name first")
        << Json{{"display_name", "두리"}, {"nickname", "별명"}, {"full_name", "이두리"}} << "두리";
    QTest::newRow("nickname before the full name") << Json{{"nickname", "하나 🌸"}, {"full_name", "김하나"}}
                                                  << "하나 🌸";
    // The trial's ready accounts carry only a full name.
    QTest::newRow("full name alone") << Json{{"full_name", "김하나"}} << "김하나";
    // An empty string counts as no name, so the search goes on to the substitute instead of
    // showing a blank.
    QTest::newRow("empty names") << Json{{"display_name", ""}, {"nickname", ""}} << "차단한 사용자";
    QTest::newRow("no metadata") << Json::object() << "차단한 사용자";
}

void TestSupabaseModerationRepository::blockListNamesUsersAsTheMemberListDoes()
{
    QFETCH(Json, metadata);
    QFETCH(QString, shown);
    m_backend->fixture.signIn(*m_backend->client);
    // Only the metadata changes between the rows, so a different shown name can only come from it.
    const QString blocked =
        m_backend->fixture.backend.createUser(QStringLiteral("blocked@example.com"), QStringLiteral("pw"), metadata);
    awaitTask(m_repository->blockUser(blocked));

    const QList<BlockedUser> users = awaitTask(m_repository->loadBlockedUsers());
    QCOMPARE(users.size(), 1);
    QCOMPARE(users.first().userId(), blocked);
    QCOMPARE(users.first().displayName(), shown);
}

void TestSupabaseModerationRepository::malformedBlockListIsNotAModerationFailure()
{
    m_backend->fixture.signIn(*m_backend->client);
    // Replaces the procedure's answer with an entry whose user_id is the number 7 instead of a
    // string and which has no name.
    m_backend->fixture.backend.registerProcedure(QStringLiteral("get_my_blocked_users"),
                                                 [](test::TestBackend&, const test::ProcedureCall&) -> Json {
                                                     return Json::array({Json{{"user_id", 7}}});
                                                 });
    // An answer of the wrong shape is not a refusal by the server, so it must keep its own error
    // type.
    awaitFailure<BackendProtocolError>(m_repository->loadBlockedUsers());
}

void TestSupabaseModerationRepository::refusalsBecomeModerationFailures()
{
    // signIn() returns the id of the signed-in user, which the next call uses to try to block that
    // same user.
    const QString me = m_backend->fixture.signIn(*m_backend->client);
    QCOMPARE(awaitFailure<ModerationFailure>(m_repository->blockUser(me)).message(),
             QStringLiteral("cannot block yourself"));
    // Makes the next report fail with status 400. P0001 is PostgreSQL's code for an exception
    // raised in a procedure, and its message has to reach the caller unchanged.
    m_backend->fixture.backend.failNext(QStringLiteral("/rest/v1/rpc/report_memo"), 1, 400,
                                        Json{{"code", "P0001"}, {"message", "memo not found"}});
    QCOMPARE(awaitFailure<ModerationFailure>(
                 m_repository->reportMemo({std::nullopt, QStringLiteral("gone"), ModerationReportReason::other}))
                 .message(),
             QStringLiteral("memo not found"));
}

void TestSupabaseModerationRepository::termsAcceptance_data()
{
    QTest::addColumn<Json>("metadata");
    QTest::addColumn<bool>("acceptedBefore");
    QTest::newRow("never accepted") << Json{{"full_name", "김하나"}} << false;
    // An acceptance counts only for the version it names, so a user who accepted an older text has
    // to be asked again.
    QTest::newRow("older version") << Json{{"full_name", "김하나"}, {"terms_version", "2025-01-01"}} << false;
    QTest::newRow("current version") << Json{{"full_name", "김하나"}, {"terms_version", "2026-08-09"}} << true;
}

void TestSupabaseModerationRepository::termsAcceptance()
{
    QFETCH(Json, metadata);
    QFETCH(bool, acceptedBefore);
    // Adds two names to the row's metadata, so the test can later see whether acceptance
    // overwrites keys it does not own.
    Json full = metadata;
    full["nickname"] = "하나 🌱";
    full["display_name"] = "하나 🌱";
    // Created before signIn(), so the session belongs to an account that already has this
    // metadata.
    m_backend->fixture.backend.createUser(QStringLiteral("member@example.com"), QStringLiteral("secret-password"),
                                          full);
    m_backend->fixture.signIn(*m_backend->client);
    QCOMPARE(awaitTask(m_repository->hasAcceptedCurrentTerms()), acceptedBefore);

    awaitTask(m_repository->acceptCurrentTerms());
    // Asked in the same session without a new sign-in, so the answer must already reflect the
    // update.
    QVERIFY(awaitTask(m_repository->hasAcceptedCurrentTerms()));
    // Read from the backend's own user record, so the checks do not depend on what the client
    // believes it sent.
    const Json stored = m_backend->fixture.backend.userByEmail(QStringLiteral("member@example.com"))->metadata;
    QCOMPARE(jsonString(stored, "terms_version"), std::optional<QString>(QStringLiteral("2026-08-09")));
    QCOMPARE(jsonString(stored, "terms_accepted_at"),
             std::optional<QString>(QStringLiteral("2026-08-10T12:00:00.000250Z")));
    // The names must survive: acceptance adds its two keys to the metadata and does not replace
    // the whole object.
    QCOMPARE(jsonString(stored, "full_name"), std::optional<QString>(QStringLiteral("김하나")));
    QCOMPARE(jsonString(stored, "nickname"), std::optional<QString>(QStringLiteral("하나 🌱")));
    QCOMPARE(jsonString(stored, "display_name"), std::optional<QString>(QStringLiteral("하나 🌱")));
}

void TestSupabaseModerationRepository::acceptingTermsNeedsASession()
{
    // Without a session the question is simply answered with false, while accepting fails with a
    // message for the user.
    QVERIFY(!awaitTask(m_repository->hasAcceptedCurrentTerms()));
    QCOMPARE(awaitFailure<ModerationFailure>(m_repository->acceptCurrentTerms()).message(),
             QStringLiteral("로그인이 필요합니다."));
    m_backend->fixture.signIn(*m_backend->client);
    // This error body carries its text under msg, whereas the failed report above used message.
    // Both have to end up in ModerationFailure::message().
    m_backend->fixture.backend.failNext(QStringLiteral("/auth/v1/user"), 1, 422, Json{{"msg", "metadata too large"}});
    QCOMPARE(awaitFailure<ModerationFailure>(m_repository->acceptCurrentTerms()).message(),
             QStringLiteral("metadata too large"));
}

void TestSupabaseModerationRepository::secondAcceptanceWhileOneRunsSendsNothing()
{
    m_backend->fixture.signIn(*m_backend->client);
    // Built without a clock of its own, since this test does not look at the stored time.
    ModerationController controller(std::make_shared<SupabaseModerationRepository>(*m_backend->client));
    awaitTask(controller.initialize());
    QVERIFY(!controller.termsAccepted());
    // Set after initialize(), so the delay is left for the acceptance. It keeps the first request
    // open while the second call is made.
    m_backend->fixture.backend.delayNext(QStringLiteral("/auth/v1/user"), 1, std::chrono::milliseconds(200));
    // Drops the requests of sign-in and the initial check from the log before counting.
    m_backend->fixture.backend.clearRequestLog();

    auto first = controller.acceptTerms();
    QVERIFY(controller.isAcceptingTerms());
    // Has to return false while the first request is still delayed, without sending another.
    QVERIFY(!awaitTask(controller.acceptTerms()));
    QVERIFY(awaitTask(std::move(first)));
    QVERIFY(controller.termsAccepted());
    int updates = 0;
    // The same path can also be used for reading the user, so only PUT requests count as updates.
    for (const auto& request : m_backend->fixture.backend.requests(QStringLiteral("/auth/v1/user")))
        updates += request.method == "PUT" ? 1 : 0;
    QCOMPARE(updates, 1);
    controller.dispose();
}

QTEST_GUILESS_MAIN(TestSupabaseModerationRepository)
#include "tst_supabase_moderation_repository.moc"
