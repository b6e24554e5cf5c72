/*
 * Tests the account page, from its header and rows to profile changes, sign-out and account
 * deletion. AccountFixture puts the page on a bare stack and gives it callbacks that log their
 * calls and wait for answers supplied by the test, which allows a look at the page while an
 * operation runs. SignedInFixture goes through the real gates against a fake backend, from signing
 * in to the sign-in page coming back. Deletion passes through a choice of successors if there are
 * spaces to hand over, then through a dialog that wants a typed phrase. Widgets are looked up by
 * object name among the visible ones, since closing pages may linger for a while.
 */
#include "await_task.h"
#include "core/presentation/message_bar_model.h"
#include "core/presentation/navigator.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/pending_result.h"
#include "core/presentation/root_stack.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/presentation/space_gate.h"
#include "features/auth/presentation/space_gate_state.h"
#include "features/auth/presentation/supabase_app_gate.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/memos/presentation/page_window.h"
#include "features/memos/presentation/settings/account_management_page.h"
#include "features/memos/presentation/settings/delete_account_dialog.h"
#include "features/memos/presentation/settings/edit_profile_page.h"
#include "features/memos/presentation/settings/ownership_transfer_page.h"
#include "features/spaces/application/space_controller.h"
#include "features/auth/presentation/gate_fixture.h"
#include "patient_try.h"
#include "features/memos/presentation/settings/settings_screen_test.h"
#include "features/memos/memo_fixtures.h"
#include "memo_screen_services_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

const QString kHana = QStringLiteral("hana@example.com");
// The bar text for a deletion that was answered with no as well as for one the gates turned away.
const QString kNotDeleted = QStringLiteral("계정을 삭제하지 못했습니다. 잠시 후 다시 시도해주세요.");

// Types the phrase into the open deletion dialog and confirms it.
void confirmDeletion(const QWidget& window)
{
    QTRY_VERIFY(shownIn(window, QStringLiteral("deleteAccountDialog")));
    static_cast<QLineEdit*>(shownIn(window, QStringLiteral("deleteAccountConfirmationInput")))
        ->setText(QStringLiteral("계정 삭제"));
    // Setting the text has already enabled the button, so the click can follow at once.
    click(shownIn(window, QStringLiteral("confirmDeleteAccount")));
}

// The account page pushed over an empty first route, with callbacks the test answers.
struct AccountFixture {
    QWidget window;
    // Becomes a child of window in the constructor and is deleted with it.
    RootStack* stack = new RootStack;
    QStringList calls;
    // One entry for each deletion the page asked for, so the size shows whether it asked at all.
    QList<AccountSuccessors> deletions;
    // The callbacks stay suspended on these two until the test completes them, which keeps a
    // deletion or a save in progress for as long as needed.
    PendingResult<bool> deletionAnswer;
    PendingResult<std::optional<bool>> profileAnswer;
    // The clock stands still at 600 seconds after the fixture's start.
    std::shared_ptr<MemoScreenServices> services = memoScreenServices([] { return fixtureTime(600); });

