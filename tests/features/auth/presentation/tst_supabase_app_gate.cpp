/*
 * Runs the app gate against a test backend and follows users from the login page through the terms
 * and space gates to the inbox, and back out by signing out. GateFixture supplies the server, the
 * stack, the gate and the logs of notification and store factory calls. The tests act on widgets
 * found by name and wait for the next screen before touching it, because requests are answered
 * through the event loop. What the gate shows is then compared with what the backend and the logs
 * have recorded.
 */
#include "await_task.h"
#include "core/backend/backend_auth.h"
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "core/presentation/widgets/accent_check_box.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/presentation/auth_text_field.h"
#include "features/auth/presentation/email_auth_page.h"
#include "features/auth/presentation/password_recovery_page.h"
#include "features/auth/presentation/space_gate.h"
#include "features/auth/presentation/space_gate_state.h"
#include "features/auth/presentation/space_setup_page.h"
#include "features/auth/presentation/supabase_app_gate.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/spaces/application/space_controller.h"
#include "features/moderation/presentation/terms_acceptance_gate.h"
#include "gate_fixture.h"

#include <QAbstractButton>
#include "patient_try.h"

#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

const QString kHana = QStringLiteral("hana@example.com");
const QString kDure = QStringLiteral("dure@example.com");

// Does not wait, so callers first wait until the key is shown; a missing widget ends the whole run
// with the key in the message. The cast is unchecked, so the key must name a button.
void click(GateFixture& f, const QString& key)
{
    QWidget* widget = f.find(key);
    if (!widget)
        qFatal("nothing shown as %s", qPrintable(key));
    static_cast<QAbstractButton*>(widget)->click();
}

// Replaces the whole text of the field at once. The key must name an AuthTextField, since this
// cast is unchecked too.
void type(GateFixture& f, const QString& key, const QString& text)
{
    QWidget* widget = f.find(key);
    if (!widget)
        qFatal("nothing shown as %s", qPrintable(key));
    static_cast<AuthTextField*>(widget)->setText(text);
}

// Empty both when the login page has no error and when another page is shown, so it can be polled
// while pages change.
QString shownError(GateFixture& f)
{
    auto* page = qobject_cast<EmailAuthPage*>(f.gate->content());
    return page && page->shownError() ? *page->shownError() : QString();
}

}  // namespace

class TestSupabaseAppGate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keptLoginShowsTheTermsGateAtOnce();
    void termsThenLoadingThenSetupForAUserWithoutSpace();
    void refusalsAreWorded_data();
    void refusalsAreWorded();
    void signUpWithTheMailedCode();
    void recoveryWithTheMailedCodeThroughThePasswordPage();
    void signOutClosesEveryPushedScreen();
    void anotherUserGetsNewGatesAndANewStore();
};

void TestSupabaseAppGate::keptLoginShowsTheTermsGateAtOnce()
{
    GateFixture f;
    f.createUser(kHana, QStringLiteral("김하나"), false);
    // The login has to be stored before start(), so that the gate finds it when it comes up.
    f.keepLoginOf(kHana);
    f.start();
    // Checked without waiting: a stored login must lead straight to the terms gate, with no login
    // page in between. The page inside that gate may come later and is awaited below.
    QVERIFY(qobject_cast<TermsAcceptanceGate*>(f.gate->content()));
    QTRY_COMPARE_PATIENT(f.notifications.calls, QStringList{QStringLiteral("activate")});
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("termsAcceptancePage")));
}

void TestSupabaseAppGate::termsThenLoadingThenSetupForAUserWithoutSpace()
{
    GateFixture f;
    // This backend makes no personal space, so the user has none at all.
    f.server.backend.registerProcedure(QStringLiteral("ensure_personal_space"),
                                       [](TestBackend&, const ProcedureCall&) -> Json { return nullptr; });
    f.createUser(kHana, QStringLiteral("김하나"), false);
    f.start();
    f.signInThroughPage(kHana);
    // Set before the terms are accepted, because accepting them leads to the space gate and its
    // request for members. While that request is held, the loading page stays up and can be
    // checked.
    f.server.backend.holdNext(QStringLiteral("/rest/v1/space_members"));
    f.acceptTermsThroughPage();
    QTRY_VERIFY_PATIENT(f.spaceGate());
    // A count of one shows that the request has arrived, so the loading page is seen during the
    // load and not before it.
    QTRY_COMPARE_PATIENT(f.server.backend.heldCount(), 1);
    QVERIFY(f.find(QStringLiteral("orselBimLoadingPage")));
    f.server.backend.releaseHeld();
    QTRY_VERIFY_PATIENT(qobject_cast<SpaceSetupPage*>(f.spaceGate()->content()));
    // A user without a space has no space list to return to, so no back button is offered.
    QVERIFY(!f.find(QStringLiteral("spaceSetupBack")));
    // The acceptance must have reached the account on the server, not just the gate on this
    // device.
    QVERIFY(f.server.backend.user(f.server.backend.userByEmail(kHana)->id)->metadata.contains("terms_version"));

    // Making a space shows its code, then its inbox.
    click(f, QStringLiteral("createSpaceButton"));
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("inviteCodeDialog")));
    click(f, QStringLiteral("inviteCodeConfirmButton"));
    QTRY_VERIFY_PATIENT(f.inbox());
    QCOMPARE(f.inbox()->config().space.name.value_or(QString()), QStringLiteral("우리 공간"));
    QVERIFY(!f.inbox()->config().space.isPersonal);
}

