/*
 * Checks SupabaseSpaceRepository against a test backend that logs requests and can fail, hold or
 * replace its answers. The contract object arranges spaces, members and counts and reads back what
 * the backend stored, while the fixture's backend steers the requests themselves. Loading a list
 * takes a membership query and two procedures, one for members and one for new memo counts; the
 * tests pin down that the query is needed and the two procedures are replaceable. The rest covers
 * the operations, the translation of refusals into SpaceFailure and the membership events.
 */
#include "account_backend.h"
#include "patient_try.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_errors.h"
#include "core/backend/backend_test_fixture.h"
#include "features/spaces/data/supabase_space_repository.h"
#include "features/spaces/domain/space_failure.h"

#include <QTest>

using namespace orsel;
using orsel::test::AccountContract;
using orsel::test::awaitFailure;
using orsel::test::awaitTask;

namespace {

QStringList namesOf(const QList<SharedSpace>& spaces)
{
    QStringList names;
    for (const SharedSpace& space : spaces)
        names << space.name();
    return names;
}

// Returns a reference into the given list, so the list must be a variable that outlives it. With
// equal names the first one wins. A missing name aborts the program, since there is no space to
// refer to.
const SharedSpace& named(const QList<SharedSpace>& spaces, const QString& name)
{
    for (const SharedSpace& space : spaces) {
        if (space.name() == name)
            return space;
    }
    qFatal("no space named %s", qPrintable(name));
}

}  // namespace

// init() and cleanup() surround each test function and each data row, so each starts with a
// signed-in user who belongs to no space yet.
class TestSupabaseSpaceRepository : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void userWithoutMembershipsCostsOneQuery();
    void listsSpacesWithRolesMembersAndCounts();
    void memberAndCountFailuresFallBack_data();
    void memberAndCountFailuresFallBack();
    void bothFallbacksAtOnce();
    void aClientClosedDuringTheLoadEndsItInsteadOfFallingBack();
    void createJoinLeaveAndInvite();
    void refusalsBecomeSpaceFailures_data();
    void refusalsBecomeSpaceFailures();
    void personalSpaceIsEnsuredOnce();
    void membershipChangesArriveAsEvents();

private:
    // The name passed along is the one the user's own member entry shows when the members can't be
    // loaded.
    QList<SharedSpace> load() { return awaitTask(m_repository->loadSpaces({m_userId, QStringLiteral("김하나")})); }

    std::unique_ptr<test::AccountBackend> m_backend;
    std::unique_ptr<SupabaseSpaceRepository> m_repository;
    QString m_userId;
    QString m_otherId;
};

// Creates two accounts: the signed-in one whose view is tested, and another that owns the spaces
// to join or to be kept out of.
void TestSupabaseSpaceRepository::init()
{
    m_backend = std::make_unique<test::AccountBackend>();
    m_repository = std::make_unique<SupabaseSpaceRepository>(*m_backend->client);
    m_userId = m_backend->fixture.signIn(*m_backend->client);
    m_otherId = m_backend->fixture.backend.createUser(QStringLiteral("other@example.com"), QStringLiteral("pw-other"),
                                                      Json{{"display_name", "두리 🐻"}});
}

// The repository goes before the backend, because it works on the backend's client.
void TestSupabaseSpaceRepository::cleanup()
{
    m_repository.reset();
    m_backend.reset();
}

// Without memberships there is nothing to fetch members or counts for, so the load must stop after
// its first query.
void TestSupabaseSpaceRepository::userWithoutMembershipsCostsOneQuery()
{
    // Drops the requests made by the sign-in, so that only those of the load are counted.
    m_backend->fixture.backend.clearRequestLog();
    QVERIFY(load().isEmpty());
    QCOMPARE(m_backend->fixture.backend.requests(QStringLiteral("/rest/v1/")).size(), 1);
}

