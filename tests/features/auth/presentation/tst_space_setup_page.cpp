/*
 * Drives the page where a user creates a space or joins one with an invite code, using a real
 * controller over a fake repository. Each test builds its own fixture, looks widgets up by object
 * name and clicks them as a user would. Create and join finish later through the event loop, so
 * their results are awaited, while checks made right after a click cover what must happen inside
 * the click itself. Outcomes are read from the repository's call list, the recorded reloads, the
 * top overlay content and the error row.
 */
#include "core/platform/fake_platform.h"
#include "core/platform/preference_store_file.h"
#include "core/presentation/navigator.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/root_stack.h"
#include "core/presentation/widgets/busy_button.h"
#include "features/auth/presentation/auth_message.h"
#include "features/auth/presentation/auth_text_field.h"
#include "features/auth/presentation/invite_code_dialog.h"
#include "features/auth/presentation/space_setup_page.h"
#include "features/spaces/application/space_controller.h"
#include "features/spaces/data/shared_preferences_space_selection_store.h"
#include "features/spaces/domain/space_failure.h"
#include "features/spaces/fake_space_repository.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include "patient_try.h"

#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace orsel;
using namespace orsel::test;

namespace {

// Members are destroyed in reverse order after the destructor body has run, so the window goes
// before the clipboard, the controller and the folder.
struct SetupFixture {
    // A folder of its own, removed with the fixture, keeps a stored space selection from reaching
    // the next test.
    QTemporaryDir folder;
    std::shared_ptr<FakeSpaceRepository> repository = std::make_shared<FakeSpaceRepository>();
    std::unique_ptr<SpaceController> controller;
    FakeClipboard clipboard;
    QWidget window;
    RootStack* stack = nullptr;
    // Turns null once the page is deleted, which is how a test can tell that the page is really
    // gone.
    QPointer<SpaceSetupPage> page;
    // One entry for each onReload call, in order. The optional keeps a reload without a space id
    // apart from one that names a space, and an empty list means that no reload was asked for.
    QList<std::optional<QString>> reloads;
    int signOuts = 0;

    explicit SetupFixture(bool withBack = false)
    {
        controller = std::make_unique<SpaceController>(repository,
                                                       std::make_shared<SharedPreferencesSpaceSelectionStore>(
                                                           std::make_shared<PreferenceStoreFile>(folder.path())),
                                                       QStringLiteral("user-1"), QStringLiteral("하나"));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        stack = new RootStack(&window);
        layout->addWidget(stack);
        SpaceSetupActions actions;
        actions.onReload = [this](std::optional<QString> spaceId) { reloads.append(spaceId); };
        actions.onSignOut = [this] { ++signOuts; };
        if (withBack)
            actions.onBack = [] {};
        page = new SpaceSetupPage(*controller, std::move(actions), &clipboard);
        stack->navigator()->setFirstRoute(page);
        window.resize(420, 760);
        // The window has to be shown because errorText() relies on isVisible(), which stays false
        // for a child of a hidden window.
        window.show();
    }
    ~SetupFixture()
    {
        // The page goes with the stack while the controller and clipboard it was given still
        // exist. Deleting the stack also takes it out of the window's children, so the window does
        // not delete it a second time.
        delete stack;
        controller->dispose();
    }

    // Searches all descendants of the window for an object name and a type, and gives null when
    // nothing fits both. The default type is enough for checks such as isEnabled().
    template <typename T = QWidget> T* find(const QString& key) const { return window.findChild<T*>(key); }
    // Null unless the top overlay content is an invite code dialog, so tests can poll it until the
    // dialog appears.
    [[nodiscard]] InviteCodeDialog* dialog() const
    {
        return qobject_cast<InviteCodeDialog*>(stack->overlay()->topContent());
    }
    // A hidden row reads as an empty string, whatever text it still holds. The row must exist even
    // while there is no error.
    [[nodiscard]] QString errorText() const
    {
        auto* row = find<AuthMessage>(QStringLiteral("spaceSetupError"));
        return row->isVisible() ? row->text() : QString();
    }
};

}  // namespace

class TestSpaceSetupPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createsTheDefaultNamedSpaceAndShowsItsCode();
    void whileCreatingOnlySignOutStaysEnabled();
    void pageGoneBeforeTheSpaceIsMadeShowsNothing();
    // Qt Test calls the function with the _data suffix first, then runs the test of the same name
    // once for each row.
    void inviteCodeFieldFiltersBeforeItCaps_data();
    void inviteCodeFieldFiltersBeforeItCaps();
    void joinChecksTheLengthFirst_data();
    void joinChecksTheLengthFirst();
    void failedJoinShowsTheWordedError();
    void backIsOfferedOnlyWithABackAction();
    void copyKeepsItsLabel();
};