void TestSupabaseAppGate::refusalsAreWorded_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("shown");
    QTest::newRow("wrong password") << "password" << QStringLiteral("이메일 또는 비밀번호가 올바르지 않습니다.");
    QTest::newRow("unconfirmed address") << "unconfirmed" << QStringLiteral("가입 확인 메일의 버튼을 먼저 눌러주세요.");
    // Unlike the two rows above, this refusal is expected in English.
    QTest::newRow("spent code") << "spent" << QStringLiteral("Token has expired or is invalid");
}

void TestSupabaseAppGate::refusalsAreWorded()
{
    QFETCH(QString, situation);
    QFETCH(QString, shown);
    GateFixture f;
    // The unconfirmed account is made directly on the backend, with false as its last argument.
    // The other rows use the fixture's ready account.
    if (situation == QLatin1String("unconfirmed"))
        f.server.backend.createUser(kHana, GateFixture::kPassword, Json::object(), false);
    else
        f.createUser(kHana, QStringLiteral("김하나"));
    f.start();
    if (situation == QLatin1String("spent")) {
        type(f, QStringLiteral("emailInput"), kHana);
        click(f, QStringLiteral("passwordResetLink"));
        QTRY_VERIFY_PATIENT(f.find(QStringLiteral("recoveryCodeInput")));
        const QString code = *f.server.backend.lastCode(kHana, QStringLiteral("recovery"));
        // Spent by another window of the same account.
        auto other = f.server.makeClient();
        // Awaited to the end, so the code is already used up when the page sends it.
        awaitTask(other->auth().verifyOtp(kHana, code, OtpKind::Recovery));
        type(f, QStringLiteral("recoveryCodeInput"), code);
        click(f, QStringLiteral("verifyRecoveryCodeButton"));
    } else {
        // Only the password row sends a wrong one. The unconfirmed row signs in with the right
        // password, so its refusal can come from the address alone.
        f.signInThroughPage(kHana, situation == QLatin1String("password") ? QStringLiteral("wrong-password")
                                                                          : GateFixture::kPassword);
    }
    QTRY_COMPARE_PATIENT(shownError(f), shown);
    // A refusal must leave the user on the login page.
    QVERIFY(qobject_cast<EmailAuthPage*>(f.gate->content()));
}

void TestSupabaseAppGate::signUpWithTheMailedCode()
{
    GateFixture f;
    f.start();
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("signUpModeTab")));
    click(f, QStringLiteral("signUpModeTab"));
    type(f, QStringLiteral("nameInput"), QStringLiteral("이두레"));
    type(f, QStringLiteral("emailInput"), kDure);
    type(f, QStringLiteral("passwordInput"), GateFixture::kPassword);
    type(f, QStringLiteral("passwordConfirmInput"), GateFixture::kPassword);
    static_cast<AccentCheckBox*>(f.find(QStringLiteral("signupTermsCheckbox")))->setChecked(true);
    click(f, QStringLiteral("authSubmitButton"));
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("signupCodeInput")));
    // Read only after the code field has appeared, since lastCode() is dereferenced and a code
    // must have been issued by then.
    type(f, QStringLiteral("signupCodeInput"), *f.server.backend.lastCode(kDure, QStringLiteral("signup")));
    click(f, QStringLiteral("verifySignupCodeButton"));
    // This looks at the type of the gate alone and does not say whether its terms page is showing.
    QTRY_VERIFY_PATIENT(qobject_cast<TermsAcceptanceGate*>(f.gate->content()));
    QCOMPARE(f.gate->controller().session()->user().email().value_or(QString()), kDure);
    QTRY_COMPARE_PATIENT(f.notifications.calls, QStringList{QStringLiteral("activate")});
}

