/*
 * Takes a signed-in user through the gate that stands between login and the inbox, with a scripted
 * test backend behind it. A test prepares users, spaces and backend answers first, then signs in
 * through the login page and acts through the buttons on screen or the callbacks in the inbox's
 * config. What happened is read back from the gate's state, the widget tree, the backend's request
 * log and the store factory's call log. Loads, the membership stream and deferred deletions finish
 * later, so those results are polled; a plain comparison right after an action means the effect
 * must already be there. A QPointer that turns null is the sign that a store or screen was really
 * destroyed.
 */
#include "await_task.h"
#include "core/database/app_database.h"
#include "core/database/damaged_database_file.h"
#include "core/platform/application_support_folder.h"
#include "core/presentation/message_bar_model.h"
#include "core/presentation/navigator.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/root_stack.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/presentation/invite_code_dialog.h"
#include "features/auth/presentation/space_gate.h"
#include "features/auth/presentation/space_gate_state.h"
#include "features/auth/presentation/space_load_error.h"
#include "features/auth/presentation/space_setup_page.h"
#include "features/auth/presentation/supabase_app_gate.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/spaces/application/space_controller.h"
#include "gate_fixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include "patient_try.h"

#include <QTest>
#include <QTimer>

using namespace orsel;
using namespace orsel::test;

namespace {

// Registers the user and is typed into the login page, so both uses have to agree; the inbox's
// account e-mail is compared with it too.
const QString kHana = QStringLiteral("hana@example.com");

// A screen pushed over the inbox that reads its store while it is shown, as a detail screen
// does; it notes when the store it reads was already released.
class StoreReader final : public QWidget {
public:
    // The store is borrowed. The flag is shared because a test reads it after this widget has been
    // destroyed.
    StoreReader(MemoStore* store, std::shared_ptr<bool> readReleasedStore)
        : m_store(store), m_readReleasedStore(std::move(readReleasedStore))
    {
        // With this as the context object, the connection ends when the widget is destroyed, so a
        // late tick cannot reach a dead screen.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Hidden screens are exempt: a covered or closing screen does not read, so a release
            // at that moment is no error.
            if (!isVisible())
                return;
            // The flag is set and not reset, so one bad read stays on record however many good
            // ticks follow.
            if (m_store->isDisposed())
                *m_readReleasedStore = true;
            // The read itself is the point, as a drawing screen would do it; the result is
            // dropped.
            [[maybe_unused]] const auto memos = m_store->memos();
        });
        // Two milliseconds between reads leave little time in which a store could be released
        // under a visible screen without a tick meeting it.
        m_timer.start(2);
    }

private:
    // A plain pointer does not notice destruction. The store object must therefore outlive the
    // time in which this widget is visible.
    MemoStore* m_store;
    std::shared_ptr<bool> m_readReleasedStore;
    QTimer m_timer;
};

// Adds two accounts to the gate fixture: the user who signs in and a second one who owns the
// spaces that user merely joins. Both exist before start(), so a test can set up spaces that are
// already there at the first load.
struct SpacesFixture : GateFixture {
    QString user;
    QString owner;

    SpacesFixture()
    {
        user = createUser(kHana, QStringLiteral("김하나"));
        owner = createUser(QStringLiteral("owner@example.com"), QStringLiteral("박주인"));
    }

    // A shared space of the owner with the user as a member.
    QString sharedSpace(const QString& name)
    {
        // The owner comes in through addSpace and the user through addMember, so the space has two
        // members and the signed-in user is not its owner.
        const QString id = accounts.addSpace(name, owner);
        accounts.addMember(id, user);
        return id;
    }

    // Spaces added before this call belong to the first load; spaces added afterwards have to
    // arrive through the membership stream.
    void signedInToInbox()
    {
        start();
        signInThroughPage(kHana);
        // A failed QVERIFY would return from this helper and let the test run on without an inbox,
        // so a timeout of one minute ends the program instead.
        if (!QTest::qWaitFor([this] { return inbox(); }, 60000))
            qFatal("no inbox");
    }

