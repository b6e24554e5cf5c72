/*
 * Drives the space management tab through simulated clicks and checks what it shows, which
 * callbacks it runs and which messages follow. TabFixture hosts the tab alone on a root stack, and
 * its callbacks write each call into one string list that the tests compare. Two tests build a
 * whole inbox page instead, to check what that page passes down to the tab. Sheets and dialogs are
 * looked up in the stack's overlay, the rows and action tiles in the tab itself. Latches and
 * callbacks have to be settled before the config is handed over, because the tab works with what
 * it was given then.
 */
#include "await_task.h"
#include "call_latch.h"
#include "core/platform/fake_platform.h"
#include "core/presentation/message_bar_model.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/root_stack.h"
#include "core/presentation/widgets/elided_label.h"
#include "core/util/app_failure.h"
#include "features/memos/memo_fixtures.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/memos/presentation/page_window.h"
#include "screens_fake_memo_store.h"
#include "features/memos/presentation/space/space_action_tile.h"
#include "features/memos/presentation/space/space_management_tab.h"
#include "features/memos/presentation/space/space_member_tile.h"
#include "memo_screen_services_fixture.h"
#include "patient_try.h"
#include "shown_text.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace orsel;
using namespace orsel::test;

namespace {

// The two flags are current user first, then owner, the same order in which
// marksSayWhoEachMemberIs fills them.
const MemoSpaceMember kMe{QStringLiteral("me"), QStringLiteral("김하나"), true, false};
const MemoSpaceMember kOwner{QStringLiteral("owner"), QStringLiteral("박주인"), false, true};
// The tags and the emoji are there on purpose: a label that read the name as rich text would
// swallow the tags, which namesFromOutsideArePlainText looks for.
const MemoSpaceMember kOther{QStringLiteral("other"), QStringLiteral("<b>이두레</b> 🐻"), false, false};

// A null widget is recorded as a failure and ends this helper only; the calling test goes on with
// its next statement.
void click(QWidget* widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The tab alone as the first route of a shown window, with callbacks that record their calls;
// leaving and blocking wait for their latch.
struct TabFixture {
    QWidget window;
    RootStack* stack = new RootStack;
    // Turns null when the tab is deleted, as tabRemovedWhileLeaving does, so the fixture keeps no
    // dangling pointer to it.
    QPointer<SpaceManagementTab> tab;
    QStringList calls;
    // config() copies the latch pointer into the callback. A test that wants a leave to hang must
    // assign a new latch before it calls config(); a later assignment does not reach callbacks
    // already made.
    std::shared_ptr<CallLatch> leaveLatch = std::make_shared<CallLatch>();
    std::shared_ptr<CallLatch> blockLatch = std::make_shared<CallLatch>();
    // Read through the fixture when a callback runs, not when config() is called. Leaving and
    // blocking look at it only after their latch has opened.
    bool fail = false;

    TabFixture()
    {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto services = memoScreenServices([] { return fixtureTime(600); });
        // The guarded pointer makes a request that comes after the stack is gone yield null
        // instead of reaching into a deleted stack.
        services->messageBars = [stack = QPointer<RootStack>(stack)] { return stack ? stack->messageBars() : nullptr; };
        tab = new SpaceManagementTab(std::move(services), page);
        layout->addWidget(tab);
        showAsFirstRoute(window, stack, page);
        // Both latches start open, so leaving and blocking run through without help; only a test
        // about the time in between puts a closed one in their place.
        leaveLatch->open();
        blockLatch->open();
    }

    // Every action offered; members default to the user, the owner and one more member.
    SpaceManagementTabConfig config(QList<MemoSpaceMember> members = {kMe, kOwner, kOther})
    {
        // isOwner keeps its default here, which gives the wording for a plain member;
        // actionsOfAMemberOfASharedSpace sets it for the owner's wording.
        SpaceManagementTabConfig result;
        result.members = std::move(members);
        result.onInviteMembers = [this]() -> QCoro::Task<> {
            calls << QStringLiteral("invite");
            co_return;
        };
        result.onAddSpace = [this] { calls << QStringLiteral("addSpace"); };
        result.onLeaveSpace = [this, latch = leaveLatch]() -> QCoro::Task<> {
            // Recorded before the wait, so a test can see that the call was made while it is still
            // pending.
            calls << QStringLiteral("leave");
            co_await latch->wait();
            if (fail)
                throw AppFailure(QStringLiteral("leave refused"));
        };
        result.onReportMember = [this](QString userId, ReportDraft draft) -> QCoro::Task<> {
            // Gives for example "report:other:harassment:계속 연락해요". Missing details leave the last
            // part empty, and the three-argument arg() fills all places in one pass, so a percent
            // sign in the details is not taken for a placeholder.
            calls << QStringLiteral("report:%1:%2:%3")
                         .arg(userId, moderationReportReasonRpcValue(draft.reason), draft.details.value_or(QString()));
            if (fail)
                throw AppFailure(QStringLiteral("report refused"));
            co_return;
        };
        result.onBlockMember = [this, latch = blockLatch](QString userId) -> QCoro::Task<> {
            // The user id is part of the record, so a block aimed at the wrong row shows up as a
            // different string.
            calls << QStringLiteral("block:") + userId;
            co_await latch->wait();
            if (fail)
                throw AppFailure(QStringLiteral("block refused"));
        };
        return result;
    }

    // Searches below the tab only and yields null when nothing has that name, which the tests use
    // to prove absence. It goes through the tab pointer, so it cannot be used once the tab is
    // deleted.
    template <typename T = QWidget> T* find(const QString& key) const { return tab->findChild<T*>(key); }
    // Sheets and confirm dialogs are layers of the stack's overlay and not children of the tab, so
    // find() does not see them.
    template <typename T = QWidget> T* inOverlay(const QString& key) const
    {
        return stack->overlay()->findChild<T*>(key);
    }
    // An empty string stands for no message bar, so one comparison covers both the wording and the
    // absence of a message.
    [[nodiscard]] QString message() const
    {
        const MessageBarEntry* entry = stack->messageBars()->current();
        return entry ? entry->text : QString();
    }
    // Empty until a dialog is up, which lets a test poll for the expected title instead of
    // checking for the dialog first.
    [[nodiscard]] QString dialogTitle() const
    {
        auto* title = inOverlay<QLabel>(QStringLiteral("orselBimConfirmTitle"));
        return title ? title->text() : QString();
    }
    // Returns once the sheet is found in the overlay, so a caller can click its entries right
    // away. It needs a member whose row can be tapped; the user's own row opens nothing.
    void openMemberSheet(const QString& userId)
    {
        click(find(QStringLiteral("spaceMember-") + userId));
        QTRY_VERIFY_PATIENT(inOverlay(QStringLiteral("spaceMemberActionsSheet")));
    }
};

}  // namespace

// Each test builds its own fixture or page, so nothing carries over from one to the next. A
// function ending in _data supplies the rows for the test of the same name, which then runs once
// per row.
class TestSpaceManagementTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void personalSpaceShowsTheUserAloneWithOnlyAddingASpace();
    void marksSayWhoEachMemberIs_data();
    void marksSayWhoEachMemberIs();
    void ownRowNeverHasAnAction();
    void memberSheetOffersWhatWasGiven_data();
    void memberSheetOffersWhatWasGiven();
    void actionsOfAMemberOfASharedSpace();
    void secondTapWhileLeavingDoesNothing();
    void failedLeaveShowsTheTileAgain();
    void tabRemovedWhileLeaving();
    void cancelledBlockAndDismissedSheetsCallNothing();
    void blockReportsItsOutcome_data();
    void blockReportsItsOutcome();
    void namesFromOutsideArePlainText();
    void reportThroughTheSheet_data();
    void reportThroughTheSheet();
    void reportsCarryThePageSpace_data();
    void reportsCarryThePageSpace();
    void unchangedContentKeepsTheRows();
};