void TestSupabaseSpaceRepository::listsSpacesWithRolesMembersAndCounts()
{
    const QString family = m_backend->contract.addSpace(QStringLiteral("가족"), m_userId);
    const QString work = m_backend->contract.addSpace(QStringLiteral("회사"), m_otherId);
    m_backend->contract.addMember(family, m_otherId);
    m_backend->contract.addMember(work, m_userId);
    // The user is not a member here, so this space must not show up in the list.
    m_backend->contract.addSpace(QStringLiteral("남의 공간"), m_otherId);
    // Created last, listed first.
    const QString personal = m_backend->contract.addSpace(QStringLiteral("나의 공간"), m_userId, true);
    // The fraction is cut off, not rounded: 2.7 is expected to arrive as 2.
    m_backend->contract.setNewMemoCount(family, m_userId, 2.7);

    const QList<SharedSpace> spaces = load();
    // The personal space leads although it was added last. The others follow with the latest
    // first, so the second one comes before the first.
    QCOMPARE(namesOf(spaces), (QStringList{"나의 공간", "회사", "가족"}));
    QVERIFY(spaces.first().isPersonal());
    QCOMPARE(spaces.first().id(), personal);
    const SharedSpace& familySpace = named(spaces, QStringLiteral("가족"));
    QVERIFY(familySpace.isOwner());
    QCOMPARE(familySpace.newMemoCount(), 2);
    QCOMPARE(familySpace.members().size(), 2);
    QCOMPARE(familySpace.members().at(1).displayName(), QStringLiteral("두리 🐻"));
    const SharedSpace& workSpace = named(spaces, QStringLiteral("회사"));
    QCOMPARE(workSpace.role(), QStringLiteral("member"));
    QCOMPARE(workSpace.newMemoCount(), 0);
    QVERIFY(workSpace.members().first().isOwner());
}

// A null answer makes the procedure fail with an error status. Any other value is returned as a
// successful answer whose rows have the wrong shape, which must lead to the same fallback.
void TestSupabaseSpaceRepository::memberAndCountFailuresFallBack_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<Json>("answer");
    const QString members = QStringLiteral("get_my_space_members");
    const QString counts = QStringLiteral("get_my_space_new_memo_counts");
    QTest::newRow("members fail") << members << Json();
    QTest::newRow("members with a number id")
        << members
        << Json::array({Json{{"space_id", 42}, {"user_id", "u"}, {"display_name", "이름"}, {"role", "member"}}});
    // The row lacks both the name and the role.
    QTest::newRow("members without a name") << members << Json::array({Json{{"space_id", "s"}, {"user_id", "u"}}});
    QTest::newRow("members list of texts") << members << Json::array({"not a row"});
    QTest::newRow("counts fail") << counts << Json();
    // A number written as text is not converted: the count becomes 0, not 5.
    QTest::newRow("count as text") << counts << Json::array({Json{{"space_id", "s"}, {"new_memo_count", "5"}}});
    QTest::newRow("counts list of numbers") << counts << Json::array({1, 2});
}

// Breaks one procedure at a time and checks that only its half of the result is replaced, while
// the other half keeps the backend's data.
void TestSupabaseSpaceRepository::memberAndCountFailuresFallBack()
{
    QFETCH(QString, procedure);
    QFETCH(Json, answer);
    const QString family = m_backend->contract.addSpace(QStringLiteral("가족"), m_otherId);
    m_backend->contract.addMember(family, m_userId);
    m_backend->contract.setNewMemoCount(family, m_userId, 5);
    if (!answer.is_null()) {
        // Takes the place of the regular procedure under the same name; init() builds a new
        // backend for the next row.
        m_backend->fixture.backend.registerProcedure(
            procedure, [answer](test::TestBackend&, const test::ProcedureCall&) -> Json { return answer; });
    } else {
        m_backend->fixture.backend.failNext(QStringLiteral("/rest/v1/rpc/") + procedure, 1, 500,
                                            Json{{"code", "XX000"}, {"message", "internal error"}});
    }

    const QList<SharedSpace> spaces = load();
    QCOMPARE(spaces.size(), 1);
    // Without usable members the space still lists the user, with the name given to the load and
    // the role from the membership. Without usable counts it shows 0.
    if (procedure == QLatin1String("get_my_space_members")) {
        QCOMPARE(spaces.first().members().size(), 1);
        QCOMPARE(spaces.first().members().first().userId(), m_userId);
        QCOMPARE(spaces.first().members().first().displayName(), QStringLiteral("김하나"));
        QCOMPARE(spaces.first().members().first().role(), QStringLiteral("member"));
        QCOMPARE(spaces.first().newMemoCount(), 5);
    } else {
        QCOMPARE(spaces.first().newMemoCount(), 0);
        QCOMPARE(spaces.first().members().size(), 2);
    }
}