    // Also answers false while the gate shows something other than an inbox, which makes it fit
    // for polling during a switch.
    [[nodiscard]] bool showsInboxOf(const QString& spaceId) const
    {
        return inbox() && inbox()->config().space.id == spaceId;
    }

    // Needs a visible gate and a loaded list, since both are dereferenced unchecked. A list
    // without a personal space gives a null string.
    [[nodiscard]] QString personalSpace() const
    {
        for (const SharedSpace& space : *spaceGate()->state().spaceController().spaces()) {
            if (space.isPersonal())
                return space.id();
        }
        return {};
    }

    // Goes through the callback the inbox itself was given, so an inbox must be showing. Read
    // inbox() again afterwards, because a switch can replace the page.
    void open(const QString& spaceId)
    {
        inbox()->config().space.onSelectSpace(spaceId);
        if (!QTest::qWaitFor([&] { return showsInboxOf(spaceId); }, 60000))
            qFatal("the space did not open");
    }

    // Matches whole log entries, so the clear of another space is not counted. A result of 1
    // proves that several parties interested in the same clear shared it.
    [[nodiscard]] int clearsOf(const QString& spaceId) const
    {
        return static_cast<int>(factoryLog->calls.count(QStringLiteral("clearSpace:") + spaceId));
    }

    // No current message gives an empty string, so a test can poll for a text before the bar
    // appears.
    [[nodiscard]] QString messageBar() const
    {
        const MessageBarEntry* entry = stack->messageBars()->current();
        return entry ? entry->text : QString();
    }
};

}  // namespace

// Slots ending in _data supply the rows for the slot of the same name. Each test builds its own
// fixture, so no users, spaces or logs carry over.
class TestSpaceGate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failedFirstLoadShowsTheWordedError();
    void retryAfterAFailedPersonalSpaceRunsTheWholeStart();
    void aSpaceArrivingWhileOneIsMadeKeepsTheSetupPage();
    void leavingWhileADetailScreenIsOpen();
    void losingTheSpaceWhileADetailScreenIsOpen();
    void toastOpensAFreshInboxOfItsSpace();
    void switchingSpacesReleasesTheOldStoreAfterTheNextFrame();
    void inboxFieldsFollowTheSpace();
    void notificationSettingsOnlyWhereTheDesktopHasAPage_data();
    void notificationSettingsOnlyWhereTheDesktopHasAPage();
    void blockingAMemberClearsEverySharedSpace();
    void invitations();
    void failedAccountDeletionKeepsTheStoreSyncing();
    void signOutDuringAccountDeletionLeavesTheDatabaseToIt();
    void nameChangeMakesAStoreWithTheNewName();
    void sharingIntoAnotherSpaceSwitchesToIt();
    void damagedLocalDataIsALoadError_data();
    void damagedLocalDataIsALoadError();
};

// The error page lives briefly here, because a later reload succeeds and replaces it with the
// inbox. The test therefore stops the start at its first request, installs a listener, and lets
// the failure happen under its eyes.
void TestSpaceGate::failedFirstLoadShowsTheWordedError()
{
    SpacesFixture f;
    // Holding this request keeps the gate on its loading page until the listener is connected.
    // Without it the error could come and go unseen.
    f.server.backend.holdNext(QStringLiteral("/rest/v1/rpc/ensure_personal_space"));
    // One failure is queued, so the first list request gets the 503 and the next one is answered
    // normally.
    f.server.backend.failNext(QStringLiteral("/rest/v1/space_members"), 1, 503,
                              Json{{"code", "PGRST000"}, {"message", "database unavailable"}});
    f.start();
    f.signInThroughPage(kHana);
    QTRY_VERIFY_PATIENT(f.spaceGate() && f.server.backend.heldCount() == 1);
    QVERIFY(f.find(QStringLiteral("orselBimLoadingPage")));
    // Read when the gate has just been redrawn: the membership stream that starts right after
    // the failed load reloads the list by itself.
    QString shown;
    // Qt calls slots in connection order, so this one runs after the listeners that were connected
    // before it. The text is copied out, since the label goes away with the error page.
    QObject::connect(&f.spaceGate()->state().spaceController(), &ChangeNotifier::changed, f.window.get(), [&] {
        if (qobject_cast<SpaceLoadError*>(f.spaceGate()->content()))
            shown = static_cast<QLabel*>(f.find(QStringLiteral("spaceLoadErrorMessage")))->text();
    });
    f.server.backend.releaseHeld();
    // Polls the copy and not the page, which may already have given way to the inbox.
    QTRY_VERIFY_PATIENT(shown.contains(QStringLiteral("database unavailable")));
    QTRY_VERIFY_PATIENT(f.inbox());
    QCOMPARE(f.inbox()->config().space.id.value_or(QString()), f.personalSpace());
}