void TestSpaceManagementTab::personalSpaceShowsTheUserAloneWithOnlyAddingASpace()
{
    // As the inbox builds the tab: no member list from the gate, the personal space owned by the
    // user, and report, block, invite and leave callbacks that the personal space must not offer.
    FakeAppLifecycle lifecycle;
    // The page is given a fake lifecycle, timers and clock, so neither the real application state
    // nor the real time has a part in the outcome.
    lifecycle.current = AppLifecycleState::resumed;
    FakeTimerFactory timers;
    ScreensFakeMemoStore store;
    QStringList calls;
    MemoInboxPageConfig config;
    config.store = &store;
    config.ports.lifecycle = &lifecycle;
    config.ports.timers = &timers;
    config.ports.clock = [] { return fixtureTime(600); };
    config.ports.makeShareReceiver = FakeShareReceiver::maker();
    config.space.isOwner = true;
    config.space.isPersonal = true;
    config.space.id = QStringLiteral("personal");
    config.initialTabIndex = InboxTabs::space;
    config.space.onAddSpace = [&] { calls << QStringLiteral("addSpace"); };
    config.space.onInviteMembers = [&]() -> QCoro::Task<> {
        calls << QStringLiteral("invite");
        co_return;
    };
    // Leaving shares the invite callback because neither may run: a call through either would add
    // "invite" to the list and break the last comparison.
    config.space.onLeaveSpace = config.space.onInviteMembers;
    config.moderation.onReportMember = [&](UserReport) -> QCoro::Task<> { co_return; };
    config.moderation.onBlockMember = [&](QString) -> QCoro::Task<> { co_return; };
    // Declared after the store, lifecycle and timers, and so destroyed before them; the page's
    // config holds plain pointers to all three.
    QWidget window;
    auto* stack = new RootStack;
    auto* page = new MemoInboxPage(std::move(config));
    showAsFirstRoute(window, stack, page);

    auto* tab = page->findChild<SpaceManagementTab*>(QStringLiteral("spaceManagementTab"));
    QVERIFY(tab);
    QVERIFY(tab->findChild<QWidget*>(QStringLiteral("spaceManagementPage")));
    const auto* heading = tab->findChild<QWidget*>(QStringLiteral("spaceMemberSectionHeading"));
    // The config names no members, yet the count is 1: the page fills in the user itself.
    QCOMPARE(heading->findChild<QLabel*>(QStringLiteral("spaceSectionCount"))->text(), QStringLiteral("1"));
    const QList<SpaceMemberTile*> tiles = tab->findChildren<SpaceMemberTile*>();
    QCOMPARE(tiles.size(), 1);
    // The row must carry the id the store reports for the signed-in user, since no other source
    // for it is given here.
    QCOMPARE(tiles[0]->member().userId, store.currentUserId());
    QCOMPARE(tiles[0]->findChild<QLabel*>(QStringLiteral("spaceMemberMarks-") + store.currentUserId())->text(),
             QStringLiteral("나 · 방장"));
    // Report and block callbacks are set, so the row stays inert because it is the user's own and
    // not for want of actions.
    QVERIFY(!tiles[0]->isTappable());
    QVERIFY(tab->findChild<QWidget*>(QStringLiteral("spaceManagementSectionHeading")));
    QStringList actions;
    for (const SpaceActionTile* action : tab->findChildren<SpaceActionTile*>())
        actions << action->objectName();
    // Comparing the whole list shows that the invite and leave tiles are absent as well as that
    // the add tile is there.
    QCOMPARE(actions, QStringList{QStringLiteral("addSpaceFromManagement")});
    click(tab->findChild<QWidget*>(QStringLiteral("addSpaceFromManagement")));
    QCOMPARE(calls, QStringList{QStringLiteral("addSpace")});
}