void TestSpaceSetupPage::createsTheDefaultNamedSpaceAndShowsItsCode()
{
    SetupFixture f;
    QCOMPARE(f.find<AuthTextField>(QStringLiteral("spaceNameInput"))->text(), QStringLiteral("우리 공간"));
    f.find<QPushButton>(QStringLiteral("createSpaceButton"))->click();
    QTRY_VERIFY_PATIENT(f.dialog());
    // Only the first call is compared, which leaves open what the controller asks for after the
    // create.
    QCOMPARE(f.repository->calls.first(), QStringLiteral("createSpace:우리 공간"));
    QCOMPARE(f.dialog()->findChild<QLabel*>(QStringLiteral("inviteCodeDialogTitle"))->text(),
             QStringLiteral("공간이 만들어졌어요"));
    QCOMPARE(f.dialog()->findChild<QLabel*>(QStringLiteral("inviteCodeText"))->text(), QStringLiteral("ABCD2345"));
    // Busy ends before the dialog shows; the dialog is not closed by a tap outside it.
    QVERIFY(!f.page->isBusy());
    QVERIFY(!f.stack->overlay()->dismissTop());
    // The reload must wait for the confirm button, so that the user can read the code before the
    // page is left.
    QVERIFY(f.reloads.isEmpty());
    auto* confirm = f.dialog()->findChild<QPushButton*>(QStringLiteral("inviteCodeConfirmButton"));
    QCOMPARE(confirm->text(), QStringLiteral("계속"));
    confirm->click();
    // Comparing the whole list also proves that confirming asks for one reload and no more.
    QTRY_COMPARE_PATIENT(f.reloads, (QList<std::optional<QString>>{QStringLiteral("space-new")}));
}

void TestSpaceSetupPage::whileCreatingOnlySignOutStaysEnabled()
{
    SetupFixture f;
    // The latch must be in place before the click. It holds the create open, so the busy state
    // lasts long enough to be checked.
    f.repository->createLatch = std::make_shared<CallLatch>();
    f.find<QPushButton>(QStringLiteral("createSpaceButton"))->click();
    QTRY_VERIFY_PATIENT(f.page->isBusy());
    QVERIFY(f.find<BusyButton>(QStringLiteral("createSpaceButton"))->isBusy());
    for (const QString& key : {QStringLiteral("createSpaceButton"), QStringLiteral("joinSpaceButton"),
                               QStringLiteral("spaceNameInput"), QStringLiteral("inviteCodeInput")})
        QVERIFY2(!f.find(key)->isEnabled(), qPrintable(key));
    auto* signOut = f.find<QToolButton>(QStringLiteral("spaceSetupSignOut"));
    QVERIFY(signOut->isEnabled());
    signOut->click();
    // Compared without waiting, so the sign-out action has to run within the click, even with a
    // create pending.
    QCOMPARE(f.signOuts, 1);
    // Letting the create go on shows that it still ends in the dialog after the sign-out tap.
    f.repository->createLatch->open();
    QTRY_VERIFY_PATIENT(f.dialog());
}

void TestSpaceSetupPage::pageGoneBeforeTheSpaceIsMadeShowsNothing()
{
    SetupFixture f;
    f.repository->createLatch = std::make_shared<CallLatch>();
    f.find<QPushButton>(QStringLiteral("createSpaceButton"))->click();
    QTRY_VERIFY_PATIENT(f.page->isBusy());
    // Replacing the first route removes the page. The wait for the null pointer comes before the
    // latch opens, since a page still alive at that point could show the dialog.
    f.stack->navigator()->setFirstRoute(new QWidget);
    QTRY_VERIFY_PATIENT(!f.page);
    f.repository->createLatch->open();
    // The create's refresh is the last thing it awaits.
    QTRY_VERIFY_PATIENT(f.controller->spaces().has_value());
    QVERIFY(!f.dialog());
    QVERIFY(f.reloads.isEmpty());
}

void TestSpaceSetupPage::inviteCodeFieldFiltersBeforeItCaps_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("dash") << "ABCD-1234"
                          << "ABCD1234";
    QTest::newRow("spaces, lower case kept") << " ab cd 12 34 "
                                             << "abcd1234";
    QTest::newRow("Korean and emoji dropped") << "가나ABC🙂12"
                                              << "ABC12";
    // Shows why the order matters: cutting the 19 characters to 8 first would leave "A-B-C-D-",
    // which filters down to "ABCD". Filtering first gives "ABCDEFGHIJ", and the cap then leaves
    // "ABCDEFGH".
    QTest::newRow("capped after filtering") << "A-B-C-D-E-F-G-H-I-J"
                                            << "ABCDEFGH";
}