void TestSpaceGate::damagedLocalDataIsALoadError_data()
{
    // Both kinds of damage have to end in the same message and leave the file alone, whether the
    // header or a later page is hit.
    QTest::addColumn<DatabaseDamage>("damage");
    QTest::newRow("first bytes overwritten") << DatabaseDamage::header;
    QTest::newRow("garbage in a middle page") << DatabaseDamage::middlePage;
}

void TestSpaceGate::damagedLocalDataIsALoadError()
{
    QFETCH(DatabaseDamage, damage);
    SpacesFixture f;
    // Built from the same folder and naming function as the program's own path, with the user's
    // id, so that sign-in finds this file and does not create a fresh one.
    const QString path =
        QDir(applicationSupportFolder()).filePath(AppDatabase::userDatabaseName(f.user) + QStringLiteral(".sqlite"));
    writeMemoDatabase(path, f.user, 300);
    damageDatabaseFile(path, damage);
    // Taken after the damage was done: later digests are compared with the damaged bytes, not with
    // the healthy database.
    const QByteArray damaged = fileDigest(path);
    f.start();
    f.signInThroughPage(kHana);
    const QString message =
        QStringLiteral("이 컴퓨터에 저장된 메모 파일이 손상되어 열 수 없습니다. 파일은 바꾸지 않고 그대로 두었습니다.");
    // Answers an empty string while there is no gate or while it shows something else, so it can
    // be polled from the first moment after sign-in.
    const auto shownError = [&] {
        auto* label = qobject_cast<SpaceLoadError*>(f.spaceGate() ? f.spaceGate()->content() : nullptr)
                          ? static_cast<QLabel*>(f.find(QStringLiteral("spaceLoadErrorMessage")))
                          : nullptr;
        return label ? label->text() : QString();
    };
    QTRY_COMPARE_PATIENT(shownError(), message);
    QVERIFY(!f.inbox());

    // Still damaged: the retry tells it again, and nothing was written into the file.
    static_cast<QAbstractButton*>(f.find(QStringLiteral("spaceLoadRetryButton")))->click();
    // Checked right after the click, with no event loop between. The old error must be gone at
    // once, or the next wait would be satisfied by the message of the first attempt.
    QVERIFY(!qobject_cast<SpaceLoadError*>(f.spaceGate()->content()));
    QTRY_COMPARE_PATIENT(shownError(), message);
    // The list is joined because contains() on a string list needs a whole entry, while here any
    // entry with this prefix, for whatever space, is a failure.
    QVERIFY(!f.factoryLog->calls.join(u' ').contains(QStringLiteral("create:")));
    QCOMPARE(fileDigest(path), damaged);

    // Once the user moved the file aside, the retry opens a new database and the inbox.
    QVERIFY(QFile::rename(path, path + QStringLiteral(".damaged")));
    // The button is looked up again because the second failure built a new error page.
    static_cast<QAbstractButton*>(f.find(QStringLiteral("spaceLoadRetryButton")))->click();
    QTRY_VERIFY_PATIENT(f.inbox());
    // The file that was moved aside must keep its bytes as well: the new database starts from
    // nothing and does not read its way back into the old one.
    QCOMPARE(fileDigest(path + QStringLiteral(".damaged")), damaged);
}