// The rows cover all four combinations of the two flags. The user and owner marks are joined by a
// dot when both hold, and the plain member mark appears only when neither does.
void TestSpaceManagementTab::marksSayWhoEachMemberIs_data()
{
    QTest::addColumn<bool>("currentUser");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<QString>("marks");
    QTest::newRow("the user who owns the space") << true << true << QStringLiteral("나 · 방장");
    QTest::newRow("the user") << true << false << QStringLiteral("나");
    QTest::newRow("the owner") << false << true << QStringLiteral("방장");
    QTest::newRow("another member") << false << false << QStringLiteral("멤버");
}

void TestSpaceManagementTab::marksSayWhoEachMemberIs()
{
    QFETCH(bool, currentUser);
    QFETCH(bool, owner);
    QFETCH(QString, marks);
    TabFixture f;
    // The single member has the id "m", which becomes the end of the label's object name looked up
    // below.
    f.tab->setConfig(f.config({MemoSpaceMember{QStringLiteral("m"), QStringLiteral("한 사람"), currentUser, owner}}));
    QCOMPARE(f.find<QLabel>(QStringLiteral("spaceMemberMarks-m"))->text(), marks);
}

// The config offers report and block, so the missing button on the user's own row comes from whose
// row it is.
void TestSpaceManagementTab::ownRowNeverHasAnAction()
{
    TabFixture f;
    f.tab->setConfig(f.config());
    QVERIFY(!f.find(QStringLiteral("spaceMemberMore-me")));
    click(f.find(QStringLiteral("spaceMember-me")));
    // A fixed wait, because polling for zero layers would succeed at once; a sheet opened by
    // mistake gets 20 ms to appear first.
    QTest::qWait(20);
    QCOMPARE(f.stack->overlay()->layerCount(), 0);
    // The owner and the other member have theirs.
    QVERIFY(f.find(QStringLiteral("spaceMemberMore-owner")));
    QVERIFY(f.find(QStringLiteral("spaceMemberMore-other")));
    const auto* heading = f.find(QStringLiteral("spaceMemberSectionHeading"));
    // The count includes the user: me, owner and other make 3.
    QCOMPARE(heading->findChild<QLabel*>(QStringLiteral("spaceSectionCount"))->text(), QStringLiteral("3"));
}

