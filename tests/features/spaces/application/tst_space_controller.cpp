/*
 * Exercises SpaceController against a fake space repository and a selection store that writes to a
 * preference file in a temporary folder. A typical test awaits initialize(), changes what the fake
 * will answer, triggers a refresh or an operation, and checks the list, the new memo counts, the
 * selection and the number of changed signals. Queued loads with latches fix the order in which
 * answers land, which makes overlapping refreshes and a disposal halfway repeatable. A controller
 * must be disposed before it is deleted, and the smart pointer used here takes care of that.
 */
#include "core/platform/preference_store_file.h"
#include "features/auth/failing_preference_store.h"
#include "task_failure.h"
#include "features/spaces/application/space_controller.h"
#include "features/spaces/data/shared_preferences_space_selection_store.h"
#include "features/spaces/domain/space_failure.h"
#include "features/spaces/fake_space_repository.h"
#include "await_task.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orsel;
using orsel::test::awaitTask;
using orsel::test::FakeSpaceRepository;
using orsel::test::spaceOf;

namespace {

const QString kUser = QStringLiteral("user-1");

// Disposes before deleting. Some tests call dispose() themselves and then let this run, so
// dispose() has to tolerate a second call.
struct ControllerDeleter {
    void operator()(SpaceController* controller) const
    {
        controller->dispose();
        delete controller;
    }
};
using ControllerPtr = std::unique_ptr<SpaceController, ControllerDeleter>;

// Counts in list order. Before the first successful load there is no list and the result is empty,
// the same as for a list without spaces.
QList<int> countsOf(const SpaceController& controller)
{
    QList<int> counts;
    // value_or() returns a list of its own, which the loop keeps alive even if spaces() yields a
    // temporary.
    for (const SharedSpace& space : controller.spaces().value_or(QList<SharedSpace>()))
        counts << space.newMemoCount();
    return counts;
}

// Keeps the order of the list, so comparing the result checks the sorting too.
QStringList idsOf(const QList<SharedSpace>& spaces)
{
    QStringList ids;
    for (const SharedSpace& space : spaces)
        ids << space.id();
    return ids;
}

}  // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so no row sees
// the preferences or recorded calls of another.
class TestSpaceController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void initialSelection_data();
    void initialSelection();
    void selectionIsKeptPerUser();
    void firstLoadFailureIsShownLaterOnesOnlyLogged();
    void personalSpaceFailureStopsStart();
    void newerRefreshWinsOverOlderAnswer();
    void newMemoCountBookkeeping();
    void acknowledgeIgnoresSpacesWithoutNewMemos_data();
    void acknowledgeIgnoresSpacesWithoutNewMemos();
    void bookkeepingForgetsUnlistedSpaces();
    void membershipStreamRefreshes();
    void operationsRefreshWithTheirSpace();
    void operationFailuresReachTheCaller();
    void userNameChangeReloads_data();
    void userNameChangeReloads();
    void selectionStoreFailuresAreOnlyLogged();
    void nothingIsAppliedAfterDispose_data();
    void nothingIsAppliedAfterDispose();

private:
    // The default name has no surrounding blanks; userNameChangeReloads() relies on that when it
    // passes the same name with a leading blank.
    ControllerPtr makeController(const QString& userId = kUser, const QString& userName = QStringLiteral("김철수"));
    [[nodiscard]] std::optional<QString> storedSelection(const QString& userId = kUser);

    std::unique_ptr<QTemporaryDir> m_folder;
    // Held by its base type so that a test can replace it with a store that fails.
    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<FakeSpaceRepository> m_repository;
};

// The starting list has the counts 0, 2 and 0, with the personal space first. Several tests
// compare against exactly these values and this order.
void TestSpaceController::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_preferences = std::make_shared<PreferenceStoreFile>(m_folder->path());
    m_repository = std::make_shared<FakeSpaceRepository>();
    m_repository->spaces = {spaceOf(QStringLiteral("personal"), 0, true, QStringLiteral("owner")),
                            spaceOf(QStringLiteral("family"), 2), spaceOf(QStringLiteral("work"), 0)};
}

// Releases the preferences before the folder that holds their file is removed.
void TestSpaceController::cleanup()
{
    m_repository.reset();
    m_preferences.reset();
    m_folder.reset();
}