// The start has several steps, and the first of them fails. Retrying must begin again at that step
// and still reach the later ones, including the membership stream, which is why the test goes on
// after the inbox appears.
void TestSpaceGate::retryAfterAFailedPersonalSpaceRunsTheWholeStart()
{
    SpacesFixture f;
    // The server's English sentence is not what the page shows: this refusal is translated into
    // the Korean text compared below.
    f.server.backend.failNext(QStringLiteral("/rest/v1/rpc/ensure_personal_space"), 1, 400,
                              Json{{"code", "P0001"}, {"message", "user already belongs to this space"}});
    f.start();
    f.signInThroughPage(kHana);
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("spaceLoadErrorMessage")));
    QCOMPARE(static_cast<QLabel*>(f.find(QStringLiteral("spaceLoadErrorMessage")))->text(),
             QStringLiteral("이미 참여한 공간입니다."));
    static_cast<QAbstractButton*>(f.find(QStringLiteral("spaceLoadRetryButton")))->click();
    QTRY_VERIFY_PATIENT(f.inbox());
    // One request failed and one came from the retry. A count of 1 would mean the retry merely
    // reloaded the list.
    QCOMPARE(f.server.backend.requests(QStringLiteral("/rest/v1/rpc/ensure_personal_space")).size(), 2);

    // The membership stream runs: a space the user is added to elsewhere shows up.
    const QString added = f.sharedSpace(QStringLiteral("새 공간"));
    // Two destinations are the personal space and the added one, and the newcomer stands last.
    QTRY_COMPARE_PATIENT(f.inbox()->config().space.destinations.size(), 2);
    QCOMPARE(f.inbox()->config().space.destinations.last().spaceId, added);
}

// The membership stream can bring a space while the user is making one: the setup page stays
// until its own reload, so the new space's invite code is shown.
void TestSpaceGate::aSpaceArrivingWhileOneIsMadeKeepsTheSetupPage()
{
    // The plain fixture is enough, since no second user takes part.
    GateFixture f;
    // Answering null creates no personal space, so the user's list stays empty and the gate offers
    // the setup page.
    f.server.backend.registerProcedure(QStringLiteral("ensure_personal_space"),
                                       [](TestBackend&, const ProcedureCall&) -> Json { return nullptr; });
    const QString user = f.createUser(kHana, QStringLiteral("김하나"));
    f.start();
    f.signInThroughPage(kHana);
    QTRY_VERIFY_PATIENT(f.spaceGate() && qobject_cast<SpaceSetupPage*>(f.spaceGate()->content()));
    // Keeps the creation unfinished for as long as the test needs, so the other space is certain
    // to arrive in the middle of it.
    f.server.backend.holdNext(QStringLiteral("/rest/v1/rpc/create_space"));
    static_cast<QAbstractButton*>(f.find(QStringLiteral("createSpaceButton")))->click();
    QTRY_COMPARE_PATIENT(f.server.backend.heldCount(), 1);

    // Put directly into the backend's data, so it does not wait behind the held request.
    f.accounts.addSpace(QStringLiteral("다른 기기에서 만든 공간"), user);
    // The list is optional until a load has succeeded, hence the check before it is dereferenced.
    const auto listed = [&f] {
        const auto& spaces = f.spaceGate()->state().spaceController().spaces();
        return spaces && !spaces->isEmpty();
    };
    QTRY_VERIFY_PATIENT(listed());
    // The list now has a space, which would normally mean an inbox; the page must hold out because
    // its own request is still open.
    QVERIFY(qobject_cast<SpaceSetupPage*>(f.spaceGate()->content()));

    f.server.backend.releaseHeld();
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("inviteCodeDialog")));
    // The inbox waits behind the dialog: the gate moves on once the user has confirmed seeing the
    // code.
    static_cast<QAbstractButton*>(f.find(QStringLiteral("inviteCodeConfirmButton")))->click();
    QTRY_VERIFY_PATIENT(f.inbox());
}