void TestSpaceManagementTab::memberSheetOffersWhatWasGiven_data()
{
    QTest::addColumn<bool>("report");
    QTest::addColumn<bool>("block");
    QTest::newRow("neither") << false << false;
    QTest::newRow("report only") << true << false;
    QTest::newRow("block only") << false << true;
    QTest::newRow("both") << true << true;
}

// Removes callbacks one by one and checks that the row and its sheet offer just what is left. With
// neither callback the row must not open an empty sheet.
void TestSpaceManagementTab::memberSheetOffersWhatWasGiven()
{
    QFETCH(bool, report);
    QFETCH(bool, block);
    TabFixture f;
    // Changed on a local copy before it is handed over, so the tab sees the reduced set from the
    // start.
    SpaceManagementTabConfig config = f.config();
    if (!report)
        config.onReportMember = nullptr;
    if (!block)
        config.onBlockMember = nullptr;
    f.tab->setConfig(std::move(config));
    const bool any = report || block;
    // The button marks a row that leads somewhere: one callback is enough for it, none removes it.
    QCOMPARE(bool(f.find(QStringLiteral("spaceMemberMore-other"))), any);
    click(f.find(QStringLiteral("spaceMember-other")));
    if (!any) {
        QTest::qWait(20);
        QCOMPARE(f.stack->overlay()->layerCount(), 0);
        return;
    }
    QTRY_VERIFY_PATIENT(f.inOverlay(QStringLiteral("spaceMemberActionsSheet")));
    // Compares the full text, since the label may shorten what it paints when space is short.
    QCOMPARE(f.inOverlay<ElidedLabel>(QStringLiteral("spaceMemberSheetName"))->fullText(), kOther.displayName);
    QCOMPARE(bool(f.inOverlay(QStringLiteral("reportSpaceMember"))), report);
    QCOMPARE(bool(f.inOverlay(QStringLiteral("blockSpaceMember"))), block);
    // Dismissed: nothing is called.
    QVERIFY(f.stack->overlay()->dismissTop());
    // The layer may take a moment to go away, so the count is polled before the calls are checked.
    QTRY_COMPARE_PATIENT(f.stack->overlay()->layerCount(), 0);
    QVERIFY(f.calls.isEmpty());
}