    // With withCallbacks the three callbacks here replace those in fields; a test that wants fewer
    // rows passes false and sets its own.
    explicit AccountFixture(AccountPageFields fields = {}, bool withCallbacks = true)
    {
        showAsFirstRoute(window, stack, new QWidget);
        // The page finds the message bars through its services; pointing them at this stack is
        // what lets messageBar() see its messages.
        services->messageBars = [bars = stack->messageBars()] { return bars; };
        if (withCallbacks) {
            fields.onSignOut = [this]() -> QCoro::Task<> {
                // The depth is noted at the moment of the call, which reveals whether the pages
                // were closed before or after it.
                calls << QStringLiteral("signOut at depth %1").arg(stack->navigator()->depth());
                co_return;
            };
            fields.onUpdateProfile = [this](MemoProfileUpdate names) -> QCoro::Task<std::optional<bool>> {
                calls << QStringLiteral("profile %1/%2").arg(names.fullName, names.nickname);
                const auto answer = co_await profileAnswer;
                // Two levels of optional meet here: an answer completed without a value, as in the
                // destructor, becomes the same nullopt as a save that gave no answer.
                co_return answer.value_or(std::nullopt);
            };
            fields.onDeleteAccount = [this](AccountSuccessors successors) -> QCoro::Task<bool> {
                deletions.append(successors);
                const auto answer = co_await deletionAnswer;
                // Logged after the wait, so a test can tell that the deletion ran to its end even
                // when the page is gone.
                calls << QStringLiteral("deletion answered");
                co_return answer.value_or(false);
            };
        }
        // Settings below the account page, as the inbox opens them.
        stack->navigator()->push(new QWidget);
        // The account page is the third route, so the depth is 3 until something closes.
        stack->navigator()->push(new AccountManagementPage(services, std::move(fields)));
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    ~AccountFixture()
    {
        // Nothing may stay suspended on an answer that never comes.
        deletionAnswer.complete();
        profileAnswer.complete();
        // The callbacks capture this, so they are given time to run out while the members still
        // exist.
        QTest::qWait(10);
    }

    [[nodiscard]] QWidget* find(const QString& key) const { return shownIn(window, key); }
    // Null while another page covers the account page, because only visible widgets are found.
    [[nodiscard]] AccountManagementPage* page() const
    {
        return static_cast<AccountManagementPage*>(find(QStringLiteral("accountManagementPage")));
    }
    // For labels that are known to be shown; a missing one is not checked for.
    [[nodiscard]] QString text(const QString& key) const { return static_cast<QLabel*>(find(key))->text(); }
    // Empty when there is no bar, so one comparison covers both the presence and the text.
    [[nodiscard]] QString messageBar() const
    {
        const MessageBarEntry* entry = stack->messageBars()->current();
        return entry ? entry->text : QString();
    }
};

// Each member is shown under its id with a suffix, "u2 님" for u2, so a test can tell the shown
// name from the id that is passed on.
AccountDeletionOwnedSpace ownedSpace(const QString& id, const QString& name, const QStringList& members)
{
    QList<AccountDeletionCandidate> candidates;
    for (const QString& member : members)
        candidates.append(AccountDeletionCandidate(member, member + QStringLiteral(" 님")));
    return AccountDeletionOwnedSpace(id, name, candidates);
}

// A user of the gate chain in the inbox of the personal space.
struct SignedInFixture : GateFixture {
    // The ids the fake backend gave the two accounts, used to look up deletions and to add
    // members.
    QString user;
    QString partner;

    // Both accounts exist before the gates start, so that signing in and adding members can refer
    // to them.
    SignedInFixture()
    {
        user = createUser(kHana, QStringLiteral("김하나"));
        partner = createUser(QStringLiteral("partner@example.com"), QStringLiteral("박둘"));
    }

    // To be called after the spaces are set up and before anything in the inbox is used.
    void signedInToInbox()
    {
        start();
        signInThroughPage(kHana);
        if (!QTest::qWaitFor([this] { return inbox(); }, 60000))
            qFatal("no inbox");
    }

    void openAccountPage()
    {
        // Each page comes up some time after the click, so its button is waited for before it is
        // clicked.
        QTRY_VERIFY_PATIENT(find(QStringLiteral("settingsButton")));
        click(find(QStringLiteral("settingsButton")));
        QTRY_VERIFY_PATIENT(find(QStringLiteral("accountManagementSetting")));
        click(find(QStringLiteral("accountManagementSetting")));
        // The deletion row is part of the account page, so once it shows the page is ready for
        // use.
        QTRY_VERIFY_PATIENT(find(QStringLiteral("deleteAccountSetting")));
    }

    [[nodiscard]] QString messageBar() const
    {
        const MessageBarEntry* entry = stack->messageBars()->current();
        return entry ? entry->text : QString();
    }
};

}  // namespace

class TestAccountManagementPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headerFallsBackToTheGivenName_data();
    void headerFallsBackToTheGivenName();
    void rowsFollowTheGivenCallbacks();
    void profileSavedOrNot_data();
    void profileSavedOrNot();
    void signOutClosesThePagesBeforeItRuns();
    void phraseUnlocksTheDeletion_data();
    void phraseUnlocksTheDeletion();
    void withoutOwnedSpacesTheDialogComesFirst();
    void everyOwnedSpaceNeedsASuccessor();
    void backingOutEndsTheFlowQuietly();
    void runningDeletionDisablesItsRowAndOutlivesThePages();
    void refusedDeletionSaysSo();

    void deletionThroughTheGatesReturnsToSignIn();
    void secondDeletionWhileOneRuns();
    void successorsReachTheBackend();
    void signOutThroughTheGates();
    void savedNameReplacesTheStoreOnceThePagesClose();
};

void TestAccountManagementPage::headerFallsBackToTheGivenName_data()
{
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("nickname");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("avatar");

    // The order is nickname, full name, given name. Each counts only if something is left after
    // trimming, so "   " falls through to the next.
    QTest::newRow("nickname first") << "김하나"
                                    << "  하나 "
                                    << "hana"
                                    << "하나"
                                    << "하";
    QTest::newRow("full name next") << " 김하나 "
                                    << "   "
                                    << "hana"
                                    << "김하나"
                                    << "김";
    QTest::newRow("the given name last") << ""
                                         << ""
                                         << "hana"
                                         << "hana"
                                         << "h";
    // With no name at all the label stays empty, but the avatar still gets a character of its own.
    QTest::newRow("nothing at all") << " "
                                    << ""
                                    << ""
                                    << ""
                                    << "나";
    // The avatar takes the first visible character: this family is several code points held
    // together by joiners, and cutting after the first would show a different emoji.
    QTest::newRow("emoji as one character") << ""
                                            << "👩‍👩‍👧 가족"
                                            << ""
                                            << "👩‍👩‍👧 가족"
                                            << "👩‍👩‍👧";
    QTest::newRow("markup stays text") << "<b>굵게</b>"
                                       << ""
                                       << ""
                                       << "<b>굵게</b>"
                                       << "<";
}

void TestAccountManagementPage::headerFallsBackToTheGivenName()
{
    QFETCH(QString, fullName);
    QFETCH(QString, nickname);
    QFETCH(QString, given);
    QFETCH(QString, shown);
    QFETCH(QString, avatar);
    AccountPageFields fields;
    fields.displayName = given;
    fields.fullName = fullName;
    fields.nickname = nickname;
    // The address carries markup as well, so that the comparison below would notice if it were
    // changed or removed.
    fields.email = QStringLiteral("<i>hana</i>@example.com");
    AccountFixture f(fields);
    QCOMPARE(f.text(QStringLiteral("accountDisplayName")), shown);
    QCOMPARE(f.text(QStringLiteral("accountAvatar")), avatar);
    QCOMPARE(f.text(QStringLiteral("accountEmail")), QStringLiteral("<i>hana</i>@example.com"));
    // A QLabel guesses the format by default and would render such names as rich text, so plain
    // text has to be set on each of the three.
    for (const QString key : {"accountDisplayName", "accountEmail", "accountAvatar"})
        QCOMPARE(static_cast<QLabel*>(f.find(key))->textFormat(), Qt::PlainText);
}

void TestAccountManagementPage::rowsFollowTheGivenCallbacks()
{
    AccountPageFields fields;
    fields.onSignOut = []() -> QCoro::Task<> { co_return; };
    // With false the fixture adds no callbacks, which leaves sign-out as the only operation; a row
    // without a callback is left out, not just disabled.
    AccountFixture f(fields, false);
    QVERIFY(f.find(QStringLiteral("signOutSetting")));
    QVERIFY(!f.find(QStringLiteral("editProfileSetting")));
    QVERIFY(!f.find(QStringLiteral("deleteAccountSetting")));
}