// Leaving removes the store that a pushed screen is still reading. The screen has to be closed
// first and the store released second; the reader's flag shows whether that order was kept.
void TestSpaceGate::leavingWhileADetailScreenIsOpen()
{
    SpacesFixture f;
    const QString shared = f.sharedSpace(QStringLiteral("우리 공간"));
    f.signedInToInbox();
    f.open(shared);
    SpaceMemoStore* store = f.spaceGate()->state().liveStore();
    QPointer<SpaceMemoStore> released = store;
    const auto readReleasedStore = std::make_shared<bool>(false);
    // Watched through a QPointer because the test does not delete it: closing the screens over the
    // inbox has to.
    QPointer<StoreReader> detail = new StoreReader(store, readReleasedStore);
    f.stack->navigator()->push(detail);
    QTRY_VERIFY_PATIENT(detail->isVisible());
    // Remembered to show that leaving gives the view a new inbox generation.
    const int generation = f.spaceGate()->state().inboxGeneration();

    awaitTask(f.inbox()->config().space.onLeaveSpace());
    QTRY_VERIFY_PATIENT(f.showsInboxOf(f.personalSpace()));
    QTRY_VERIFY_PATIENT(!detail);
    QTRY_VERIFY_PATIENT(!released);
    QVERIFY(f.spaceGate()->state().inboxGeneration() > generation);
    // A depth of 1 is the root screen alone, so nothing pushed over the old inbox survived.
    QCOMPARE(f.stack->navigator()->depth(), 1);
    // The leave and the membership listener share one clear.
    QCOMPARE(f.clearsOf(shared), 1);
    QVERIFY(!f.spaceGate()->state().isClearingSpace(shared));
    // Asks the backend's own data, so the membership is gone on the server and not just in the
    // local list.
    QVERIFY(!f.accounts.roleOf(shared, f.user));
    QVERIFY(!*readReleasedStore);
}

// The same loss as when leaving, but started by the server. No task tells when it is done, so the
// clear is polled here where the leaving test can compare it directly.
void TestSpaceGate::losingTheSpaceWhileADetailScreenIsOpen()
{
    SpacesFixture f;
    const QString shared = f.sharedSpace(QStringLiteral("우리 공간"));
    f.signedInToInbox();
    f.open(shared);
    const auto readReleasedStore = std::make_shared<bool>(false);
    auto* detail = new StoreReader(f.spaceGate()->state().liveStore(), readReleasedStore);
    QPointer<StoreReader> guard = detail;
    f.stack->navigator()->push(detail);
    // The state still owns the store; this pointer only observes when it is destroyed.
    QPointer<SpaceMemoStore> released = f.spaceGate()->state().liveStore();

    // The owner removes the user.
    f.server.backend.deleteRow(QStringLiteral("space_members"),
                               Json{{"space_id", shared.toStdString()}, {"user_id", f.user.toStdString()}});
    QTRY_VERIFY_PATIENT(f.showsInboxOf(f.personalSpace()));
    QTRY_VERIFY_PATIENT(!guard && !released);
    QCOMPARE(f.stack->navigator()->depth(), 1);
    QTRY_COMPARE_PATIENT(f.clearsOf(shared), 1);
    QVERIFY(!*readReleasedStore);
}

void TestSpaceGate::toastOpensAFreshInboxOfItsSpace()
{
    SpacesFixture f;
    const QString shared = f.sharedSpace(QStringLiteral("우리 공간"));
    f.signedInToInbox();
    // Any tab other than the first will do: the fresh inbox has to come up on tab 0 and not
    // inherit this one.
    f.inbox()->setTabIndex(2);
    QPointer<MemoInboxPage> before = f.inbox();
    QPointer<QWidget> detail = new QWidget;
    f.stack->navigator()->push(detail);

    // Stands for a click on a toast. It arrives while the personal space is shown and a screen
    // lies over it, so both have to give way.
    f.notifications.coordinator().openSpace(shared);
    QTRY_VERIFY_PATIENT(f.showsInboxOf(shared));
    // If the old page has already been deleted, the pointer is null and still differs from the new
    // page, so the check holds either way.
    QVERIFY(f.inbox() != before);
    QCOMPARE(f.inbox()->tabIndex(), 0);
    QCOMPARE(f.stack->navigator()->depth(), 1);
    QTRY_VERIFY_PATIENT(!detail);
    // The request has to be used up, or a later look at the coordinator would open the space a
    // second time.
    QVERIFY(!f.notifications.coordinator().pendingSpaceId());
}