// Each controller gets its own selection store over the shared preferences, so two controllers can
// meet only in the stored data. Replace m_preferences or m_repository before calling this, since
// the controller keeps what it is given here.
ControllerPtr TestSpaceController::makeController(const QString& userId, const QString& userName)
{
    return ControllerPtr(new SpaceController(
        m_repository, std::make_shared<SharedPreferencesSpaceSelectionStore>(m_preferences), userId, userName));
}

// Reads through a new store object, so the result is what reached the preferences and not what a
// controller remembers.
std::optional<QString> TestSpaceController::storedSelection(const QString& userId)
{
    return awaitTask(SharedPreferencesSpaceSelectionStore(m_preferences).readSelectedSpaceId(userId));
}

// The order of preference is the toast's space, then the stored one, then the first in the list.
// An id that is not in the loaded list is passed over, as the last two rows show.
void TestSpaceController::initialSelection_data()
{
    QTest::addColumn<std::optional<QString>>("toastSpace");
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<QString>("expected");
    using Id = std::optional<QString>;
    QTest::newRow("nothing stored") << Id() << Id() << QStringLiteral("personal");
    QTest::newRow("stored selection") << Id() << Id(QStringLiteral("work")) << QStringLiteral("work");
    QTest::newRow("toast over stored") << Id(QStringLiteral("family")) << Id(QStringLiteral("work"))
                                       << QStringLiteral("family");
    QTest::newRow("stored space was left") << Id() << Id(QStringLiteral("left-space")) << QStringLiteral("personal");
    QTest::newRow("toast of an unknown space") << Id(QStringLiteral("gone")) << Id() << QStringLiteral("personal");
}

void TestSpaceController::initialSelection()
{
    QFETCH(std::optional<QString>, toastSpace);
    QFETCH(std::optional<QString>, stored);
    QFETCH(QString, expected);
    // Has to be written before initialize(), which reads it.
    if (stored)
        awaitTask(SharedPreferencesSpaceSelectionStore(m_preferences).writeSelectedSpaceId(kUser, *stored));
    const auto controller = makeController();
    QSignalSpy changed(controller.get(), &SpaceController::changed);
    awaitTask(controller->initialize(toastSpace));

    // The list and the selection arrive in one signal, so a screen never draws the new list with
    // no selection yet.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(idsOf(*controller->spaces()), (QStringList{"personal", "family", "work"}));
    QCOMPARE(controller->selectedSpaceId(), std::optional<QString>(expected));
    QCOMPARE(controller->selectedSpace()->id(), expected);
    // The outcome is written back even when it is a fallback: a stored "left-space" is replaced by
    // "personal".
    QCOMPARE(storedSelection(), std::optional<QString>(expected));
    QVERIFY(!controller->error());
    // The personal space is ensured before the list is loaded, so that the first list can already
    // contain it.
    QCOMPARE(m_repository->calls.first(), QStringLiteral("ensurePersonalSpace"));
    QCOMPARE(m_repository->watchedUserId, kUser);
}