void TestAccountManagementPage::profileSavedOrNot_data()
{
    QTest::addColumn<std::optional<bool>>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shownName");
    QTest::newRow("saved") << std::optional<bool>(true) << "프로필을 저장했습니다."
                           << "하나";
    QTest::newRow("refused") << std::optional<bool>(false) << "프로필을 저장하지 못했습니다."
                             << "김하나";
    // No answer is treated like a refusal: the same message, and the old name stays.
    QTest::newRow("no answer") << std::optional<bool>() << "프로필을 저장하지 못했습니다."
                               << "김하나";
}

void TestAccountManagementPage::profileSavedOrNot()
{
    QFETCH(std::optional<bool>, answer);
    QFETCH(QString, message);
    QFETCH(QString, shownName);
    AccountPageFields fields;
    fields.fullName = QStringLiteral("김하나");
    AccountFixture f(fields);
    click(f.find(QStringLiteral("editProfileSetting")));
    QTRY_VERIFY(f.find(QStringLiteral("editProfilePage")));
    // Both names are typed with spaces around them; the call logged below shows them trimmed.
    static_cast<QLineEdit*>(f.find(QStringLiteral("profileFullNameInput")))->setText(QStringLiteral(" 김하나 "));
    static_cast<QLineEdit*>(f.find(QStringLiteral("profileNicknameInput")))->setText(QStringLiteral(" 하나  "));
    click(f.find(QStringLiteral("saveProfile")));
    QTRY_COMPARE(f.calls, QStringList{QStringLiteral("profile 김하나/하나")});
    // The form closes as soon as the save is sent. The answer is still open at this point, and the
    // account page is the one that reports it.
    QTRY_VERIFY(f.find(QStringLiteral("accountManagementPage")));
    f.profileAnswer.complete(answer);
    QTRY_COMPARE(f.messageBar(), message);
    QCOMPARE(f.stack->messageBars()->current()->durationMs, 4000);
    // The nickname starts out empty, so the header shows the full name and changes to the new
    // nickname only after a successful save.
    QCOMPARE(f.text(QStringLiteral("accountDisplayName")), shownName);

    // A cancelled form asks nothing.
    f.calls.clear();
    click(f.find(QStringLiteral("editProfileSetting")));
    QTRY_VERIFY(f.find(QStringLiteral("cancelEditProfile")));
    click(f.find(QStringLiteral("cancelEditProfile")));
    QTRY_VERIFY(f.find(QStringLiteral("accountManagementPage")));
    // The wait is there to catch a call that should not come after the form was cancelled.
    QTest::qWait(20);
    QVERIFY(f.calls.isEmpty());
}

void TestAccountManagementPage::signOutClosesThePagesBeforeItRuns()
{
    AccountFixture f;
    QCOMPARE(f.stack->navigator()->depth(), 3);
    click(f.find(QStringLiteral("signOutSetting")));
    // All the pages above the first are closed when the callback runs, so signing out does not
    // tear down the stack beneath an open page.
    QTRY_COMPARE(f.calls, QStringList{QStringLiteral("signOut at depth 1")});
}

void TestAccountManagementPage::phraseUnlocksTheDeletion_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("the phrase") << "계정 삭제" << true;
    // Spaces and tabs around the phrase are forgiven; the space inside it is not, as the row
    // without it shows.
    QTest::newRow("spaces around it") << "  계정 삭제 \t" << true;
    QTest::newRow("partial") << "계정 삭" << false;
    QTest::newRow("without the space") << "계정삭제" << false;
    QTest::newRow("more after it") << "계정 삭제요" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("emoji") << "계정 삭제 🙂" << false;
}