void TestSpaceGate::switchingSpacesReleasesTheOldStoreAfterTheNextFrame()
{
    SpacesFixture f;
    const QString shared = f.sharedSpace(QStringLiteral("우리 공간"));
    f.signedInToInbox();
    QPointer<SpaceMemoStore> old = f.spaceGate()->state().liveStore();
    // Called directly, without the waiting helper, so that the following checks see the state
    // before a frame has passed.
    f.inbox()->config().space.onSelectSpace(shared);
    // The outgoing page may still draw it during this frame.
    QVERIFY(old && !old->isDisposed());
    QVERIFY(f.showsInboxOf(shared));
    QTRY_VERIFY_PATIENT(!old);
    // The last store made belongs to the space that was switched to, so the switch did not end by
    // making one for the old space again.
    QCOMPARE(f.factoryLog->calls.filter(QStringLiteral("create:")).last(), "create:" + shared);
}

// The four spaces differ in role and members, so a field that was filled from the wrong space, or
// by the wrong rule, shows up as a wrong count or id.
void TestSpaceGate::inboxFieldsFollowTheSpace()
{
    SpacesFixture f;
    const QString shared = f.sharedSpace(QStringLiteral("우리 공간"));
    // A shared space the user owns with one other member, and one with nobody else.
    const QString owned = f.accounts.addSpace(QStringLiteral("하나의 공간"), f.user);
    f.accounts.addMember(owned, f.owner);
    f.accounts.addSpace(QStringLiteral("빈 공간"), f.user);
    f.signedInToInbox();
    QVERIFY(f.showsInboxOf(f.personalSpace()));
    const MemoInboxPageConfig& personal = f.inbox()->config();
    QVERIFY(personal.space.isPersonal);
    QVERIFY(!personal.space.onInviteMembers && !personal.space.onLeaveSpace);
    // The user owns two shared spaces, but the one with nobody else has no candidate to take it
    // over, so a single entry remains.
    QCOMPARE(personal.account.ownedSpaces.size(), 1);
    QCOMPARE(personal.account.ownedSpaces.first().spaceId(), owned);
    QCOMPARE(personal.account.ownedSpaces.first().candidates().size(), 1);
    QCOMPARE(personal.account.ownedSpaces.first().candidates().first().userId(), f.owner);
    // Four destinations: the personal space, the one joined as a member, and the two the user
    // owns.
    QCOMPARE(personal.space.destinations.size(), 4);
    QCOMPARE(personal.account.email.value_or(QString()), kHana);
    QCOMPARE(personal.account.fullName, QStringLiteral("김하나"));
    QCOMPARE(personal.account.nickname, QString());
    QCOMPARE(personal.preferences, f.preferences);

    f.open(shared);
    // A new reference is taken from the page now shown; the earlier one belongs to the personal
    // inbox.
    const MemoInboxPageConfig& config = f.inbox()->config();
    QVERIFY(config.space.onInviteMembers && config.space.onLeaveSpace);
    QVERIFY(!config.space.isOwner);
    QCOMPARE(config.space.name.value_or(QString()), QStringLiteral("우리 공간"));
    QCOMPARE(config.space.members.size(), 2);
    // Both flags are compared with the ids for each member, so exactly one member is the current
    // user and exactly one is the owner.
    for (const MemoSpaceMember& member : config.space.members) {
        QCOMPARE(member.isCurrentUser, member.userId == f.user);
        QCOMPARE(member.isOwner, member.userId == f.owner);
    }
    // Reports another tab as the page would. A toast for the space that is already open must still
    // lead to tab 0.
    config.onTabChanged(3);
    f.notifications.coordinator().openSpace(shared);
    QTRY_COMPARE_PATIENT(f.inbox()->tabIndex(), 0);
}

void TestSpaceGate::notificationSettingsOnlyWhereTheDesktopHasAPage_data()
{
    QTest::addColumn<bool>("knowsPage");
    QTest::newRow("a desktop with a settings page") << true;
    QTest::newRow("a desktop without one") << false;
}