// Covers the tiles of a shared space twice, first for a plain member and then for its owner, by
// handing the same tab a changed config.
void TestSpaceManagementTab::actionsOfAMemberOfASharedSpace()
{
    TabFixture f;
    SpaceManagementTabConfig config = f.config();
    f.tab->setConfig(config);
    QStringList actions;
    for (const SpaceActionTile* action : f.tab->findChildren<SpaceActionTile*>())
        actions << action->objectName();
    // List comparison also fixes the order of the tiles: invite, add, leave.
    QCOMPARE(actions, (QStringList{QStringLiteral("inviteMembersFromSpace"), QStringLiteral("addSpaceFromManagement"),
                                   QStringLiteral("leaveSpaceButton")}));
    QCOMPARE(f.find<QLabel>(QStringLiteral("leaveSpaceButtonLabel"))->text(), QStringLiteral("공간 나가기"));
    click(f.find(QStringLiteral("inviteMembersFromSpace")));
    // The record starts empty, so this shows both that the tap reached the callback and that it
    // ran once.
    QTRY_COMPARE_PATIENT(f.calls, QStringList{QStringLiteral("invite")});

    // The config was passed by copy the first time, so it is still whole here and only the owner
    // flag differs.
    config.isOwner = true;
    f.tab->setConfig(config);
    QCOMPARE(f.find<QLabel>(QStringLiteral("leaveSpaceButtonLabel"))->text(), QStringLiteral("공간 종료하고 나가기"));
    click(f.find(QStringLiteral("leaveSpaceButton")));
    QTRY_COMPARE_PATIENT(f.dialogTitle(), QStringLiteral("공간을 종료할까요?"));
    QCOMPARE(f.inOverlay<QPushButton>(QStringLiteral("orselBimConfirmButton"))->text(), QStringLiteral("공간 종료"));
    click(f.inOverlay(QStringLiteral("orselBimConfirmCancel")));
    QTRY_COMPARE_PATIENT(f.stack->overlay()->layerCount(), 0);
    // Still the one entry from before: cancelling the question must not start the leave.
    QCOMPARE(f.calls, QStringList{QStringLiteral("invite")});
}

// Holds a leave open with a closed latch and taps again at two moments: while the question is
// showing, and while the confirmed leave is running.
void TestSpaceManagementTab::secondTapWhileLeavingDoesNothing()
{
    TabFixture f;
    // Has to come before config(), which copies the latch into the leave callback.
    f.leaveLatch = std::make_shared<CallLatch>();
    f.tab->setConfig(f.config());
    click(f.find(QStringLiteral("leaveSpaceButton")));
    QTRY_COMPARE_PATIENT(f.dialogTitle(), QStringLiteral("공간에서 나갈까요?"));
    QCOMPARE(f.inOverlay<QLabel>(QStringLiteral("orselBimConfirmMessage"))->text(),
             QStringLiteral("나간 뒤에는 초대 코드를 받아야 다시 참여할 수 있습니다."));
    // A tap that reaches the tile while the question is up asks nothing more.
    QVERIFY(QMetaObject::invokeMethod(f.find(QStringLiteral("leaveSpaceButton")), "click"));
    QCOMPARE(f.stack->overlay()->layerCount(), 1);
    click(f.inOverlay(QStringLiteral("orselBimConfirmButton")));
    // The loading mark shows that the leave is under way; the closed latch keeps it there for the
    // checks that follow.
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("leaveSpaceButtonLoading")));
    QVERIFY(f.tab->isLeaving());
    QCOMPARE(f.calls, QStringList{QStringLiteral("leave")});
    // The dialog must be gone before the next tap, otherwise the zero layers checked after it
    // would say nothing about a second question.
    QTRY_COMPARE_PATIENT(f.stack->overlay()->layerCount(), 0);

    click(f.find(QStringLiteral("leaveSpaceButton")));
    QTest::qWait(20);
    QCOMPARE(f.stack->overlay()->layerCount(), 0);
    QCOMPARE(f.calls, QStringList{QStringLiteral("leave")});

    // Lets the one pending leave finish, after which the flag and the loading mark have to clear
    // without a message.
    f.leaveLatch->open();
    QTRY_VERIFY_PATIENT(!f.tab->isLeaving());
    QVERIFY(!f.find(QStringLiteral("leaveSpaceButtonLoading")));
    QVERIFY(f.message().isEmpty());
}