void TestAccountManagementPage::phraseUnlocksTheDeletion()
{
    QFETCH(QString, typed);
    QFETCH(bool, enabled);
    AccountFixture f;
    click(f.find(QStringLiteral("deleteAccountSetting")));
    QTRY_VERIFY(f.find(QStringLiteral("deleteAccountDialog")));
    auto* input = static_cast<QLineEdit*>(f.find(QStringLiteral("deleteAccountConfirmationInput")));
    // The input has the focus without a click, so the phrase can be typed straight away.
    QTRY_VERIFY(input->hasFocus());
    QCOMPARE(input->placeholderText(), QStringLiteral("계정 삭제"));
    auto* confirm = static_cast<QAbstractButton*>(f.find(QStringLiteral("confirmDeleteAccount")));
    // Checked before any text is set, so the empty start counts as not matching too.
    QVERIFY(!confirm->isEnabled());
    input->setText(typed);
    QCOMPARE(confirm->isEnabled(), enabled);
    // Clicked even when disabled: such a button ignores the mouse, and the count below proves that
    // no deletion got through.
    click(confirm);
    QTest::qWait(20);
    QCOMPARE(f.deletions.size(), enabled ? 1 : 0);
}

void TestAccountManagementPage::withoutOwnedSpacesTheDialogComesFirst()
{
    AccountFixture f;
    click(f.find(QStringLiteral("deleteAccountSetting")));
    // Without owned spaces there is nothing to hand over, so the transfer page is skipped
    // altogether.
    QVERIFY(!f.find(QStringLiteral("ownershipTransferPage")));
    confirmDeletion(f.window);
    QTRY_COMPARE(f.deletions.size(), 1);
    // The callback still gets its successors, here as an empty collection.
    QVERIFY(f.deletions.first().isEmpty());
}

void TestAccountManagementPage::everyOwnedSpaceNeedsASuccessor()
{
    AccountPageFields fields;
    fields.ownedSpaces = {ownedSpace("s1", "<b>우리 집</b>", {"u2", "u3"}), ownedSpace("s2", "회사 🏢", {"u4"})};
    AccountFixture f(fields);
    click(f.find(QStringLiteral("deleteAccountSetting")));
    QTRY_VERIFY(f.find(QStringLiteral("ownershipTransferPage")));
    QCOMPARE(f.text(QStringLiteral("ownedSpaceName-s1")), QStringLiteral("<b>우리 집</b>"));
    QCOMPARE(static_cast<QLabel*>(f.find(QStringLiteral("ownedSpaceName-s1")))->textFormat(), Qt::PlainText);
    auto* next = static_cast<QAbstractButton*>(f.find(QStringLiteral("confirmOwnershipTransfers")));
    auto* first = static_cast<QComboBox*>(f.find(QStringLiteral("ownershipSuccessor-s1")));
    auto* second = static_cast<QComboBox*>(f.find(QStringLiteral("ownershipSuccessor-s2")));
    // No member is chosen beforehand, even where there is only one to pick, so handing over a
    // space is always a choice made by the user.
    QCOMPARE(first->currentIndex(), -1);
    QCOMPARE(first->count(), 2);
    QCOMPARE(first->itemText(1), QStringLiteral("u3 님"));
    QVERIFY(!next->isEnabled());
    first->setCurrentIndex(1);
    // One choice out of two is not enough: the button waits until both spaces have a successor.
    QVERIFY(!next->isEnabled());
    second->setCurrentIndex(0);
    QVERIFY(next->isEnabled());
    // A cleared choice takes its space out again.
    first->setCurrentIndex(-1);
    QVERIFY(!next->isEnabled());
    // Now index 0, which is u2; the earlier choice of u3 must leave no trace in the result.
    first->setCurrentIndex(0);
    click(next);
    confirmDeletion(f.window);
    QTRY_COMPARE(f.deletions.size(), 1);
    // The result maps space ids to member ids, not to the names shown in the boxes.
    QCOMPARE(f.deletions.first(), (AccountSuccessors{{"s1", "u2"}, {"s2", "u4"}}));
}