void TestSpaceGate::notificationSettingsOnlyWhereTheDesktopHasAPage()
{
    // Without an opener the settings page offers no "알림 설정" row that would do nothing.
    QFETCH(bool, knowsPage);
    SpacesFixture f;
    // Has to be set before sign-in, because the callback is decided when the inbox's config is
    // made.
    f.notifications.knowsSettingsPage = knowsPage;
    f.signedInToInbox();
    const std::function<void()> open = f.inbox()->config().onOpenNotificationSettings;
    // An empty std::function converts to false, and that is how the page learns to leave the row
    // out.
    QCOMPARE(bool(open), knowsPage);
    if (open) {
        open();
        QVERIFY(f.notifications.calls.contains(QStringLiteral("openNotificationSettings")));
    }
}

// Blocking touches the open space and also one that is not on screen, because the blocked person
// is in both. The personal space has to come through untouched.
void TestSpaceGate::blockingAMemberClearsEverySharedSpace()
{
    SpacesFixture f;
    const QString first = f.sharedSpace(QStringLiteral("첫째 공간"));
    const QString second = f.sharedSpace(QStringLiteral("둘째 공간"));
    f.signedInToInbox();
    f.open(first);
    QPointer<SpaceMemoStore> open = f.spaceGate()->state().liveStore();
    awaitTask(f.inbox()->config().moderation.onBlockMember(f.owner));
    // Compared without polling: the block task finishes after both clears.
    QCOMPARE(f.clearsOf(first), 1);
    QCOMPARE(f.clearsOf(second), 1);
    QCOMPARE(f.clearsOf(f.personalSpace()), 0);
    QTRY_VERIFY_PATIENT(!open);
    // The user left both spaces shared with the blocked owner.
    QTRY_VERIFY_PATIENT(f.showsInboxOf(f.personalSpace()));
    // One call blocks the person on the server, however many spaces are cleared locally because of
    // it.
    QCOMPARE(f.server.backend.requests(QStringLiteral("/rest/v1/rpc/block_user")).size(), 1);
}

void TestSpaceGate::invitations()
{
    SpacesFixture f;
    const QString shared = f.sharedSpace(QStringLiteral("남의 공간"));
    const QString owned = f.accounts.addSpace(QStringLiteral("하나의 공간"), f.user);
    f.signedInToInbox();

    // A member is refused a new code: the worded error, and no dialog.
    f.open(shared);
    // The task ends normally although the server refuses; the refusal reaches the user as a
    // message.
    awaitTask(f.inbox()->config().space.onInviteMembers());
    QTRY_COMPARE_PATIENT(f.messageBar(), QStringLiteral("공간 관리자만 초대 코드를 새로 만들 수 있습니다."));
    QCOMPARE(f.stack->overlay()->layerCount(), 0);

    f.open(owned);
    awaitTask(f.inbox()->config().space.onInviteMembers());
    QTRY_VERIFY_PATIENT(qobject_cast<InviteCodeDialog*>(f.stack->overlay()->topContent()));
    auto* dialog = f.stack->overlay()->topContent();
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("inviteCodeDialogTitle"))->text(), QStringLiteral("멤버 초대"));
    // Compared with the code the backend holds after the call, so a dialog showing an outdated
    // code would fail.
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("inviteCodeText"))->text(), f.accounts.inviteCode(owned));
    QVERIFY(f.stack->overlay()->dismissTop());
}

// A refused deletion has to be undone completely: same store, same session, notifications running
// again and no local data cleared.
void TestSpaceGate::failedAccountDeletionKeepsTheStoreSyncing()
{
    SpacesFixture f;
    f.signedInToInbox();
    QPointer<SpaceMemoStore> store = f.spaceGate()->state().liveStore();
    f.server.backend.failNext(QStringLiteral("/rest/v1/rpc/delete_my_account"), 1, 400,
                              Json{{"code", "P0001"}, {"message", "successor required"}});
    // Drops the entries from sign-in, so the comparison below sees the calls of the deletion
    // attempt alone.
    f.notifications.calls.clear();
    QVERIFY(!awaitTask(f.inbox()->config().account.onDeleteAccount({})));
    QVERIFY(store && !store->isDisposed());
    QCOMPARE(f.spaceGate()->state().liveStore(), store.data());
    QVERIFY(!f.factoryLog->calls.contains(QStringLiteral("clearAllLocalData")));
    // Notifications stop before the server is asked and start again once it has refused, in this
    // order and with nothing in between.
    QCOMPARE(f.notifications.calls, (QStringList{QStringLiteral("deactivate"), QStringLiteral("activate")}));
    QVERIFY(f.gate->controller().session());
}