// With both procedures down, the membership query alone must still yield a full list. The two
// spaces give the user different roles, so a fallback with a fixed role would be noticed.
void TestSupabaseSpaceRepository::bothFallbacksAtOnce()
{
    const QString family = m_backend->contract.addSpace(QStringLiteral("가족"), m_otherId);
    m_backend->contract.addMember(family, m_userId);
    m_backend->contract.addSpace(QStringLiteral("내 모임"), m_userId);
    m_backend->contract.setNewMemoCount(family, m_userId, 3);
    // One failure for each procedure suffices for two spaces only because a single call covers the
    // whole list.
    for (const char* procedure : {"get_my_space_members", "get_my_space_new_memo_counts"})
        m_backend->fixture.backend.failNext(QStringLiteral("/rest/v1/rpc/") + QLatin1String(procedure), 1, 503,
                                            Json{{"code", "503"}, {"message", "unavailable"}});

    const QList<SharedSpace> spaces = load();
    QCOMPARE(namesOf(spaces), (QStringList{"내 모임", "가족"}));
    for (const SharedSpace& space : spaces) {
        QCOMPARE(space.newMemoCount(), 0);
        QCOMPARE(space.members().size(), 1);
        QCOMPARE(space.members().first().userId(), m_userId);
        QCOMPARE(space.members().first().displayName(), QStringLiteral("김하나"));
        QCOMPARE(space.members().first().role(), space.role());
    }
    QVERIFY(spaces.first().isOwner());
}

// The program closing while the list loads: the fallbacks must not go on with a client that is gone.
void TestSupabaseSpaceRepository::aClientClosedDuringTheLoadEndsItInsteadOfFallingBack()
{
    const QString family = m_backend->contract.addSpace(QStringLiteral("가족"), m_userId);
    const QString counts = QStringLiteral("/rest/v1/rpc/get_my_space_new_memo_counts");
    // Stops the load at the counts request, the step before the members are asked for.
    m_backend->fixture.backend.holdNext(counts);
    m_backend->fixture.backend.clearRequestLog();
    QCoro::Task<QList<SharedSpace>> loading = m_repository->loadSpaces({m_userId, QStringLiteral("김하나")});
    // Closing must wait until the request has reached the backend, or the load would not be caught
    // in the middle.
    QTRY_COMPARE_PATIENT(m_backend->fixture.backend.requests(counts).size(), 1);
    // The repository goes first, then the client under the pending load. The later reset in
    // cleanup() finds a null pointer and does nothing.
    m_repository.reset();
    m_backend->client.reset();
    // Closing is told apart from an ordinary failure: it ends the load with its own error, where a
    // failed procedure would have given counts of 0.
    QVERIFY_THROWS_EXCEPTION(BackendClosedError, awaitTask(std::move(loading)));
    // No members request may follow, since the load had to end at the counts.
    QVERIFY(m_backend->fixture.backend.requests(QStringLiteral("/rest/v1/rpc/get_my_space_members")).isEmpty());
    m_backend->fixture.backend.releaseHeld();
}

// Roles and invite codes are read back from the backend, so the test sees what was stored and not
// only what the repository returned.
void TestSupabaseSpaceRepository::createJoinLeaveAndInvite()
{
    const CreatedSpace created = awaitTask(m_repository->createSpace(QStringLiteral("우리 집 🏠")));
    QCOMPARE(created.inviteCode.size(), 8);
    QCOMPARE(m_backend->contract.roleOf(created.spaceId, m_userId), std::optional<QString>(QStringLiteral("owner")));

    const QString rotated = awaitTask(m_repository->rotateInviteCode(created.spaceId));
    // Rotating must give a different code, and the backend must hold that same code afterwards.
    QVERIFY(rotated != created.inviteCode);
    QCOMPARE(m_backend->contract.inviteCode(created.spaceId), rotated);

    const QString other = m_backend->contract.addSpace(QStringLiteral("두리네"), m_otherId);
    QCOMPARE(awaitTask(m_repository->joinSpace(m_backend->contract.inviteCode(other))), other);
    QCOMPARE(m_backend->contract.roleOf(other, m_userId), std::optional<QString>(QStringLiteral("member")));
    awaitTask(m_repository->leaveSpace(other));
    QVERIFY(!m_backend->contract.roleOf(other, m_userId));
    QCOMPARE(namesOf(load()), QStringList{QStringLiteral("우리 집 🏠")});
}