void TestAccountManagementPage::backingOutEndsTheFlowQuietly()
{
    AccountPageFields fields;
    fields.ownedSpaces = {ownedSpace("s1", "우리 집", {"u2"})};
    AccountFixture f(fields);
    click(f.find(QStringLiteral("deleteAccountSetting")));
    QTRY_VERIFY(f.find(QStringLiteral("closeOwnershipTransfer")));
    click(f.find(QStringLiteral("closeOwnershipTransfer")));
    // page() is null until the transfer page has gone, so it is tested before the flow is asked
    // about.
    QTRY_VERIFY(f.page() && !f.page()->isInDeletionFlow());

    // A new run starts afresh: nothing chosen, nothing typed; cancelling asks nothing either.
    click(f.find(QStringLiteral("deleteAccountSetting")));
    QTRY_VERIFY(f.find(QStringLiteral("ownershipTransferPage")));
    auto* choice = static_cast<QComboBox*>(f.find(QStringLiteral("ownershipSuccessor-s1")));
    QCOMPARE(choice->currentIndex(), -1);
    // One space with one choice is enough to enable the next step, which leads on to the dialog.
    choice->setCurrentIndex(0);
    click(f.find(QStringLiteral("confirmOwnershipTransfers")));
    QTRY_VERIFY(f.find(QStringLiteral("deleteAccountConfirmationInput")));
    QVERIFY(static_cast<QLineEdit*>(f.find(QStringLiteral("deleteAccountConfirmationInput")))->text().isEmpty());
    click(f.find(QStringLiteral("cancelDeleteAccount")));
    // The dialog is a layer on the overlay, not a route, so its end is seen in the layer count and
    // not in the depth.
    QTRY_COMPARE(f.stack->overlay()->layerCount(), 0);
    QTRY_VERIFY(!f.page()->isInDeletionFlow());
    QVERIFY(f.deletions.isEmpty());
    // Backing out is no failure, so neither of the two ways out leaves a message behind.
    QVERIFY(f.messageBar().isEmpty());
    QVERIFY(f.find(QStringLiteral("accountManagementPage")));
}

void TestAccountManagementPage::runningDeletionDisablesItsRowAndOutlivesThePages()
{
    AccountFixture f;
    click(f.find(QStringLiteral("deleteAccountSetting")));
    confirmDeletion(f.window);
    QTRY_COMPARE(f.deletions.size(), 1);
    // QPointer turns null when the page is destroyed, which is the event waited for below.
    QPointer<AccountManagementPage> page = f.page();
    QVERIFY(page->isDeleting());
    QVERIFY(!static_cast<QWidget*>(f.find(QStringLiteral("deleteAccountSetting")))->isEnabled());
    click(f.find(QStringLiteral("deleteAccountSetting")));
    QTest::qWait(20);
    // The click on the disabled row opened no second dialog, and the first one is closed although
    // its deletion still runs.
    QCOMPARE(f.stack->overlay()->layerCount(), 0);

    // The pages go while the deletion runs; it still ends, and its answer reaches nobody.
    f.stack->navigator()->popToFirst();
    QTRY_VERIFY(!page);
    // A refusal is the telling answer here: with the page still open it would bring up the
    // message.
    f.deletionAnswer.complete(false);
    QTRY_COMPARE(f.calls, QStringList{QStringLiteral("deletion answered")});
    QTest::qWait(20);
    QVERIFY(f.messageBar().isEmpty());
}

void TestAccountManagementPage::refusedDeletionSaysSo()
{
    AccountFixture f;
    click(f.find(QStringLiteral("deleteAccountSetting")));
    confirmDeletion(f.window);
    QTRY_COMPARE(f.deletions.size(), 1);
    f.deletionAnswer.complete(false);
    QTRY_COMPARE(f.messageBar(), kNotDeleted);
    QVERIFY(f.find(QStringLiteral("accountManagementPage")));
    // The row can be used again after a refusal, so the user may try once more without leaving the
    // page.
    QVERIFY(static_cast<QWidget*>(f.find(QStringLiteral("deleteAccountSetting")))->isEnabled());
}

