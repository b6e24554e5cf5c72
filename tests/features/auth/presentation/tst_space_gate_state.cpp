/*
 * Exercises the gate's state object alone, with no widgets and no server, so the order of its
 * steps can be pinned down exactly. A fixture hands it fakes, and closed latches stop an operation
 * midway so the test can look at the state in between. Stores, their factory and some listeners
 * write into one shared log, which turns lifetimes into a list that can be compared. Work the
 * state postpones to the view's next frame is collected by the fixture and runs when the test
 * calls drawFrame(). Latches and failures meant for the factory have to be set before start(),
 * which builds the state.
 */
#include "await_task.h"
#include "call_latch.h"
#include "core/platform/fake_platform.h"
#include "core/platform/push_notification_coordinator.h"
#include "fake_space_memo_store_factory.h"
#include "features/auth/presentation/space_gate_state.h"
#include "features/memos/application/local_memo_data_failure.h"
#include "features/moderation/application/moderation_controller.h"
#include "features/moderation/fake_moderation_repository.h"
#include "features/spaces/application/space_controller.h"
#include "features/spaces/fake_space_repository.h"
#include "patient_try.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// These ids end up in the log entries, so an expected entry is built from them, such as create:
// followed by the space's id.
const QString kMe = QStringLiteral("user-me");
const QString kOwner = QStringLiteral("user-owner");
const QString kPersonal = QStringLiteral("space-personal");
const QString kShared = QStringLiteral("space-shared");

// The user is its owner and sole member, so losing other spaces leaves this one to fall back to.
SharedSpace personalSpace()
{
    return SharedSpace({kPersonal, QStringLiteral("내 공간"), QStringLiteral("owner"), 0,
                        {SpaceMember(kMe, QStringLiteral("김하나"), QStringLiteral("owner"))}, true});
}

// Owned by someone else, with the user as a member.
SharedSpace sharedSpace()
{
    // The role given here is the signed-in user's and has to agree with that user's entry in the
    // member list.
    return SharedSpace({kShared, QStringLiteral("우리 공간 🙂"), QStringLiteral("member"), 2,
                        {SpaceMember(kOwner, QStringLiteral("박주인"), QStringLiteral("owner")),
                         SpaceMember(kMe, QStringLiteral("김하나"), QStringLiteral("member"))},
                        false});
}

// Stores take the nickname as the user's name, so two users with different nicknames and the same
// id are one person before and after a rename.
SignedInUser userNamed(const QString& nickname)
{
    return SignedInUser(kMe, QStringLiteral("hana@example.com"),
                        Json{{"full_name", "김하나"}, {"nickname", nickname.toStdString()}});
}

// The session of one user over fakes: spaces, moderation, toasts and the lifecycle, a factory of
// recording stores, and a view whose frames the test draws by hand.
struct SessionFixture {
    // Shared with the state, so a test can still question the repository after the state has been
    // destroyed.
    std::shared_ptr<FakeSpaceRepository> spaces = std::make_shared<FakeSpaceRepository>();
    std::shared_ptr<MemorySpaceSelectionStore> selection = std::make_shared<MemorySpaceSelectionStore>();
    std::shared_ptr<FakeModerationRepository> moderationRepository = std::make_shared<FakeModerationRepository>();
    // The config points to this object, and to the lifecycle and coordinator below, without owning
    // them. They are declared before the state and so are destroyed after it.
    ModerationController moderation{moderationRepository};
    FakeAppLifecycle lifecycle;
    PushNotificationCoordinator coordinator;
    // One list for all writers: entries from different objects can be compared in the order in
    // which they happened.
    SessionLog log = std::make_shared<QStringList>();
    // Set before start(): the factory the session makes gets them.
    std::shared_ptr<CallLatch> openLatch;
    // Null, as it starts, lets the local data open normally.
    std::exception_ptr openFailure;
    std::shared_ptr<CallLatch> clearLatch = std::make_shared<CallLatch>();
    // What the backend answers to an account deletion, once the latch is open.
    bool deletionAccepted = true;
    std::shared_ptr<CallLatch> deletionLatch = std::make_shared<CallLatch>();
    // Work waiting for a frame. Nothing here runs by itself, which gives a test full control over
    // what happens before and after drawing.
    std::vector<std::function<void()>> nextFrame;
    // Declared last so that it is destroyed first, while the fakes and the frame queue it refers
    // to still exist.
    std::unique_ptr<SpaceGateState> state;