// The latch is open here, so the callback records its call and throws straight away. The tab has
// to return to its resting state as it does after a success.
void TestSpaceManagementTab::failedLeaveShowsTheTileAgain()
{
    TabFixture f;
    f.fail = true;
    f.tab->setConfig(f.config());
    click(f.find(QStringLiteral("leaveSpaceButton")));
    QTRY_VERIFY_PATIENT(f.inOverlay(QStringLiteral("orselBimConfirmButton")));
    click(f.inOverlay(QStringLiteral("orselBimConfirmButton")));
    // Waits for the call before looking at the flag: isLeaving() is also false before the leave
    // begins, so on its own the next check could pass too early.
    QTRY_COMPARE_PATIENT(f.calls, QStringList{QStringLiteral("leave")});
    QTRY_VERIFY_PATIENT(!f.tab->isLeaving());
    QVERIFY(!f.find(QStringLiteral("leaveSpaceButtonLoading")));
    // The gate's callback reports its own failures; the tab adds none.
    QVERIFY(f.message().isEmpty());
}

// Covers the tab being deleted between the start of a leave and its end.
void TestSpaceManagementTab::tabRemovedWhileLeaving()
{
    TabFixture f;
    f.leaveLatch = std::make_shared<CallLatch>();
    f.blockLatch = std::make_shared<CallLatch>();
    f.tab->setConfig(f.config());
    click(f.find(QStringLiteral("leaveSpaceButton")));
    QTRY_VERIFY_PATIENT(f.inOverlay(QStringLiteral("orselBimConfirmButton")));
    click(f.inOverlay(QStringLiteral("orselBimConfirmButton")));
    // The leave must have started before the delete, or there would be nothing pending to resume.
    QTRY_VERIFY_PATIENT(f.tab->isLeaving());
    // As the gate replaces the inbox when the leave succeeded.
    delete f.tab;
    // Resumes the waiting leave when its tab no longer exists. The wait below gives a late message
    // time to appear, and message() reads from the stack, so it still works without the tab.
    f.leaveLatch->open();
    QTest::qWait(20);
    QVERIFY(f.message().isEmpty());
}

// Walks two ways out, cancelling the block question and closing the report sheet, and expects no
// callback and no message from either.
void TestSpaceManagementTab::cancelledBlockAndDismissedSheetsCallNothing()
{
    TabFixture f;
    f.tab->setConfig(f.config());

    f.openMemberSheet(QStringLiteral("owner"));
    click(f.inOverlay(QStringLiteral("blockSpaceMember")));
    // The title is the member's display name followed by the question, here for the owner.
    QTRY_COMPARE_PATIENT(f.dialogTitle(), QStringLiteral("박주인님을 차단할까요?"));
    QCOMPARE(
        f.inOverlay<QLabel>(QStringLiteral("orselBimConfirmMessage"))->text(),
        QStringLiteral("함께 있는 모든 공유 공간에서 나가며 기존 메모를 더 이상 볼 수 없습니다. 서로 차단을 해제하기 "
                       "전에는 같은 공간에 참여할 수 없어요."));
    QCOMPARE(f.inOverlay<QPushButton>(QStringLiteral("confirmBlockSpaceMember"))->text(), QStringLiteral("차단"));
    click(f.inOverlay(QStringLiteral("orselBimConfirmCancel")));
    // The next member sheet is opened only after this layer is gone, so a leftover dialog cannot
    // be counted with the later ones.
    QTRY_COMPARE_PATIENT(f.stack->overlay()->layerCount(), 0);

    // The report sheet closed without a report.
    f.openMemberSheet(QStringLiteral("owner"));
    click(f.inOverlay(QStringLiteral("reportSpaceMember")));
    QTRY_VERIFY_PATIENT(!f.inOverlay(QStringLiteral("spaceMemberActionsSheet")));
    // Whether a layer is left depends on the build, as one without a report sheet opens nothing
    // here; only an open one is dismissed.
    if (f.stack->overlay()->layerCount() > 0)
        QVERIFY(f.stack->overlay()->dismissTop());
    QTRY_COMPARE_PATIENT(f.stack->overlay()->layerCount(), 0);
    QTest::qWait(20);
    QVERIFY(f.calls.isEmpty());
    QVERIFY(f.message().isEmpty());
}

// The success text names the member; the refusal text is general and leaves out the thrown "block
// refused".
void TestSpaceManagementTab::blockReportsItsOutcome_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("message");
    QTest::newRow("blocked") << false << QStringLiteral("박주인님을 차단했습니다.");
    QTest::newRow("refused") << true << QStringLiteral("사용자를 차단하지 못했습니다. 잠시 후 다시 시도해주세요.");
}