void TestAccountManagementPage::deletionThroughTheGatesReturnsToSignIn()
{
    SignedInFixture f;
    f.signedInToInbox();
    f.openAccountPage();
    click(f.find(QStringLiteral("deleteAccountSetting")));
    // Owning only the personal space: nothing to hand over.
    confirmDeletion(*f.window);
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("emailInput")));
    // The account and settings pages are gone as well, so nothing of the old account lies above
    // the sign-in page.
    QCOMPARE(f.stack->navigator()->depth(), 1);
    QVERIFY(f.accounts.deletedAccounts().contains(f.user));
    // The backend received an empty object as successors, not a missing value.
    QVERIFY(f.accounts.deletedAccounts().value(f.user) == Json::object());
    // The local session ends together with the account; otherwise the app would still hold a
    // session for a deleted user.
    QVERIFY(!f.gate->controller().session());
}

void TestAccountManagementPage::secondDeletionWhileOneRuns()
{
    SignedInFixture f;
    f.signedInToInbox();
    // Set before the deletion starts, so that its request is the one held back.
    f.server.backend.holdNext(QStringLiteral("/rest/v1/rpc/delete_my_account"));
    f.openAccountPage();
    click(f.find(QStringLiteral("deleteAccountSetting")));
    confirmDeletion(*f.window);
    // One held request means the first deletion has reached the backend and is waiting there.
    QTRY_COMPARE_PATIENT(f.server.backend.heldCount(), 1);

    // Leaving the pages and coming back gives a page that knows nothing of the first run; the
    // gates refuse its deletion and leave the first one alone.
    f.stack->navigator()->popToFirst();
    f.openAccountPage();
    click(f.find(QStringLiteral("deleteAccountSetting")));
    confirmDeletion(*f.window);
    QTRY_COMPARE_PATIENT(f.messageBar(), kNotDeleted);
    // Still a single request: the second deletion was refused in the app and never sent.
    QCOMPARE(f.server.backend.requests(QStringLiteral("/rest/v1/rpc/delete_my_account")).size(), 1);
    QVERIFY(f.find(QStringLiteral("accountManagementPage")));

    // The first deletion now gets its reply and finishes as usual, unharmed by the refused one.
    f.server.backend.releaseHeld();
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("emailInput")));
    QVERIFY(f.accounts.deletedAccounts().contains(f.user));
}

void TestAccountManagementPage::successorsReachTheBackend()
{
    SignedInFixture f;
    const QString third = f.createUser(QStringLiteral("third@example.com"), QStringLiteral("이셋"));
    const QString home = f.accounts.addSpace(QStringLiteral("우리 집"), f.user);
    f.accounts.addMember(home, f.partner);
    f.accounts.addMember(home, third);
    // Two spaces with different members, so each box has its own list; only the third account is
    // in both.
    const QString work = f.accounts.addSpace(QStringLiteral("회사"), f.user);
    f.accounts.addMember(work, third);
    // Owned, but nobody to hand it to: not asked for.
    f.accounts.addSpace(QStringLiteral("혼자"), f.user);
    f.signedInToInbox();
    // Waits until the spaces have been loaded into the inbox's settings. The user owns more than
    // these, but only the two with another member count.
    QTRY_COMPARE_PATIENT(f.inbox()->config().account.ownedSpaces.size(), 2);
    f.openAccountPage();
    click(f.find(QStringLiteral("deleteAccountSetting")));
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("ownershipTransferPage")));
    auto* next = static_cast<QAbstractButton*>(f.find(QStringLiteral("confirmOwnershipTransfers")));
    auto* homeChoice = static_cast<QComboBox*>(f.find(QStringLiteral("ownershipSuccessor-") + home));
    auto* workChoice = static_cast<QComboBox*>(f.find(QStringLiteral("ownershipSuccessor-") + work));
    QVERIFY(homeChoice && workChoice);
    // Picked by the id stored with the entry, as the order of members in the box is not certain.
    homeChoice->setCurrentIndex(homeChoice->findData(third));
    // The second space has no successor yet, so the way on stays closed.
    QVERIFY(!next->isEnabled());
    workChoice->setCurrentIndex(workChoice->findData(third));
    QVERIFY(next->isEnabled());
    click(next);
    confirmDeletion(*f.window);
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("emailInput")));
    // The backend keeps the successors as JSON, from space id to the new owner's id.
    const Json successors = f.accounts.deletedAccounts().value(f.user);
    QCOMPARE(QString::fromStdString(successors.at(home.toStdString()).get<std::string>()), third);
    QCOMPARE(QString::fromStdString(successors.at(work.toStdString()).get<std::string>()), third);
    // Exactly two entries, so the space without other members was not sent along.
    QCOMPARE(successors.size(), std::size_t(2));
}