    // Clears and deletions pass straight through by default; a test that wants to stop one
    // replaces the latch with a closed one.
    SessionFixture()
    {
        spaces->spaces = {personalSpace(), sharedSpace()};
        clearLatch->open();
        deletionLatch->open();
    }

    void start(SignedInUser user = userNamed(QStringLiteral("하나")))
    {
        SpaceGateConfig config;
        // The latches are copied into the factory when it is built. Replacing a fixture member
        // later does not reach a factory that already exists.
        config.memoStoreFactoryBuilder = [this](const QString&) {
            auto factory = std::make_unique<FakeSpaceMemoStoreFactory>(log);
            factory->openLatch = openLatch;
            factory->openFailure = openFailure;
            factory->clearLatch = clearLatch;
            return factory;
        };
        config.spaceRepository = spaces;
        config.spaceSelectionStore = selection;
        config.moderationController = &moderation;
        config.onDeleteAccount = [this](AccountSuccessors) -> QCoro::Task<bool> {
            // Both values are copied before the first suspension. The state may be destroyed while
            // the task waits, and with it the config that holds this lambda and its captures, so
            // nothing may be read through them afterwards.
            const std::shared_ptr<CallLatch> latch = deletionLatch;
            const bool accepted = deletionAccepted;
            co_await latch->wait();
            co_return accepted;
        };
        config.pushNotificationCoordinator = &coordinator;
        config.ports.lifecycle = &lifecycle;
        // The state hands over its postponed work here; it is stored, not run.
        state = std::make_unique<SpaceGateState>(config, std::move(user), [this](std::function<void()> run) {
            nextFrame.push_back(std::move(run));
        });
    }

    // The view has drawn its next frame.
    void drawFrame()
    {
        // The queue is emptied before anything runs, so work that a callback adds waits for the
        // following frame and does not disturb this loop.
        for (const std::function<void()>& run : std::exchange(nextFrame, {}))
            run();
    }

    // The inbox of the space is shown, as the gate shows it.
    SpaceMemoStore* showInboxOf(const QString& spaceId)
    {
        // The order follows the gate: choose the space, ask for its store, then draw. The frame at
        // the end lets go of a store that was replaced, so the test starts with nothing waiting.
        // The state keeps ownership of the result.
        state->selectSpace(spaceId);
        SpaceMemoStore* store = state->storeForSelectedSpace();
        drawFrame();
        return store;
    }

    [[nodiscard]] int countOf(const QString& call) const { return static_cast<int>(log->count(call)); }
};

// Waits for the event loop's deletions.
void processDeletions()
{
    // Delivers pending deleteLater() calls at once without running timers or other events, which
    // keeps the rest of the scene still.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

class TestSpaceGateState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void screenFollowsTheSession_data();
    void screenFollowsTheSession();
    void aReplacedStoreGoesAfterTheViewsNextFrame();
    void storesGoAtOnceOnceTheViewLetGo_data();
    void storesGoAtOnceOnceTheViewLetGo();
    void aRenamedStoreWaitsForTheOpenScreens();
    void aLeftSpaceIsClearedOnceAndGetsNoStoreAgain_data();
    void aLeftSpaceIsClearedOnceAndGetsNoStoreAgain();
    void aToastOpensAFreshInboxOfItsSpace_data();
    void aToastOpensAFreshInboxOfItsSpace();
    void aRefusedDeletionResumesTheStore();
    void deletionsNeverOverlapAndTheFactoryClosesAfterThem();
    void teardownGoesFromTheInsideOut();
};

// Each value names the condition in which the start is stopped or changed. The last one leaves
// everything as the fixture has it.
enum class Setup { loadHeld, loadFailed, noSpace, addingSpace, localDataHeld, localDataDamaged, localDataLocked, ready };