// The expected texts are the backend's own, so the rows also check that a refusal's message
// reaches the failure unchanged.
void TestSupabaseSpaceRepository::refusalsBecomeSpaceFailures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown code") << QStringLiteral("unknown code") << AccountContract::kInvalidInviteCode;
    QTest::newRow("already member") << QStringLiteral("already member") << AccountContract::kAlreadyMember;
    QTest::newRow("space full") << QStringLiteral("space full") << AccountContract::kMemberLimitReached;
    QTest::newRow("not owner") << QStringLiteral("not owner") << AccountContract::kOwnerRequired;
}

void TestSupabaseSpaceRepository::refusalsBecomeSpaceFailures()
{
    QFETCH(QString, situation);
    QFETCH(QString, message);
    const QString other = m_backend->contract.addSpace(QStringLiteral("두리네"), m_otherId);
    // Each branch prepares its rows and then starts the call. The lambda is an ordinary function
    // that returns the repository's task, so its captured references are not needed once it has
    // returned.
    QCoro::Task<QString> attempt = [&] {
        if (situation == QLatin1String("unknown code"))
            return m_repository->joinSpace(QStringLiteral("없는코드"));
        if (situation == QLatin1String("already member")) {
            m_backend->contract.addMember(other, m_userId);
            return m_repository->joinSpace(m_backend->contract.inviteCode(other));
        }
        if (situation == QLatin1String("space full")) {
            // A limit of 1 is already used up by the owner, so the next one to join is refused.
            m_backend->contract.setMemberLimit(1);
            return m_repository->joinSpace(m_backend->contract.inviteCode(other));
        }
        // What remains is "not owner": a plain member asks for a new invite code.
        m_backend->contract.addMember(other, m_userId);
        return m_repository->rotateInviteCode(other);
    }();
    QCOMPARE(awaitFailure<SpaceFailure>(std::move(attempt)).message(), message);
}

// Calling it again must not add a second personal space, since the controller asks for it at each
// start.
void TestSupabaseSpaceRepository::personalSpaceIsEnsuredOnce()
{
    awaitTask(m_repository->ensurePersonalSpace());
    awaitTask(m_repository->ensurePersonalSpace());
    const QList<SharedSpace> spaces = load();
    QCOMPARE(spaces.size(), 1);
    QVERIFY(spaces.first().isPersonal());
    QVERIFY(spaces.first().isOwner());

    m_backend->fixture.backend.failNext(QStringLiteral("/rest/v1/rpc/ensure_personal_space"), 1, 403,
                                        Json{{"code", "42501"}, {"message", "permission denied"}});
    QCOMPARE(awaitFailure<SpaceFailure>(m_repository->ensurePersonalSpace()).message(),
             QStringLiteral("permission denied"));
}

// Events carry no data: the test counts them, and a listener has to load the list to learn what
// changed.
void TestSupabaseSpaceRepository::membershipChangesArriveAsEvents()
{
    int changes = 0;
    QStringList errors;
    // The callbacks refer to the two locals above, so the watch is declared after them and
    // destroyed before them.
    auto watch = m_repository->watchMemberships(
        m_userId, [&] { ++changes; }, [&](const QString& error) { errors << error; });
    // The first event comes with no membership change behind it, so the counting below starts from
    // 1.
    QTRY_COMPARE(changes, 1);

    const QString other = m_backend->contract.addSpace(QStringLiteral("두리네"), m_otherId);
    // That nothing happens can't be polled for, so the test gives an unwanted event a fixed time
    // to arrive.
    QTest::qWait(100);
    QCOMPARE(changes, 1);
    m_backend->contract.addMember(other, m_userId);
    QTRY_COMPARE(changes, 2);
    QVERIFY(errors.isEmpty());

    // Dropping the handle ends the watch. The space added next makes the user its owner and would
    // otherwise raise the count to 3.
    watch.reset();
    m_backend->contract.addSpace(QStringLiteral("새 공간"), m_userId);
    QTest::qWait(100);
    QCOMPARE(changes, 2);
}

QTEST_GUILESS_MAIN(TestSupabaseSpaceRepository)
#include "tst_supabase_space_repository.moc"