// Unlike leaving, blocking has its outcome announced by the tab, for success and failure alike.
// The call is recorded in both rows, because the callback writes its entry before it throws.
void TestSpaceManagementTab::blockReportsItsOutcome()
{
    QFETCH(bool, fails);
    QFETCH(QString, message);
    TabFixture f;
    f.fail = fails;
    f.tab->setConfig(f.config());
    f.openMemberSheet(QStringLiteral("owner"));
    click(f.inOverlay(QStringLiteral("blockSpaceMember")));
    QTRY_VERIFY_PATIENT(f.inOverlay(QStringLiteral("confirmBlockSpaceMember")));
    click(f.inOverlay(QStringLiteral("confirmBlockSpaceMember")));
    QTRY_COMPARE_PATIENT(f.message(), message);
    QCOMPARE(f.calls, QStringList{QStringLiteral("block:owner")});
    // current() is not null here: the message compared above is not empty, and message() returns
    // text only when there is an entry.
    QCOMPARE(f.stack->messageBars()->current()->durationMs, 4000);
}

// Follows the name with tags through the three places that show it: the row, the member sheet and
// the title of the block question.
void TestSpaceManagementTab::namesFromOutsideArePlainText()
{
    TabFixture f;
    f.tab->setConfig(f.config());
    auto* name = f.find<ElidedLabel>(QStringLiteral("spaceMemberName-other"));
    QCOMPARE(name->fullText(), kOther.displayName);
    // Set against text() and not the full name, as an elided label may hold a shortened form. Tags
    // read as markup would make the two differ.
    QCOMPARE(shownText(name), name->text());
    f.openMemberSheet(QStringLiteral("other"));
    auto* heading = f.inOverlay<ElidedLabel>(QStringLiteral("spaceMemberSheetName"));
    QCOMPARE(shownText(heading), heading->text());
    click(f.inOverlay(QStringLiteral("blockSpaceMember")));
    QTRY_VERIFY_PATIENT(f.inOverlay(QStringLiteral("orselBimConfirmTitle")));
    auto* title = f.inOverlay<QLabel>(QStringLiteral("orselBimConfirmTitle"));
    // The title has to show the tags letter by letter: "<b>이두레</b> 🐻님을 차단할까요?".
    QCOMPARE(shownText(title), kOther.displayName + QStringLiteral("님을 차단할까요?"));
    click(f.inOverlay(QStringLiteral("orselBimConfirmCancel")));
    QTRY_COMPARE_PATIENT(f.stack->overlay()->layerCount(), 0);
    QTest::qWait(20);
    QVERIFY(f.calls.isEmpty());
}

void TestSpaceManagementTab::reportThroughTheSheet_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("message");
    QTest::newRow("received") << false << QStringLiteral("사용자 신고를 접수했습니다.");
    QTest::newRow("refused") << true << QStringLiteral("신고를 접수하지 못했습니다. 잠시 후 다시 시도해주세요.");
}

// Fills in the report sheet as a person would and follows the draft to the callback, once accepted
// and once refused.
void TestSpaceManagementTab::reportThroughTheSheet()
{
    QFETCH(bool, fails);
    QFETCH(QString, message);
    TabFixture f;
    f.fail = fails;
    f.tab->setConfig(f.config());
    f.openMemberSheet(QStringLiteral("other"));
    click(f.inOverlay(QStringLiteral("reportSpaceMember")));
    // The member sheet closes before the report sheet is looked for, so the check below sees what
    // took its place.
    QTRY_VERIFY_PATIENT(!f.inOverlay(QStringLiteral("spaceMemberActionsSheet")));
    if (!f.inOverlay(QStringLiteral("submitReport")))
        QSKIP("this build has no report sheet to fill in");
    click(f.inOverlay(QStringLiteral("reportReason-harassment")));
    QWidget* details = f.inOverlay(QStringLiteral("reportDetailsInput"));
    QVERIFY(details);
    // Korean arrives from the input method.
    QInputMethodEvent typed;
    // The blanks at both ends are deliberate: "  계속 연락해요 " has to arrive as "계속 연락해요", trimmed but
    // with the blank inside kept.
    typed.setCommitString(QStringLiteral("  계속 연락해요 "));
    QCoreApplication::sendEvent(details, &typed);
    click(f.inOverlay(QStringLiteral("submitReport")));
    QTRY_COMPARE_PATIENT(f.message(), message);
    // The same record is expected in both rows, as the refusal is thrown only after the call was
    // written down.
    QCOMPARE(f.calls, QStringList{QStringLiteral("report:other:harassment:계속 연락해요")});
    QCOMPARE(f.stack->messageBars()->current()->durationMs, 4000);
}