void TestSpaceGateState::screenFollowsTheSession_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<SpaceGateState::Screen>("screen");
    QTest::newRow("the first load runs") << Setup::loadHeld << SpaceGateState::Screen::loadingSpaces;
    QTest::newRow("the first load failed") << Setup::loadFailed << SpaceGateState::Screen::spacesFailed;
    QTest::newRow("no space yet") << Setup::noSpace << SpaceGateState::Screen::firstSpaceSetup;
    QTest::newRow("\"공간 추가\" asked") << Setup::addingSpace << SpaceGateState::Screen::addingSpace;
    QTest::newRow("the local data opens") << Setup::localDataHeld << SpaceGateState::Screen::openingLocalData;
    QTest::newRow("a damaged file") << Setup::localDataDamaged << SpaceGateState::Screen::localDataDamaged;
    QTest::newRow("a locked file") << Setup::localDataLocked << SpaceGateState::Screen::localDataUnavailable;
    QTest::newRow("all ready") << Setup::ready << SpaceGateState::Screen::inbox;
}

// The screen is derived from several conditions at once, so each row breaks or holds a single one.
// The cases that merely wait are then released and have to arrive at the inbox.
void TestSpaceGateState::screenFollowsTheSession()
{
    QFETCH(Setup, setup);
    QFETCH(SpaceGateState::Screen, screen);
    SessionFixture f;
    std::shared_ptr<CallLatch> load;
    switch (setup) {
    case Setup::loadHeld:
        // The returned latch belongs to this one load: the answer is ready but is not delivered
        // until the latch opens.
        load = f.spaces->queueLoad({personalSpace()});
        break;
    case Setup::loadFailed:
        f.spaces->queueLoadFailure(std::make_exception_ptr(AppFailure(QStringLiteral("목록 없음"))));
        break;
    case Setup::noSpace:
        f.spaces->spaces.clear();
        break;
    case Setup::localDataHeld:
        // A new latch is closed, so opening the local data does not finish until the test allows
        // it.
        f.openLatch = std::make_shared<CallLatch>();
        break;
    case Setup::localDataDamaged:
    case Setup::localDataLocked:
        // Both cases carry the same text and differ in the flag alone: true has to give the
        // damaged screen, false the one for data that is unavailable at the moment.
        f.openFailure = std::make_exception_ptr(
            LocalMemoDataFailure(QStringLiteral("file is not a database"), setup == Setup::localDataDamaged));
        break;
    // Nothing to prepare. The setup page is asked for after start(), because the state does not
    // exist yet.
    case Setup::addingSpace:
    case Setup::ready:
        break;
    }
    f.start();
    // Connected after start(), so changes announced during construction are not counted.
    QSignalSpy changes(f.state.get(), &SpaceGateState::changed);
    if (setup == Setup::addingSpace)
        f.state->setShowingSpaceSetup(true);
    QTRY_COMPARE_PATIENT(f.state->screen(), screen);
    // Nothing of the memo data is touched before the inbox asks for it.
    QVERIFY(f.log->filter(QStringLiteral("create:")).isEmpty());

    // Each wait ends in the inbox, and says so.
    if (load)
        load->open();
    // The factory shares this latch, so opening it here lets the waiting database go on.
    if (f.openLatch)
        f.openLatch->open();
    if (setup == Setup::addingSpace)
        f.state->setShowingSpaceSetup(false);
    // The failures and the empty list have no way to the inbox in this test, and the ready case is
    // there already, so these three waits remain.
    if (setup == Setup::loadHeld || setup == Setup::localDataHeld || setup == Setup::addingSpace) {
        QTRY_COMPARE_PATIENT(f.state->screen(), SpaceGateState::Screen::inbox);
        QVERIFY(!changes.isEmpty());
    }
}