// Both controllers write to the same preferences, so the selections stay apart only if the store
// keeps them by user id. The second id contains non-ASCII text to cover such keys as well.
void TestSpaceController::selectionIsKeptPerUser()
{
    const auto first = makeController(QStringLiteral("user-1"));
    awaitTask(first->initialize(std::nullopt));
    first->selectSpace(QStringLiteral("work"));
    const auto second = makeController(QStringLiteral("사용자-2"));
    awaitTask(second->initialize(std::nullopt));
    second->selectSpace(QStringLiteral("family"));

    QCOMPARE(storedSelection(QStringLiteral("user-1")), std::optional<QString>(QStringLiteral("work")));
    QCOMPARE(storedSelection(QStringLiteral("사용자-2")), std::optional<QString>(QStringLiteral("family")));

    // Selecting what is already selected must not signal, while a different id must, even an
    // unlisted one.
    QSignalSpy changed(first.get(), &SpaceController::changed);
    first->selectSpace(QStringLiteral("work"));
    QCOMPARE(changed.count(), 0);
    // An unlisted id is kept; the shown space falls back to the first one.
    first->selectSpace(QStringLiteral("elsewhere"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(first->selectedSpace()->id(), QStringLiteral("personal"));
}

// An error is shown only while there is no list to show. Once a list has been loaded, a failed
// refresh keeps it, leaves error() empty and goes to the debug log.
void TestSpaceController::firstLoadFailureIsShownLaterOnesOnlyLogged()
{
    // A queued failure is used up by one load, so the refresh further down succeeds without any
    // clean-up.
    m_repository->queueLoadFailure(std::make_exception_ptr(SpaceFailure(QStringLiteral("connection refused"))));
    const auto controller = makeController();
    awaitTask(controller->initialize(std::nullopt));
    QVERIFY(!controller->spaces());
    QCOMPARE(test::failureMessage<SpaceFailure>(controller->error()), QStringLiteral("connection refused"));
    // The stream still starts, so a later membership change can recover.
    QVERIFY(m_repository->isWatching());

    awaitTask(controller->refresh());
    QVERIFY(controller->spaces());
    QVERIFY(!controller->error());

    m_repository->queueLoadFailure(std::make_exception_ptr(SpaceFailure(QStringLiteral("timeout"))));
    QSignalSpy changed(controller.get(), &SpaceController::changed);
    // Also an expectation: Qt Test fails the function if the announced message never appears.
    QTest::ignoreMessage(QtDebugMsg, "Space refresh failed: timeout");
    awaitTask(controller->refresh());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(controller->spaces()->size(), 3);
    QVERIFY(!controller->error());
}

// When the personal space can't be ensured, the start ends there: the call list holds no load and
// nothing is watched.
void TestSpaceController::personalSpaceFailureStopsStart()
{
    m_repository->ensureFailure = std::make_exception_ptr(SpaceFailure(QStringLiteral("permission denied")));
    const auto controller = makeController();
    QSignalSpy changed(controller.get(), &SpaceController::changed);
    awaitTask(controller->initialize(std::nullopt));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(test::failureMessage<SpaceFailure>(controller->error()), QStringLiteral("permission denied"));
    QCOMPARE(m_repository->calls, QStringList{QStringLiteral("ensurePersonalSpace")});

    // A manual refresh brings the list and clears the error, but it doesn't make up for the
    // skipped start of the membership stream.
    awaitTask(controller->refresh());
    QCOMPARE(controller->spaces()->size(), 3);
    QVERIFY(!controller->error());
    QVERIFY(!m_repository->isWatching());
}

// Two refreshes overlap and their answers arrive in reverse. Only the answer to the latest request
// may be applied, whatever the order of arrival.
void TestSpaceController::newerRefreshWinsOverOlderAnswer()
{
    const auto controller = makeController();
    awaitTask(controller->initialize(std::nullopt));
    const auto older =
        m_repository->queueLoad({spaceOf(QStringLiteral("personal"), 0, true), spaceOf(QStringLiteral("old"))});
    const auto newer =
        m_repository->queueLoad({spaceOf(QStringLiteral("personal"), 0, true), spaceOf(QStringLiteral("new"))});
    // Queued loads are handed out in order, so this call gets the answer with "old" and the next
    // one the answer with "new". Swapping the two lines would turn the test around.
    auto first = controller->refresh(QStringLiteral("old"));
    auto second = controller->refresh();
    QSignalSpy changed(controller.get(), &SpaceController::changed);

    // The newer answer is applied first. The older one then finds itself outdated and changes
    // nothing, which is why a single signal is counted below.
    newer->open();
    awaitTask(std::move(second));
    older->open();
    awaitTask(std::move(first));

    QCOMPARE(changed.count(), 1);
    QCOMPARE(idsOf(*controller->spaces()), (QStringList{"personal", "new"}));
    // The older refresh asked for "old", which the newer list does not have.
    QCOMPARE(controller->selectedSpaceId(), std::optional<QString>(QStringLiteral("personal")));
}

// The shown count is the backend's count minus the memos acknowledged here that the backend has
// not counted yet. Each drop in the backend's count uses up that many acknowledgements, so that a
// seen memo is not subtracted twice.
void TestSpaceController::newMemoCountBookkeeping()
{
    m_repository->spaces = {spaceOf(QStringLiteral("personal"), 0, true), spaceOf(QStringLiteral("family"), 3)};
    const auto controller = makeController();
    awaitTask(controller->initialize(std::nullopt));
    QSignalSpy changed(controller.get(), &SpaceController::changed);

    // Each call takes one off and signals once: 3 becomes 2, then 1.
    controller->acknowledgeNewMemo(QStringLiteral("family"));
    controller->acknowledgeNewMemo(QStringLiteral("family"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(countsOf(*controller), (QList<int>{0, 1}));

    // The backend has counted one of the two seen memos so far.
    m_repository->spaces = {spaceOf(QStringLiteral("personal"), 0, true), spaceOf(QStringLiteral("family"), 2)};
    awaitTask(controller->refresh());
    // The backend went from 3 to 2, which settles one acknowledgement and leaves one: 2 - 1 = 1.
    // Subtracting both again would show 0.
    QCOMPARE(countsOf(*controller), (QList<int>{0, 1}));

    // Now it has counted both: the local bookkeeping ends.
    m_repository->spaces = {spaceOf(QStringLiteral("personal"), 0, true), spaceOf(QStringLiteral("family"), 1)};
    awaitTask(controller->refresh());
    // The drop from 2 to 1 settles the last acknowledgement, so the backend's 1 is shown as it is.
    QCOMPARE(countsOf(*controller), (QList<int>{0, 1}));

    // With no acknowledgement left, 4 is shown in full. A forgotten one would make it 3.
    m_repository->spaces = {spaceOf(QStringLiteral("personal"), 0, true), spaceOf(QStringLiteral("family"), 4)};
    awaitTask(controller->refresh());
    QCOMPARE(countsOf(*controller), (QList<int>{0, 4}));
}

// None of these ids has anything to take off: a count of 0 must not become -1, and an unknown or
// empty id matches no space.
void TestSpaceController::acknowledgeIgnoresSpacesWithoutNewMemos_data()
{
    QTest::addColumn<QString>("spaceId");
    QTest::newRow("count 0") << QStringLiteral("work");
    QTest::newRow("not listed") << QStringLiteral("없는 공간");
    QTest::newRow("empty id") << QString();
}

void TestSpaceController::acknowledgeIgnoresSpacesWithoutNewMemos()
{
    QFETCH(QString, spaceId);
    const auto controller = makeController();
    controller->acknowledgeNewMemo(QStringLiteral("family"));  // before any list: nothing
    awaitTask(controller->initialize(std::nullopt));
    QSignalSpy changed(controller.get(), &SpaceController::changed);
    controller->acknowledgeNewMemo(spaceId);
    QCOMPARE(changed.count(), 0);
    // The 2 for "family" also shows that the acknowledgement made before the first list was
    // dropped and not saved up, which would have given 1.
    QCOMPARE(countsOf(*controller), (QList<int>{0, 2, 0}));
}

// An acknowledgement lives only as long as its space is listed. Here 2 - 1 = 1 is shown at first,
// then the space vanishes for one refresh, and on its return the full 2 must appear.
void TestSpaceController::bookkeepingForgetsUnlistedSpaces()
{
    const auto controller = makeController();
    awaitTask(controller->initialize(std::nullopt));
    controller->acknowledgeNewMemo(QStringLiteral("family"));
    QCOMPARE(countsOf(*controller), (QList<int>{0, 1, 0}));

    // The user left and rejoined: the old acknowledgement must not lower the new count.
    m_repository->spaces = {spaceOf(QStringLiteral("personal"), 0, true)};
    awaitTask(controller->refresh());
    m_repository->spaces = {spaceOf(QStringLiteral("personal"), 0, true), spaceOf(QStringLiteral("family"), 2)};
    awaitTask(controller->refresh());
    QCOMPARE(countsOf(*controller), (QList<int>{0, 2}));
}

// Each membership event leads to a reload, but a signal follows only when the loaded list differs
// from the current one.
void TestSpaceController::membershipStreamRefreshes()
{
    const auto controller = makeController();
    awaitTask(controller->initialize(std::nullopt));
    QSignalSpy changes(controller.get(), &ChangeNotifier::changed);
    // An event whose refresh finds the same list tells the screens nothing; a new space does.
    const int loads = int(m_repository->calls.filter(QStringLiteral("loadSpaces")).size());
    // The fake's list is unchanged, so this event costs one more load and nothing else.
    m_repository->emitMembershipChange();
    QTRY_COMPARE(int(m_repository->calls.filter(QStringLiteral("loadSpaces")).size()), loads + 1);
    // The wait above ends when the load is requested. This gives the refresh a chance to apply its
    // answer, so the check for silence means something.
    QCoreApplication::processEvents();
    QCOMPARE(changes.size(), 0);
    m_repository->spaces.append(spaceOf(QStringLiteral("joined elsewhere")));
    m_repository->emitMembershipChange();
    QTRY_COMPARE(controller->spaces()->size(), 4);
    QCOMPARE(changes.size(), 1);

    // An error on the stream is logged and doesn't end the watch; that takes the dispose() below.
    QTest::ignoreMessage(QtDebugMsg, "Space membership realtime is unavailable: channel closed");
    m_repository->emitMembershipError(QStringLiteral("channel closed"));

    controller->dispose();
    QVERIFY(!m_repository->isWatching());
}

// Creating, joining and leaving each reload the list before their task finishes. A created or
// joined space also becomes the selected one.
void TestSpaceController::operationsRefreshWithTheirSpace()
{
    const auto controller = makeController();
    awaitTask(controller->initialize(std::nullopt));

    // The fake's list is extended by hand before the call, because the refresh within
    // createSpace() must already find the new space to select it.
    m_repository->spaces.append(spaceOf(QStringLiteral("space-new"), 0, false, QStringLiteral("owner")));
    const CreatedSpace created = awaitTask(controller->createSpace(QStringLiteral("우리 집 🏠")));
    QCOMPARE(created.inviteCode, QStringLiteral("ABCD2345"));
    QCOMPARE(m_repository->calls.filter(QStringLiteral("createSpace")),
             QStringList{QStringLiteral("createSpace:우리 집 🏠")});
    QCOMPARE(controller->selectedSpaceId(), std::optional<QString>(QStringLiteral("space-new")));

    m_repository->spaces.append(spaceOf(QStringLiteral("space-joined")));
    QCOMPARE(awaitTask(controller->joinSpace(QStringLiteral("ZXCV7890"))), QStringLiteral("space-joined"));
    QCOMPARE(controller->selectedSpaceId(), std::optional<QString>(QStringLiteral("space-joined")));
    QCOMPARE(storedSelection(), std::optional<QString>(QStringLiteral("space-joined")));

    // Takes "space-joined" out of the list before the call. The refresh then no longer finds the
    // selected space, and the selection falls back to the first one.
    m_repository->spaces.removeLast();
    awaitTask(controller->leaveSpace(QStringLiteral("space-joined")));
    QCOMPARE(controller->selectedSpaceId(), std::optional<QString>(QStringLiteral("personal")));

    QCOMPARE(awaitTask(controller->inviteTo(QStringLiteral("family"))), QStringLiteral("NEWCODE1"));
}

// A failed operation throws to whoever awaits it. It neither sets error(), which is for loading,
// nor reloads the list.
void TestSpaceController::operationFailuresReachTheCaller()
{
    const auto controller = makeController();
    awaitTask(controller->initialize(std::nullopt));
    m_repository->operationFailure =
        std::make_exception_ptr(SpaceFailure(QStringLiteral("invalid or expired invite code")));
    const int loadsBefore = m_repository->calls.count(QStringLiteral("loadSpaces"));

    QCOMPARE(test::failureMessage<SpaceFailure>(test::waitForFailure(controller->joinSpace(QStringLiteral("BAD")))),
             QStringLiteral("invalid or expired invite code"));
    QCOMPARE(test::failureMessage<SpaceFailure>(test::waitForFailure(controller->createSpace(QStringLiteral("x")))),
             QStringLiteral("invalid or expired invite code"));
    QCOMPARE(test::failureMessage<SpaceFailure>(test::waitForFailure(controller->leaveSpace(QStringLiteral("work")))),
             QStringLiteral("invalid or expired invite code"));
    QCOMPARE(test::failureMessage<SpaceFailure>(test::waitForFailure(controller->inviteTo(QStringLiteral("work")))),
             QStringLiteral("invalid or expired invite code"));
    QCOMPARE(m_repository->calls.count(QStringLiteral("loadSpaces")), loadsBefore);
    QVERIFY(!controller->error());
}

// An empty expected name means that no reload may happen. Names are trimmed before they are
// compared, so a leading blank alone is no change, and a blank name is ignored.
void TestSpaceController::userNameChangeReloads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expectedName");
    QTest::newRow("new name") << QStringLiteral("  철수 🐻 ") << QStringLiteral("철수 🐻");
    QTest::newRow("same name") << QStringLiteral(" 김철수") << QString();
    QTest::newRow("blank") << QStringLiteral("   ") << QString();
}

void TestSpaceController::userNameChangeReloads()
{
    QFETCH(QString, name);
    QFETCH(QString, expectedName);
    const auto controller = makeController();
    awaitTask(controller->initialize(std::nullopt));
    const QStringList before = m_repository->loadNames;
    controller->updateUserName(name);
    if (expectedName.isEmpty()) {
        QCOMPARE(m_repository->loadNames, before);
        QCOMPARE(controller->userName(), QStringLiteral("김철수"));
    } else {
        // updateUserName() is not awaited, so the load it triggers is polled for.
        QTRY_COMPARE(m_repository->loadNames.size(), before.size() + 1);
        QCOMPARE(m_repository->loadNames.last(), expectedName);
        QCOMPARE(controller->userName(), expectedName);
    }
}

// Neither reading nor writing the stored selection may stop the controller: the selection goes on
// working in memory.
void TestSpaceController::selectionStoreFailuresAreOnlyLogged()
{
    // Must come before makeController(), which passes the preferences on to the store.
    m_preferences = std::make_shared<test::FailingPreferenceStore>();
    const auto controller = makeController();
    // The start touches the store twice, once to read the last selection and once to save the
    // fallback, and both attempts fail.
    QTest::ignoreMessage(QtDebugMsg, "Last selected space could not be restored: disk unavailable");
    QTest::ignoreMessage(QtDebugMsg, "Last selected space could not be saved: disk unavailable");
    awaitTask(controller->initialize(std::nullopt));
    QCOMPARE(controller->selectedSpaceId(), std::optional<QString>(QStringLiteral("personal")));
    // An announced message covers one occurrence only, so the save caused by selectSpace() needs
    // its own.
    QTest::ignoreMessage(QtDebugMsg, "Last selected space could not be saved: disk unavailable");
    controller->selectSpace(QStringLiteral("work"));
    QCOMPARE(controller->selectedSpace()->id(), QStringLiteral("work"));
}

void TestSpaceController::nothingIsAppliedAfterDispose_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("disposed") << false;
    QTest::newRow("deleted") << true;
}

// Ends the controller while its first load is still on the way. The late answer must then leave no
// trace: no signal, no watch, no list and nothing stored.
void TestSpaceController::nothingIsAppliedAfterDispose()
{
    QFETCH(bool, deleted);
    auto controller = makeController();
    // Queued before initialize(), so that the start stops at this load until the latch opens.
    const auto latch = m_repository->queueLoad({spaceOf(QStringLiteral("late"))});
    auto initializing = controller->initialize(std::nullopt);
    QSignalSpy changed(controller.get(), &SpaceController::changed);
    controller->dispose();
    // The pending coroutine outlives the controller in this row, so after resuming it must not
    // touch any member without first checking that the object still exists.
    if (deleted)
        controller.reset();
    latch->open();
    // The task has to finish even though its controller is gone; otherwise a caller awaiting it
    // would hang.
    awaitTask(std::move(initializing));

    QCOMPARE(changed.count(), 0);
    QVERIFY(!m_repository->isWatching());
    QCOMPARE(storedSelection(), std::nullopt);
    if (!deleted) {
        QVERIFY(!controller->spaces());
        // On a disposed controller these calls are harmless no-ops, and the refresh still
        // completes. The deleted row skips them, as there is no object to call.
        awaitTask(controller->refresh(QStringLiteral("family")));
        controller->selectSpace(QStringLiteral("work"));
        controller->acknowledgeNewMemo(QStringLiteral("family"));
        QVERIFY(!controller->spaces());
        QVERIFY(!controller->selectedSpaceId());
    }
}

// The tests need an event loop but no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestSpaceController)
#include "tst_space_controller.moc"