// Two parties could close the database here: the gate that goes away and the deletion that still
// uses it. The latch stretches the overlap so the test can see that the deletion does it, after
// its clear.
void TestSpaceGate::signOutDuringAccountDeletionLeavesTheDatabaseToIt()
{
    SpacesFixture f;
    f.signedInToInbox();
    // A closed latch stops the clear halfway. It must be in place before the deletion begins.
    f.factoryLog->clearAllLatch = std::make_shared<CallLatch>();
    QPointer<SpaceGate> spaces = f.spaceGate();
    // The task is kept and not awaited, because it cannot finish until the latch opens further
    // down.
    auto deleting = f.inbox()->config().account.onDeleteAccount({});
    // The deletion signs the user out; the gate goes while the local data is still being cleared.
    QTRY_VERIFY_PATIENT(!spaces);
    QTRY_VERIFY_PATIENT(f.factoryLog->calls.contains(QStringLiteral("clearAllLocalData")));
    // The gate is already destroyed here, yet nothing has been disposed, since the clear still
    // needs the database.
    QVERIFY(f.factoryLog->calls.filter(QStringLiteral("dispose:")).isEmpty());
    f.factoryLog->clearAllLatch->open();
    QVERIFY(awaitTask(std::move(deleting)));
    QCOMPARE(f.factoryLog->calls.last(), "dispose:" + f.user);
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("emailInput")));
}

// A store keeps the name it was made with, so a changed name needs a new store. The nickname wins
// over the full name: with 김하나 and 하나 the new store carries 하나.
void TestSpaceGate::nameChangeMakesAStoreWithTheNewName()
{
    SpacesFixture f;
    f.signedInToInbox();
    QPointer<SpaceMemoStore> old = f.spaceGate()->state().liveStore();
    QCOMPARE(old->currentUserName(), QStringLiteral("김하나"));
    const std::optional<bool> saved = awaitTask(f.inbox()->config().account.onUpdateProfile(
        MemoProfileUpdate{QStringLiteral("김하나"), QStringLiteral("하나")}));
    QVERIFY(saved.value_or(false));
    // The inbox and the store can be absent while they are being replaced, so each is checked
    // before the comparison with the old one.
    QTRY_VERIFY_PATIENT(f.inbox() && f.spaceGate()->state().liveStore() && f.spaceGate()->state().liveStore() != old.data());
    QCOMPARE(f.spaceGate()->state().liveStore()->currentUserName(), QStringLiteral("하나"));
    QCOMPARE(f.inbox()->config().account.nickname, QStringLiteral("하나"));
    QTRY_VERIFY_PATIENT(!old);
}

// The memo is saved for a space that is not open. The gate must switch there, and the new store
// must then show the memo.
void TestSpaceGate::sharingIntoAnotherSpaceSwitchesToIt()
{
    SpacesFixture f;
    const QString shared = f.sharedSpace(QStringLiteral("우리 공간"));
    f.signedInToInbox();
    awaitTask(f.inbox()->config().space.onSaveSharedMemo(
        SharedMemo{shared, QStringLiteral("공유된 메모 🙂"), {}, {}}));
    QTRY_VERIFY_PATIENT(f.showsInboxOf(shared));
    // The switch can be visible before the store has loaded its memos, so the list is polled
    // before its first entry is read.
    QTRY_VERIFY_PATIENT(!f.spaceGate()->state().liveStore()->memos().isEmpty());
    QCOMPARE(f.spaceGate()->state().liveStore()->memos().first()->content(), QStringLiteral("공유된 메모 🙂"));
}

// Supplies main() with an application object. The include after it is needed because a Q_OBJECT
// class declared in a .cpp file gets its meta-object code from there.
QTEST_MAIN(TestSpaceGate)
#include "tst_space_gate.moc"