// Follows one store from creation to destruction on the gentle path: a newer store takes its
// place, the old page finishes its frame, and the old store goes afterwards.
void TestSpaceGateState::aReplacedStoreGoesAfterTheViewsNextFrame()
{
    SessionFixture f;
    f.start();
    QPointer<SpaceMemoStore> personal = f.showInboxOf(kPersonal);
    const int generation = f.state->inboxGeneration();
    // Expected to stay silent. The signal asks a view to let go at once, which is not needed when
    // the release waits for the frame.
    QSignalSpy releases(f.state.get(), &SpaceGateState::storeAboutToBeReleased);

    // The same space again: the kept store hears its members' names only after the frame.
    QCOMPARE(f.state->storeForSelectedSpace(), personal.data());
    QCOMPARE(f.countOf(QStringLiteral("names:") + kPersonal), 0);
    f.drawFrame();
    QCOMPARE(f.countOf(QStringLiteral("names:") + kPersonal), 1);

    f.state->selectSpace(kShared);
    auto* shared = static_cast<FakeSpaceMemoStore*>(f.state->storeForSelectedSpace());
    QCOMPARE(shared->spaceId(), kShared);
    // A new store gets the members' names when it is made, so no names entry for this space
    // appears in the final log.
    QCOMPARE(shared->authorNames().value(kOwner), QStringLiteral("박주인"));
    // The key is the space's id, a colon and the generation. Switching changes the id part, so the
    // view sees a new key although the generation stays the same.
    QCOMPARE(f.state->inboxKey(), kShared + QStringLiteral(":") + QString::number(generation));
    // The outgoing page may still draw the old store during this frame.
    QVERIFY(personal && !personal->isDisposed());
    f.drawFrame();
    // Disposing happens within the frame, while the object itself is deleted later through the
    // event loop; the two steps are checked separately.
    QVERIFY(personal->isDisposed());
    processDeletions();
    QVERIFY(!personal);
    QCOMPARE(releases.count(), 0);
    QCOMPARE(f.state->inboxGeneration(), generation);
    // The new store is created before the old one is disposed, so the view is not left without a
    // store in between.
    QCOMPARE(*f.log, (QStringList{"create:" + kPersonal, "names:" + kPersonal, "create:" + kShared,
                                  "dispose:" + kPersonal}));
}

// The ways in which a store can become unusable at once, in contrast to a plain switch of spaces.
enum class Release { spaceLost, left, blocked, reloaded, renamed, accountDeleted };

void TestSpaceGateState::storesGoAtOnceOnceTheViewLetGo_data()
{
    QTest::addColumn<Release>("release");
    QTest::newRow("the space is lost") << Release::spaceLost;
    QTest::newRow("the user leaves it") << Release::left;
    QTest::newRow("the user blocks its owner") << Release::blocked;
    QTest::newRow("the list is reloaded") << Release::reloaded;
    QTest::newRow("the name changes") << Release::renamed;
    QTest::newRow("the account is deleted") << Release::accountDeleted;
}

// On these routes the store cannot wait for a frame. The view is told to drop its old inbox and
// then to let go of the store, and both happen before the call that caused it is over.
void TestSpaceGateState::storesGoAtOnceOnceTheViewLetGo()
{
    QFETCH(Release, release);
    SessionFixture f;
    f.start();
    // The helper has drawn its frame, so nothing is queued that could explain a later release.
    QPointer<SpaceMemoStore> shared = f.showInboxOf(kShared);
    const int generation = f.state->inboxGeneration();
    // What the view sees when it is told: a new generation first, then the store that is still
    // whole while it lets go of it.
    QStringList told;
    QObject::connect(f.state.get(), &SpaceGateState::inboxGenerationChanged, f.state.get(),
                     [&] { told << QStringLiteral("generation:") + QString::number(f.state->inboxGeneration()); });
    QObject::connect(f.state.get(), &SpaceGateState::storeAboutToBeReleased, f.state.get(), [&] {
        // Three things must hold when the signal comes: the object exists, it is not disposed, and
        // the state still hands it out. A view can then disconnect from it normally.
        told << (shared && !shared->isDisposed() && f.state->liveStore() == shared ? QStringLiteral("releasing")
                                                                                    : QStringLiteral("gone early"));
    });

    switch (release) {
    case Release::spaceLost:
        // The repository's list changes first and the event follows, because the event only
        // prompts a reload of what is there.
        f.spaces->spaces = {personalSpace()};
        f.spaces->emitMembershipChange();
        break;
    case Release::left:
        awaitTask(f.state->leaveSpace(kShared));
        break;
    case Release::blocked:
        // The owner is a member of the shared space, so blocking this person makes the user lose
        // it.
        awaitTask(f.state->blockMember(kOwner));
        break;
    case Release::reloaded:
        f.state->reloadSpaces(std::nullopt);
        break;
    case Release::renamed:
        // False tells the state that no screens are open over the inbox, so the rename need not
        // wait.
        f.state->setUser(userNamed(QStringLiteral("하나짱")), false);
        break;
    case Release::accountDeleted:
        QVERIFY(awaitTask(f.state->deleteAccount({})));
        break;
    }
    // No frame was drawn.
    QVERIFY(f.log->contains("dispose:" + kShared));
    // If the generation was 3, the list has to be generation:4 and then releasing. A second
    // announcement or the reverse order would fail.
    QCOMPARE(told, (QStringList{QStringLiteral("generation:") + QString::number(generation + 1),
                                QStringLiteral("releasing")}));
    QCOMPARE(f.state->inboxGeneration(), generation + 1);
    QVERIFY(!f.state->liveStore());
}