void TestAccountManagementPage::signOutThroughTheGates()
{
    SignedInFixture f;
    f.signedInToInbox();
    f.openAccountPage();
    QCOMPARE(f.stack->navigator()->depth(), 3);
    click(f.find(QStringLiteral("signOutSetting")));
    // Compared without waiting: the pages are closed within the click itself, while the sign-in
    // page follows only after the sign-out.
    QCOMPARE(f.stack->navigator()->depth(), 1);
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("emailInput")));
}

void TestAccountManagementPage::savedNameReplacesTheStoreOnceThePagesClose()
{
    SignedInFixture f;
    f.signedInToInbox();
    // Both pointers turn null when their object is destroyed, so the test can tell an object that
    // was kept from one that was replaced.
    QPointer<MemoInboxPage> inbox = f.inbox();
    QPointer<SpaceMemoStore> oldStore = f.spaceGate()->state().liveStore();
    f.openAccountPage();
    QCOMPARE(static_cast<QLabel*>(f.find(QStringLiteral("accountDisplayName")))->text(), QStringLiteral("김하나"));
    QCOMPARE(static_cast<QLabel*>(f.find(QStringLiteral("accountEmail")))->text(), kHana);
    click(f.find(QStringLiteral("editProfileSetting")));
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("profileNicknameInput")));
    static_cast<QLineEdit*>(f.find(QStringLiteral("profileNicknameInput")))->setText(QStringLiteral(" 하나 "));
    click(f.find(QStringLiteral("saveProfile")));
    // The account page that saved the name says so; the store with the old name waits for it.
    QTRY_COMPARE_PATIENT(f.messageBar(), QStringLiteral("프로필을 저장했습니다."));
    QTRY_COMPARE_PATIENT(static_cast<QLabel*>(f.find(QStringLiteral("accountDisplayName")))->text(),
                         QStringLiteral("하나"));
    QCOMPARE(f.stack->navigator()->depth(), 3);
    // Replacing the store now would pull the inbox from under the open pages, so the old one has
    // to remain until they close.
    QVERIFY(inbox && f.spaceGate()->state().liveStore() == oldStore.data());
    // The inbox's settings already carry the new nickname although its store does not.
    QTRY_COMPARE_PATIENT(f.inbox()->config().account.nickname, QStringLiteral("하나"));

    f.stack->navigator()->popToFirst();
    // The old store goes first; only then is the new inbox looked for, so that the checks below
    // cannot read the old one.
    QTRY_VERIFY_PATIENT(!oldStore);
    QTRY_VERIFY_PATIENT(f.inbox() && f.spaceGate()->state().liveStore());
    // The new store was made with the new name, and the page opened next takes its header from the
    // same profile.
    QCOMPARE(f.spaceGate()->state().liveStore()->currentUserName(), QStringLiteral("하나"));
    f.openAccountPage();
    QCOMPARE(static_cast<QLabel*>(f.find(QStringLiteral("accountDisplayName")))->text(), QStringLiteral("하나"));
}

QTEST_MAIN(TestAccountManagementPage)
#include "tst_account_management_page.moc"