void TestSpaceSetupPage::inviteCodeFieldFiltersBeforeItCaps()
{
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    SetupFixture f;
    auto* field = f.find<AuthTextField>(QStringLiteral("inviteCodeInput"));
    // The field's paste() reads the application clipboard, so the text goes there and not into the
    // fixture's fake one.
    QApplication::clipboard()->setText(pasted);
    field->setFocus();
    field->paste();
    QCOMPARE(field->text(), shown);
    // The static filter gets the same input, so the field and the function cannot drift apart.
    QCOMPARE(SpaceSetupPage::filterInviteCode(pasted), shown);
}

void TestSpaceSetupPage::joinChecksTheLengthFirst_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("sent");
    QTest::newRow("seven") << "ABCD123" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("eight") << "ABCD2345" << true;
}

void TestSpaceSetupPage::joinChecksTheLengthFirst()
{
    QFETCH(QString, code);
    QFETCH(bool, sent);
    SetupFixture f;
    f.find<AuthTextField>(QStringLiteral("inviteCodeInput"))->setText(code);
    f.find<QPushButton>(QStringLiteral("joinSpaceButton"))->click();
    if (sent) {
        QTRY_COMPARE_PATIENT(f.reloads, (QList<std::optional<QString>>{QStringLiteral("space-joined")}));
        QCOMPARE(f.repository->calls.first(), "joinSpace:" + code);
        QCOMPARE(f.errorText(), QString());
    } else {
        // Checked without waiting: a code of the wrong length is refused within the click and
        // never reaches the repository.
        QCOMPARE(f.errorText(), QStringLiteral("8자리 초대 코드를 입력하세요."));
        QVERIFY(f.repository->calls.isEmpty());
    }
}

void TestSpaceSetupPage::failedJoinShowsTheWordedError()
{
    SetupFixture f;
    // The failure carries an English message, while the page has to show its own Korean wording
    // for it.
    f.repository->operationFailure =
        std::make_exception_ptr(SpaceFailure(QStringLiteral("invalid or expired invite code")));
    f.find<AuthTextField>(QStringLiteral("inviteCodeInput"))->setText(QStringLiteral("ABCD2345"));
    f.find<QPushButton>(QStringLiteral("joinSpaceButton"))->click();
    QTRY_COMPARE_PATIENT(f.errorText(), QStringLiteral("초대 코드가 올바르지 않거나 만료되었습니다."));
    // After a failure the page must be usable again, so that the user can correct the code and
    // retry.
    QVERIFY(!f.page->isBusy());
    QVERIFY(f.find(QStringLiteral("joinSpaceButton"))->isEnabled());
    QVERIFY(f.reloads.isEmpty());
}

void TestSpaceSetupPage::backIsOfferedOnlyWithABackAction()
{
    {
        // The inner scope destroys this fixture and its window before the second one is built.
        SetupFixture f(false);
        QVERIFY(!f.find(QStringLiteral("spaceSetupBack")));
    }
    SetupFixture f(true);
    auto* back = f.find<QToolButton>(QStringLiteral("spaceSetupBack"));
    QVERIFY(back);
    QCOMPARE(back->toolTip(), QStringLiteral("공간 목록"));
}

void TestSpaceSetupPage::copyKeepsItsLabel()
{
    SetupFixture f;
    InviteCodeDialogOptions options{QStringLiteral("멤버 초대"),
                                    QStringLiteral("초대 코드를 함께 사용할 멤버에게 전달해주세요."),
                                    QStringLiteral("QWER5678"), QStringLiteral("확인"), true};
    auto* dialog = new InviteCodeDialog(options, &f.clipboard);
    f.stack->overlay()->showDialog(dialog);
    auto* copy = dialog->findChild<QPushButton*>(QStringLiteral("copyInviteCodeButton"));
    QCOMPARE(copy->text(), QStringLiteral("코드 복사"));
    // The second tap must copy again without changing the label back, so the clipboard holds the
    // code twice.
    copy->click();
    copy->click();
    QCOMPARE(copy->text(), QStringLiteral("복사했어요"));
    QCOMPARE(f.clipboard.texts, (QStringList{QStringLiteral("QWER5678"), QStringLiteral("QWER5678")}));
    // A tap outside closes this one.
    QVERIFY(f.stack->overlay()->dismissTop());
}

QTEST_MAIN(TestSpaceSetupPage)
#include "tst_space_setup_page.moc"