// Screens lying over the inbox may hold unsaved work on the old store, so a rename leaves it in
// place until the view says they have closed.
void TestSpaceGateState::aRenamedStoreWaitsForTheOpenScreens()
{
    SessionFixture f;
    f.start();
    QPointer<SpaceMemoStore> old = f.showInboxOf(kPersonal);
    QSignalSpy changes(f.state.get(), &SpaceGateState::changed);
    // True means that screens are open, which turns the exchange of stores into a pending one.
    f.state->setUser(userNamed(QStringLiteral("하나짱")), true);
    QCOMPARE(changes.count(), 1);
    QVERIFY(f.state->isRenamePending());
    // Asking for the store must not carry out the pending rename by accident: the same object
    // comes back, still with the old name.
    QCOMPARE(f.state->storeForSelectedSpace(), old.data());
    QCOMPARE(old->currentUserName(), QStringLiteral("하나"));
    // The space controller holds nothing a screen depends on, so it takes the new name
    // immediately.
    QCOMPARE(f.state->spaceController().userName(), QStringLiteral("하나짱"));

    f.state->releaseRenamedStore();
    QVERIFY(!f.state->isRenamePending());
    QVERIFY(old->isDisposed());
    // The release drops the old store, and this request makes the one with the new name.
    QCOMPARE(f.state->storeForSelectedSpace()->currentUserName(), QStringLiteral("하나짱"));
    // Only once.
    f.state->releaseRenamedStore();
    QVERIFY(!f.state->liveStore()->isDisposed());
}

// Each value is another way for two parties to want the same space cleared, or for the list to lag
// behind the clear.
enum class Leave { listenerClearing, listenerCleared, stillListed, blockedTwice };

void TestSpaceGateState::aLeftSpaceIsClearedOnceAndGetsNoStoreAgain_data()
{
    QTest::addColumn<Leave>("leave");
    QTest::newRow("the list's listener clears it meanwhile") << Leave::listenerClearing;
    QTest::newRow("the list's listener has cleared it") << Leave::listenerCleared;
    QTest::newRow("a late reload still lists it") << Leave::stillListed;
    QTest::newRow("two members blocked at once") << Leave::blockedTwice;
}