void TestSupabaseAppGate::recoveryWithTheMailedCodeThroughThePasswordPage()
{
    GateFixture f;
    f.createUser(kHana, QStringLiteral("김하나"));
    f.start();
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("emailInput")));
    type(f, QStringLiteral("emailInput"), kHana);
    click(f, QStringLiteral("passwordResetLink"));
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("recoveryCodeInput")));
    type(f, QStringLiteral("recoveryCodeInput"), *f.server.backend.lastCode(kHana, QStringLiteral("recovery")));
    click(f, QStringLiteral("verifyRecoveryCodeButton"));
    // A session exists, but the new password comes first.
    QTRY_VERIFY_PATIENT(qobject_cast<PasswordRecoveryPage*>(f.gate->content()));
    // The session alone must not open the inbox: the gate holds one here and still shows the
    // password page.
    QVERIFY(f.gate->controller().session());
    type(f, QStringLiteral("newPasswordInput"), QStringLiteral("new-password-1"));
    type(f, QStringLiteral("newPasswordConfirmInput"), QStringLiteral("new-password-1"));
    click(f, QStringLiteral("updatePasswordButton"));
    QTRY_VERIFY_PATIENT(f.inbox());
    // Read from the backend, so the test fails if the page moves on without having changed the
    // stored password.
    QCOMPARE(f.server.backend.userByEmail(kHana)->password, QStringLiteral("new-password-1"));
}

void TestSupabaseAppGate::signOutClosesEveryPushedScreen()
{
    GateFixture f;
    f.createUser(kHana, QStringLiteral("김하나"));
    f.start();
    f.signInThroughPage(kHana);
    QTRY_VERIFY_PATIENT(f.inbox());
    // Plain widgets are enough here, as only their removal matters. The weak pointers show when
    // they are deleted.
    QPointer<QWidget> settings = new QWidget;
    QPointer<QWidget> detail = new QWidget;
    f.stack->navigator()->push(settings);
    f.stack->navigator()->push(detail);
    QPointer<SpaceGate> spaces = f.spaceGate();

    // Calls the sign-out action the inbox was configured with and waits for it to finish.
    awaitTask(f.inbox()->config().account.onSignOut());
    QTRY_VERIFY_PATIENT(qobject_cast<EmailAuthPage*>(f.gate->content()));
    QCOMPARE(f.stack->navigator()->depth(), 1);
    // Being off the stack is not enough: the pushed screens and the space gate must be deleted
    // too, which may happen a little later.
    QTRY_VERIFY_PATIENT(!settings && !detail && !spaces);
    // One sign-out is expected to log deactivate twice after the single activate. The whole list
    // is compared, so an extra or a lost call fails the test.
    QTRY_COMPARE_PATIENT(f.notifications.calls, (QStringList{QStringLiteral("activate"), QStringLiteral("deactivate"),
                                                             QStringLiteral("deactivate")}));
    // Disposal has to be the last factory call, so no store may be made after the user has left.
    QVERIFY(f.factoryLog->calls.last().startsWith(QStringLiteral("dispose:")));
}

void TestSupabaseAppGate::anotherUserGetsNewGatesAndANewStore()
{
    GateFixture f;
    const QString hana = f.createUser(kHana, QStringLiteral("김하나"));
    const QString dure = f.createUser(kDure, QStringLiteral("이두레"));
    f.start();
    f.signInThroughPage(kHana);
    QTRY_VERIFY_PATIENT(f.inbox());
    // Weak pointers to the first user's gates and store, taken while the inbox is up, so that
    // their deletion can be seen after sign-out.
    QPointer<QWidget> firstTerms = f.gate->content();
    QPointer<SpaceGate> firstSpaces = f.spaceGate();
    QPointer<SpaceMemoStore> firstStore = f.spaceGate()->state().liveStore();
    QCOMPARE(firstStore->currentUserId(), hana);

    awaitTask(f.inbox()->config().account.onSignOut());
    QTRY_VERIFY_PATIENT(f.find(QStringLiteral("emailInput")));
    // Waiting here makes sure that nothing of the first user is alive when the second signs in.
    QTRY_VERIFY_PATIENT(!firstTerms && !firstSpaces && !firstStore);
    f.signInThroughPage(kDure);
    QTRY_VERIFY_PATIENT(f.inbox());
    QCOMPARE(f.spaceGate()->state().liveStore()->currentUserId(), dure);
    QCOMPARE(f.spaceGate()->state().spaceController().userId(), dure);
    // Exactly one store may have been disposed, that of the first user; the second user's store is
    // still in use.
    QCOMPARE(f.factoryLog->calls.filter(QStringLiteral("dispose:")), QStringList{"dispose:" + hana});
}

QTEST_MAIN(TestSupabaseAppGate)
#include "tst_supabase_app_gate.moc"