void TestSpaceManagementTab::reportsCarryThePageSpace_data()
{
    QTest::addColumn<bool>("withSpace");
    QTest::newRow("a space") << true;
    QTest::newRow("no space") << false;
}

// The tab's callback takes a user id and a draft and knows no space; the page adds its own space
// id to make the full report. Without an id there is nothing to add, so the page offers the tab no
// report callback.
void TestSpaceManagementTab::reportsCarryThePageSpace()
{
    QFETCH(bool, withSpace);
    FakeAppLifecycle lifecycle;
    lifecycle.current = AppLifecycleState::resumed;
    FakeTimerFactory timers;
    ScreensFakeMemoStore store;
    QList<UserReport> reports;
    MemoInboxPageConfig config;
    config.store = &store;
    config.ports.lifecycle = &lifecycle;
    config.ports.timers = &timers;
    config.ports.clock = [] { return fixtureTime(600); };
    config.ports.makeShareReceiver = FakeShareReceiver::maker();
    config.space.members = {kMe, kOwner};
    if (withSpace)
        config.space.id = QStringLiteral("s1");
    config.initialTabIndex = InboxTabs::space;
    config.moderation.onReportMember = [&](UserReport report) -> QCoro::Task<> {
        reports.append(report);
        co_return;
    };
    QWidget window;
    auto* stack = new RootStack;
    auto* page = new MemoInboxPage(std::move(config));
    showAsFirstRoute(window, stack, page);
    auto* tab = page->findChild<SpaceManagementTab*>();
    QVERIFY(tab);
    QCOMPARE(tab->config().members.size(), 2);
    // The page's own callback is set in both rows, so only the missing space id can take the tab's
    // callback away.
    QCOMPARE(bool(tab->config().onReportMember), withSpace);
    if (!withSpace)
        return;
    const ReportDraft draft{ModerationReportReason::harassment, QStringLiteral("계속 연락해요 😢")};
    // Calls the tab's callback directly, past the sheet, so this also runs in a build without one.
    // The task is awaited because the report is read on the next line.
    awaitTask(tab->config().onReportMember(kOwner.userId, draft));
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].spaceId, QStringLiteral("s1"));
    QCOMPARE(reports[0].userId, kOwner.userId);
    QCOMPARE(reports[0].reason, ModerationReportReason::harassment);
    // The emoji checks that the details pass through unchanged, beyond plain Korean text.
    QCOMPARE(reports[0].details, std::optional<QString>(QStringLiteral("계속 연락해요 😢")));
}

void TestSpaceManagementTab::unchangedContentKeepsTheRows()
{
    // A store notification hands the tab the same content again: its rows, and with them the
    // keyboard focus and the scroll position, stay.
    TabFixture f;
    f.tab->setConfig(f.config());
    // A guarded pointer, so it tells whether this very row was destroyed, even if a new one has
    // taken its name.
    QPointer<QWidget> row = f.find(QStringLiteral("spaceMember-owner"));
    // Same members but newly made callbacks, so the tab may not take new callbacks alone for a
    // change of content.
    f.tab->setConfig(f.config());
    // Runs pending deleteLater() calls now. Without it a replaced row could still be alive and be
    // found, and the comparison would pass wrongly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(f.find(QStringLiteral("spaceMember-owner")), row.data());

    // The owner is still listed, yet its old row is expected to go: a changed member list renews
    // the rows that stay as well.
    f.tab->setConfig(f.config({kMe, kOwner}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!row);
    QVERIFY(!f.find(QStringLiteral("spaceMember-other")));
}

// The class with Q_OBJECT lives in this source file, so its generated moc code is included right
// here, after the class is complete.
QTEST_MAIN(TestSpaceManagementTab)
#include "tst_space_management_tab.moc"