// Once a space has been left, its data must be cleared a single time and no store may write it
// back. The latch holds the clear open so that the competing parties really meet.
void TestSpaceGateState::aLeftSpaceIsClearedOnceAndGetsNoStoreAgain()
{
    QFETCH(Leave, leave);
    SessionFixture f;
    SharedSpace shared = sharedSpace();
    if (leave == Leave::blockedTwice) {
        // Two blocks need two other people in the same space, so a copy with a third member takes
        // the place of the usual one.
        SharedSpace::Fields fields{kShared, shared.name(), shared.role(), 0, shared.members(), false};
        fields.members.append(SpaceMember(QStringLiteral("user-third"), QStringLiteral("셋째"), QStringLiteral("member")));
        shared = SharedSpace(fields);
        f.spaces->spaces = {personalSpace(), shared};
    }
    f.start();
    f.showInboxOf(kShared);
    // The repository no longer lists the space when the reload comes, so the list's listener
    // notices the loss and wants to clear it as well.
    if (leave == Leave::listenerClearing || leave == Leave::listenerCleared)
        f.spaces->spaces = {personalSpace()};
    // In the remaining case the latch stays open, so the listener's clear can be over before the
    // leaving task asks for its own.
    const bool held = leave != Leave::listenerCleared;
    if (held) {
        f.clearLatch = std::make_shared<CallLatch>();
        // The factory received its latch at start(), so it has to be given the closed one
        // directly; changing the fixture alone would let the clear run through.
        static_cast<FakeSpaceMemoStoreFactory&>(f.state->memoStoreFactory()).clearLatch = f.clearLatch;
    }

    // The tasks begin when they are called. Collecting them first lets both blocks be under way
    // before either is awaited.
    std::vector<QCoro::Task<>> running;
    if (leave == Leave::blockedTwice) {
        running.push_back(f.state->blockMember(kOwner));
        running.push_back(f.state->blockMember(QStringLiteral("user-third")));
    } else {
        running.push_back(f.state->leaveSpace(kShared));
    }
    if (held)
        QTRY_VERIFY_PATIENT(f.state->isClearingSpace(kShared));
    // The user is moved to the personal space while the clear is still running and does not have
    // to wait for it.
    QCOMPARE(f.state->selectedSpace()->id(), kPersonal);
    if (leave == Leave::stillListed) {
        // The switcher still offers it: choosing it shows the wait, and makes no store.
        f.state->selectSpace(kShared);
        QCOMPARE(f.state->screen(), SpaceGateState::Screen::clearingSpace);
    }
    f.clearLatch->open();
    for (QCoro::Task<>& task : running)
        awaitTask(std::move(task));
    QVERIFY(!f.state->isClearingSpace(kShared));
    // Every caller shares the one clear.
    QCOMPARE(f.countOf("clearSpace:" + kShared), 1);
    // The single creation is the one from showInboxOf(); neither the clear nor the renewed
    // selection added another.
    QCOMPARE(f.countOf("create:" + kShared), 1);
    // The clear is over, but the list still names the space. Showing an inbox now would create a
    // store for a space the user has left, so the wait remains.
    if (leave == Leave::stillListed)
        QCOMPARE(f.state->screen(), SpaceGateState::Screen::clearingSpace);
}

void TestSpaceGateState::aToastOpensAFreshInboxOfItsSpace_data()
{
    QTest::addColumn<bool>("beforeStart");
    QTest::newRow("a toast that started the program") << true;
    QTest::newRow("a toast while the inbox shows") << false;
}

void TestSpaceGateState::aToastOpensAFreshInboxOfItsSpace()
{
    QFETCH(bool, beforeStart);
    SessionFixture f;
    if (beforeStart) {
        // No state exists yet, so the coordinator has to keep the request until one asks for it.
        f.coordinator.openSpace(kShared);
        f.start();
        // Compared directly: the waiting request is taken up during construction, before the space
        // list has had to be polled.
        QCOMPARE(f.state->selectedSpace()->id(), kShared);
        QVERIFY(!f.coordinator.pendingSpaceId());
        return;
    }
    f.start();
    QPointer<SpaceMemoStore> personal = f.showInboxOf(kPersonal);
    // The tab and the setup page are both moved away from their resting values, so the checks
    // below show that the toast resets them.
    f.state->setInboxTabIndex(2);
    f.state->setShowingSpaceSetup(true);
    const int generation = f.state->inboxGeneration();
    const qsizetype loads = f.spaces->calls.count(QStringLiteral("loadSpaces"));
    // The screens over the old inbox close before anything is drawn of the new one.
    QStringList told;
    QObject::connect(f.state.get(), &SpaceGateState::inboxGenerationChanged, f.state.get(),
                     [&] { told << QStringLiteral("fresh inbox"); });
    QObject::connect(f.state.get(), &SpaceGateState::changed, f.state.get(),
                     [&] { told << QStringLiteral("drawn:") + f.state->selectedSpace()->id(); });

    f.coordinator.openSpace(kShared);
    // The new generation must come before any redraw, or the new inbox would be drawn beneath
    // screens that belong to the old one.
    QCOMPARE(told.first(), QStringLiteral("fresh inbox"));
    QVERIFY(told.contains("drawn:" + kShared));
    QCOMPARE(f.state->inboxGeneration(), generation + 1);
    QCOMPARE(f.state->inboxTabIndex(), 0);
    QVERIFY(!f.state->isShowingSpaceSetup());
    QCOMPARE(f.state->screen(), SpaceGateState::Screen::inbox);
    // The toast causes one further load, counted from here because the start has already done its
    // own.
    QTRY_COMPARE_PATIENT(f.spaces->calls.count(QStringLiteral("loadSpaces")), loads + 1);
    QVERIFY(!f.coordinator.pendingSpaceId());
    // The frame has not been drawn, so the replaced store is still whole for the page that may be
    // showing it.
    QVERIFY(personal && !personal->isDisposed());
}

void TestSpaceGateState::aRefusedDeletionResumesTheStore()
{
    SessionFixture f;
    f.deletionAccepted = false;
    f.start();
    QPointer<SpaceMemoStore> store = f.showInboxOf(kShared);
    // The argument names a successor for the shared space: its id, then the user who is to take it
    // over.
    QVERIFY(!awaitTask(f.state->deleteAccount({{kShared, kOwner}})));
    QVERIFY(store && !store->isDisposed());
    QCOMPARE(f.state->liveStore(), store.data());
    // The last entry shows that the paused store was set going again, and that nothing was done to
    // it afterwards.
    QCOMPARE(f.log->last(), "resume:" + kShared);
    QVERIFY(!f.log->contains(QStringLiteral("clearAllLocalData")));
    QVERIFY(!f.state->isDeletingAccount());
}

// The account deletion outlives the session that started it and still needs the factory. The
// session may dispose of its store, but closing the factory has to be left to the deletion.
void TestSpaceGateState::deletionsNeverOverlapAndTheFactoryClosesAfterThem()
{
    SessionFixture f;
    f.deletionLatch = std::make_shared<CallLatch>();
    f.start();
    f.showInboxOf(kPersonal);
    auto deleting = f.state->deleteAccount({});
    QVERIFY(f.state->isDeletingAccount());
    // The second request is refused at once. Had it waited for the latch, the test would hang
    // here, as the latch is still closed.
    QVERIFY(!awaitTask(f.state->deleteAccount({})));

    // The successful deletion signs the user out: the session goes while the deletion runs.
    f.state.reset();
    QVERIFY(f.log->contains("dispose:" + kPersonal));
    // The entry without an id comes from the factory. The list compares whole entries, so the
    // store's own entry above does not count.
    QVERIFY(!f.log->contains(QStringLiteral("dispose")));
    f.deletionLatch->open();
    QVERIFY(awaitTask(std::move(deleting)));
    // Clearing needs an open factory, so it has to come first and the closing last.
    QCOMPARE(f.log->mid(f.log->size() - 2), (QStringList{QStringLiteral("clearAllLocalData"), QStringLiteral("dispose")}));
}

void TestSpaceGateState::teardownGoesFromTheInsideOut()
{
    SessionFixture f;
    f.start();
    QPointer<SpaceMemoStore> personal = f.showInboxOf(kPersonal);
    // Selecting without drawing leaves two stores alive: the new one in use and the old one
    // waiting for its frame. The teardown has to deal with both.
    f.state->selectSpace(kShared);
    f.state->storeForSelectedSpace();
    // The controller's end is told in the same log.
    QObject::connect(&f.state->spaceController(), &QObject::destroyed, [log = f.log] {
        log->append(QStringLiteral("spaceController"));
    });
    f.log->clear();

    f.state.reset();
    // The store in use goes first, then the waiting one, then the controller, and the factory last
    // because the stores were made from it.
    QCOMPARE(*f.log, (QStringList{"dispose:" + kShared, "dispose:" + kPersonal, QStringLiteral("spaceController"),
                                  QStringLiteral("dispose")}));
    // No deletions were processed by hand: during teardown the stores are destroyed directly and
    // not left to the event loop.
    QVERIFY(!personal);
    QVERIFY(!f.spaces->isWatching());
    // The frame the view never drew finds nothing left to release.
    f.drawFrame();
    // The queued callback outlived the state. Running it must neither touch the destroyed object
    // nor add a fifth entry to the four from the teardown.
    QCOMPARE(f.log->size(), 4);
}

QTEST_MAIN(TestSpaceGateState)
#include "tst_space_gate_state.moc"
