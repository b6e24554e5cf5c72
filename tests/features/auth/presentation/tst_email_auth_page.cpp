/*
 * Works the email sign-in and sign-up page as a user would, by setting named fields and clicking
 * named buttons, and then looks at both ends: the calls that reached the test repository, and the
 * text, fields or route on screen. Checks that the page makes itself are compared right after the
 * click. Whatever passes through the controller finishes later in the event loop, so it is awaited
 * with the QTRY macros. Each test, and each row of a table, builds a fresh fixture, so typed text
 * and recorded calls do not carry over. Within a test the repository has to be prepared before the
 * click that uses it.
 */
#include "auth_screen_fixture.h"
#include "core/presentation/navigator.h"
#include "core/presentation/widgets/accent_check_box.h"
#include "core/presentation/widgets/busy_button.h"
#include "features/auth/domain/auth_failure.h"
#include "features/auth/presentation/account_recovery_page.h"
#include "features/auth/presentation/auth_message.h"
#include "features/auth/presentation/auth_page_parts.h"
#include "features/auth/presentation/auth_text_field.h"
#include "features/auth/presentation/email_auth_page.h"

#include "await_task.h"

#include <QLabel>
#include <QPushButton>
#include "patient_try.h"

#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

const QString kEmail = QStringLiteral("hana@example.com");

// Adds the page and a few shortcuts to the controller, repository, navigator and browser of the
// base fixture. The QPointer does not own the page; it becomes null if the page is deleted.
struct PageFixture : AuthScreenFixture {
    QPointer<EmailAuthPage> page;

    PageFixture()
    {
        page = new EmailAuthPage(*controller, servicePages());
        // The page has to be on screen before a test goes on, because isVisible is false for
        // widgets in a window that is not shown, and errorRow depends on it.
        show(page);
    }

    // Searches all descendants, hidden ones included. A wrong name or type ends the whole run with
    // the key in the message instead of a crash on a null pointer. Where a widget may be absent or
    // may appear later, the tests call findChild themselves.
    template <typename T = QWidget> T* find(const QString& key) const
    {
        T* child = page->findChild<T*>(key);
        if (!child)
            qFatal("no widget %s", qPrintable(key));
        return child;
    }
    AuthTextField* field(const QString& key) const { return find<AuthTextField>(key); }
    void type(const QString& key, const QString& text) const { field(key)->setText(text); }
    // The clicked signal is emitted before click returns, so a check made directly in its handler
    // is finished by the next line. A disabled button ignores the call.
    void click(const QString& key) const { find<QAbstractButton>(key)->click(); }
    [[nodiscard]] QString shownError() const { return page->shownError().value_or(QString()); }

    // The visible error row of the form that is shown.
    [[nodiscard]] QString errorRow() const
    {
        // More than one form can hold a row with this name, so hidden rows are skipped. An empty
        // result means that no error is on view.
        for (AuthMessage* row : page->findChildren<AuthMessage*>(QStringLiteral("authErrorMessage"))) {
            if (row->isVisible())
                return row->text();
        }
        return {};
    }
};

}  // namespace

class TestEmailAuthPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validatesBeforeAnythingIsSent_data();
    void validatesBeforeAnythingIsSent();
    void passesValidFormsToTheController_data();
    void passesValidFormsToTheController();
    void changingModeClearsPasswordsAndConsentOnly();
    void busyControllerDisablesTheFormAndShowsTheDots();
    void controllerErrorsAreWorded();
    void signUpLeadsToTheCodeForm();
    void codeMustBeSixToTenDigits_data();
    void codeMustBeSixToTenDigits();
    void recoveryCodeResendAsksForANewRecoveryMail();
    void accountRecoveryAnswerFillsTheForm();
    void accountRecoveryWithoutRememberedEmailOffersOnlyBack();
    void termsLinksOpenTheServicePages();
};

// Apart from the row with several mistakes, each row breaks one rule and keeps the others, so the
// expected text names the rule. The sign-in rows leave name, confirmation and consent unused.
void TestEmailAuthPage::validatesBeforeAnythingIsSent_data()
{
    QTest::addColumn<bool>("signUp");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("consent");
    QTest::addColumn<QString>("error");
    const QString badEmail = QStringLiteral("이메일 주소를 확인하세요.");
    QTest::newRow("sign-in, no address") << false << ""
                                         << "password1"
                                         << ""
                                         << "" << false << badEmail;
    QTest::newRow("sign-in, typo") << false << "hana@gmial.com"
                                   << "password1"
                                   << ""
                                   << "" << false
                                   << QStringLiteral(
                                          "이메일 주소를 확인하세요. hana@gmail.com을(를) 입력하려던 건가요?");
    // Seven characters is the longest password that is still too short, since the limit is eight.
    QTest::newRow("sign-in, seven characters") << false << kEmail << "1234567"
                                               << ""
                                               << "" << false << QStringLiteral("비밀번호는 8자 이상 입력하세요.");
    // Password, name, confirmation and consent are wrong as well, yet only the address is
    // reported. It is checked first, and messages are not joined.
    QTest::newRow("sign-up, only the address is named") << true << "hana@"
                                                        << "short"
                                                        << ""
                                                        << "x" << false << badEmail;
    // Three spaces do not count as a name, so it is judged without its outer spaces.
    QTest::newRow("sign-up, blank name") << true << kEmail << "password1"
                                         << "   "
                                         << "password1" << true << QStringLiteral("사용할 이름을 입력하세요.");
    QTest::newRow("sign-up, passwords differ") << true << kEmail << "password1"
                                               << "하나"
                                               << "password2" << true << QStringLiteral("비밀번호가 서로 다릅니다.");
    QTest::newRow("sign-up, no consent") << true << kEmail << "password1"
                                         << "하나"
                                         << "password1" << false
                                         << QStringLiteral("이용약관과 개인정보처리방침에 동의해주세요.");
}

void TestEmailAuthPage::validatesBeforeAnythingIsSent()
{
    QFETCH(bool, signUp);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, name);
    QFETCH(QString, confirmation);
    QFETCH(bool, consent);
    QFETCH(QString, error);
    PageFixture f;
    // The tab comes before the typing, because clicking it clears the password fields and the
    // consent.
    if (signUp)
        f.click(QStringLiteral("signUpModeTab"));
    f.type(QStringLiteral("emailInput"), email);
    f.type(QStringLiteral("passwordInput"), password);
    if (signUp) {
        f.type(QStringLiteral("nameInput"), name);
        f.type(QStringLiteral("passwordConfirmInput"), confirmation);
        f.find<AccentCheckBox>(QStringLiteral("signupTermsCheckbox"))->setChecked(consent);
    }
    f.click(QStringLiteral("authSubmitButton"));
    QCOMPARE(f.errorRow(), error);
    // Shows that the form was stopped before the repository was asked anything, not just that an
    // error appeared beside a request.
    QVERIFY(f.repository->calls.isEmpty());
}

void TestEmailAuthPage::passesValidFormsToTheController_data()
{
    QTest::addColumn<bool>("signUp");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expectedCall");
    // The password is taken as typed: a trailing space counts.
    QTest::newRow("sign-in, seven characters and a space") << false << "1234567 "
                                                           << "signIn:" + kEmail;
    QTest::newRow("sign-up") << true << "새 비밀번호🙂!"
                             << "signUp:" + kEmail;
}

void TestEmailAuthPage::passesValidFormsToTheController()
{
    QFETCH(bool, signUp);
    QFETCH(QString, password);
    QFETCH(QString, expectedCall);
    PageFixture f;
    // A sign-up needs an address that is still free, and the answer has to be in place before the
    // form is sent.
    f.repository->emailAvailable = signUp;
    if (signUp) {
        f.click(QStringLiteral("signUpModeTab"));
        f.type(QStringLiteral("nameInput"), QStringLiteral("  김하나 "));
        f.type(QStringLiteral("passwordConfirmInput"), password);
        f.find<AccentCheckBox>(QStringLiteral("signupTermsCheckbox"))->setChecked(true);
    }
    // The address is typed with spaces around it, but the expected call holds the bare kEmail. The
    // test passes only if the address is trimmed on its way to the repository.
    f.type(QStringLiteral("emailInput"), QStringLiteral("  ") + kEmail + QStringLiteral(" "));
    f.type(QStringLiteral("passwordInput"), password);
    f.click(QStringLiteral("authSubmitButton"));
    // Looks for the call anywhere in the list, so other requests made on the way, before or after
    // it, do not matter.
    QTRY_VERIFY_PATIENT(f.repository->calls.contains(expectedCall));
    QCOMPARE(f.errorRow(), QString());
    if (signUp) {
        // Read only after the signUp call has been seen, since there are no details to look at
        // before that. The name arrives trimmed, the untouched nickname arrives empty, and the
        // password keeps its inner space and emoji.
        QCOMPARE(f.repository->lastSignUp->details.fullName, QStringLiteral("김하나"));
        QCOMPARE(f.repository->lastSignUp->details.nickname, QString());
        QCOMPARE(f.repository->lastSignUp->details.password, password);
    }
}

// The sign-up fields remain in the page in sign-in mode and are only hidden. That is why they can
// be filled and read below whichever tab is selected.
void TestEmailAuthPage::changingModeClearsPasswordsAndConsentOnly()
{
    PageFixture f;
    f.click(QStringLiteral("signUpModeTab"));
    QVERIFY(f.page->isSignUpMode());
    f.type(QStringLiteral("nameInput"), QStringLiteral("김하나"));
    f.type(QStringLiteral("nicknameInput"), QStringLiteral("하나"));
    f.type(QStringLiteral("emailInput"), kEmail);
    f.type(QStringLiteral("passwordInput"), QStringLiteral("password1"));
    f.type(QStringLiteral("passwordConfirmInput"), QStringLiteral("password1"));
    f.find<AccentCheckBox>(QStringLiteral("signupTermsCheckbox"))->setChecked(true);
    f.click(QStringLiteral("authSubmitButton"));  // no answer needed: the tab is what is tested

    // The tab that is already selected clears them too.
    for (const QString& tab :
         {QStringLiteral("signUpModeTab"), QStringLiteral("signInModeTab"), QStringLiteral("signUpModeTab")}) {
        // Filled again on each pass, because the click before it has emptied them. Otherwise the
        // later tabs would be tested on fields that are already blank.
        f.type(QStringLiteral("passwordInput"), QStringLiteral("password1"));
        f.type(QStringLiteral("passwordConfirmInput"), QStringLiteral("password1"));
        f.find<AccentCheckBox>(QStringLiteral("signupTermsCheckbox"))->setChecked(true);
        f.click(tab);
        QCOMPARE(f.field(QStringLiteral("passwordInput"))->text(), QString());
        QCOMPARE(f.field(QStringLiteral("passwordConfirmInput"))->text(), QString());
        QVERIFY(!f.find<AccentCheckBox>(QStringLiteral("signupTermsCheckbox"))->isChecked());
        QCOMPARE(f.field(QStringLiteral("emailInput"))->text(), kEmail);
        QCOMPARE(f.field(QStringLiteral("nameInput"))->text(), QStringLiteral("김하나"));
        QCOMPARE(f.field(QStringLiteral("nicknameInput"))->text(), QStringLiteral("하나"));
    }
    // The loop ends on the sign-up tab, so the name field is on view here, and the next click has
    // to hide it and bring up the reset link.
    QVERIFY(f.page->isSignUpMode());
    QVERIFY(f.find(QStringLiteral("nameInput"))->isVisible());
    f.click(QStringLiteral("signInModeTab"));
    QVERIFY(!f.find(QStringLiteral("nameInput"))->isVisible());
    QVERIFY(f.find(QStringLiteral("passwordResetLink"))->isVisible());
}

void TestEmailAuthPage::busyControllerDisablesTheFormAndShowsTheDots()
{
    PageFixture f;
    // Taken before the click, so that signIn stops inside the repository until the latch opens.
    // This keeps the page busy for as long as the checks need.
    const auto latch = f.repository->hold(QStringLiteral("signIn"));
    f.type(QStringLiteral("emailInput"), kEmail);
    f.type(QStringLiteral("passwordInput"), QStringLiteral("password1"));
    f.click(QStringLiteral("authSubmitButton"));
    auto* submit = f.find<BusyButton>(QStringLiteral("authSubmitButton"));
    QTRY_VERIFY_PATIENT(submit->isBusy());
    QVERIFY(!submit->isEnabled());
    // None of these may be used while the request runs, or the form could change or a second
    // request could start. The key is printed on failure, to tell which widget was still enabled.
    for (const QString& key :
         {QStringLiteral("emailInput"), QStringLiteral("passwordInput"), QStringLiteral("signInModeTab"),
          QStringLiteral("signUpModeTab"), QStringLiteral("accountRecoveryLink"), QStringLiteral("passwordResetLink")})
        QVERIFY2(!f.find(key)->isEnabled(), qPrintable(key));
    // The held call cannot finish until this is opened, and the wait below would time out.
    latch->open();
    QTRY_VERIFY_PATIENT(!submit->isBusy());
    QVERIFY(f.find(QStringLiteral("emailInput"))->isEnabled());
}

void TestEmailAuthPage::controllerErrorsAreWorded()
{
    PageFixture f;
    // Makes the next signIn fail, so it has to be set before the click. The failure is in English
    // and the row is expected in Korean, which shows that raw messages are not put on screen.
    f.repository->failNext(QStringLiteral("signIn"),
                           std::make_exception_ptr(AuthFailure(QStringLiteral("Invalid login credentials"))));
    f.type(QStringLiteral("emailInput"), kEmail);
    f.type(QStringLiteral("passwordInput"), QStringLiteral("password1"));
    f.click(QStringLiteral("authSubmitButton"));
    // Waits, since the failure has to come back through the controller. The length check further
    // down is local and is compared without waiting.
    QTRY_COMPARE_PATIENT(f.errorRow(), QStringLiteral("이메일 또는 비밀번호가 올바르지 않습니다."));
    // A new local check replaces it; passing it clears the row.
    f.type(QStringLiteral("passwordInput"), QStringLiteral("short"));
    f.click(QStringLiteral("authSubmitButton"));
    QCOMPARE(f.errorRow(), QStringLiteral("비밀번호는 8자 이상 입력하세요."));
}

void TestEmailAuthPage::signUpLeadsToTheCodeForm()
{
    PageFixture f;
    f.repository->emailAvailable = true;
    f.click(QStringLiteral("signUpModeTab"));
    f.type(QStringLiteral("nameInput"), QStringLiteral("김하나"));
    f.type(QStringLiteral("emailInput"), kEmail);
    f.type(QStringLiteral("passwordInput"), QStringLiteral("password1"));
    f.type(QStringLiteral("passwordConfirmInput"), QStringLiteral("password1"));
    f.find<AccentCheckBox>(QStringLiteral("signupTermsCheckbox"))->setChecked(true);
    f.click(QStringLiteral("authSubmitButton"));
    // The code field may not exist until the sign-up has been answered. findChild can be polled
    // for it, while find would end the run at the first miss.
    QTRY_VERIFY_PATIENT(f.page->findChild<AuthTextField*>(QStringLiteral("signupCodeInput")));
    AuthTextField* code = f.field(QStringLiteral("signupCodeInput"));
    QVERIFY(code->isVisible());
    // The first form is hidden, not deleted: it can still be found here, and the back link shows
    // it again.
    QVERIFY(!f.find(QStringLiteral("emailInput"))->isVisible());
    // Focus can arrive after the field is already visible, so it gets its own wait.
    QTRY_VERIFY_PATIENT(code->hasFocus());
    // Matches the longest code that the page accepts.
    QCOMPARE(code->maxLength(), 10);
    auto* intro = f.page->findChild<AuthIntro*>();
    QCOMPARE(intro->title(), QStringLiteral("이메일 인증번호를 입력해주세요"));
    QCOMPARE(intro->subtitle(), kEmail + QStringLiteral(" 주소로 인증번호를 보냈어요."));
    QCOMPARE(f.find<QPushButton>(QStringLiteral("codeBackLink"))->text(), QStringLiteral("회원가입으로 돌아가기"));

    f.click(QStringLiteral("codeBackLink"));
    QVERIFY(f.find(QStringLiteral("emailInput"))->isVisible());
    // Going back leads to the sign-up form that the user came from, not to the sign-in form.
    QVERIFY(f.page->isSignUpMode());
}

// The rows sit on both sides of each limit: 5 and 11 digits are refused, 6 and 10 accepted. Outer
// spaces are dropped, but one inside the code is not. Only the digits 0 to 9 count; QChar::isDigit
// would also let the full-width ones through.
void TestEmailAuthPage::codeMustBeSixToTenDigits_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("five") << "12345" << false;
    QTest::newRow("eleven") << "12345678901" << false;
    QTest::newRow("space inside") << "123 456" << false;
    QTest::newRow("full-width digits") << "１２３４５６" << false;
    QTest::newRow("six, spaces around") << "  123456 " << true;
    QTest::newRow("ten") << "1234567890" << true;
}

void TestEmailAuthPage::codeMustBeSixToTenDigits()
{
    QFETCH(QString, code);
    QFETCH(bool, accepted);
    PageFixture f;
    f.type(QStringLiteral("emailInput"), kEmail);
    f.click(QStringLiteral("passwordResetLink"));
    QTRY_VERIFY_PATIENT(f.page->findChild<AuthTextField*>(QStringLiteral("recoveryCodeInput")));
    // Opening the code form has already recorded a reset request. With the list emptied, the
    // comparisons below see only what the verify button causes.
    f.repository->calls.clear();
    f.repository->sessionAfterSignIn = sessionFor(QStringLiteral("user-1"), kEmail);
    // The field's own limit is not what is tested here.
    f.field(QStringLiteral("recoveryCodeInput"))->setMaxLength(32767);
    // With a limit of ten still in force, "12345678901" could be cut to "1234567890" and accepted,
    // and the check in the page would not be reached.
    f.type(QStringLiteral("recoveryCodeInput"), code);
    f.click(QStringLiteral("verifyRecoveryCodeButton"));
    if (accepted) {
        // Compares the whole list, so the code has to be sent exactly once and with nothing else
        // beside it.
        QTRY_COMPARE_PATIENT(f.repository->calls, QStringList{"verifyRecoveryCode:" + kEmail});
        QCOMPARE(f.errorRow(), QString());
    } else {
        // A refusal is decided in the page, so the error is there at once and the list stays
        // empty.
        QCOMPARE(f.errorRow(), QStringLiteral("메일의 인증번호를 정확히 입력하세요."));
        QVERIFY(f.repository->calls.isEmpty());
    }
}

void TestEmailAuthPage::recoveryCodeResendAsksForANewRecoveryMail()
{
    PageFixture f;
    f.type(QStringLiteral("emailInput"), kEmail);
    f.click(QStringLiteral("passwordResetLink"));
    QTRY_VERIFY_PATIENT(f.page->findChild<AuthTextField*>(QStringLiteral("recoveryCodeInput")));
    QCOMPARE(f.page->findChild<AuthIntro*>()->title(), QStringLiteral("메일의 인증번호를 확인해주세요"));
    QCOMPARE(f.find<QPushButton>(QStringLiteral("codeBackLink"))->text(), QStringLiteral("로그인으로 돌아가기"));
    // The first mail was requested with the very same call. Without this the search below would
    // succeed even if the resend link did nothing.
    f.repository->calls.clear();
    f.click(QStringLiteral("resendCodeLink"));
    QTRY_VERIFY_PATIENT(f.repository->calls.contains("requestPasswordReset:" + kEmail));
    QVERIFY(!f.repository->calls.contains("resendSignupCode:" + kEmail));
    // The notice can be set after the call has been recorded, so it is awaited separately.
    QTRY_COMPARE_PATIENT(f.controller->notice().value_or(QString()),
                         QStringLiteral("메일로 보낸 인증번호를 입력하세요."));
}

void TestEmailAuthPage::accountRecoveryAnswerFillsTheForm()
{
    PageFixture f;
    // Signs in through the controller and waits for the end, which makes it remember the address.
    // Nothing is typed into the email field, so the address found there later can only come from
    // the recovery answer.
    awaitTask(f.controller->signIn(SignInCredentials{kEmail, QStringLiteral("password1")}));
    QCOMPARE(f.controller->recentAccountEmail().value_or(QString()), kEmail);
    // Puts the page in sign-up mode with a password typed, so that the return to sign-in mode and
    // the emptied field can be seen at the end.
    f.click(QStringLiteral("signUpModeTab"));
    f.type(QStringLiteral("passwordInput"), QStringLiteral("typed"));
    f.repository->calls.clear();

    f.click(QStringLiteral("accountRecoveryLink"));
    // Depth 2 means that the recovery page lies on top of this one, which stays alive below and
    // receives the answer.
    QTRY_COMPARE_PATIENT(f.navigator()->depth(), 2);
    auto* recovery = qobject_cast<AccountRecoveryPage*>(f.navigator()->currentRoute());
    QVERIFY(recovery);
    // The button may be built after the route has opened, so it is polled before it is clicked.
    QTRY_VERIFY_PATIENT(recovery->findChild<QPushButton*>(QStringLiteral("recoveryResetButton")));
    recovery->findChild<QPushButton*>(QStringLiteral("recoveryResetButton"))->click();

    // The choice closes the recovery page, and the page below then requests the reset mail by
    // itself. The recovery pointer is not used after this, since a closed route may be deleted.
    QTRY_COMPARE_PATIENT(f.navigator()->depth(), 1);
    QTRY_VERIFY_PATIENT(f.repository->calls.contains("requestPasswordReset:" + kEmail));
    QVERIFY(!f.page->isSignUpMode());
    QCOMPARE(f.field(QStringLiteral("emailInput"))->text(), kEmail);
    QCOMPARE(f.field(QStringLiteral("passwordInput"))->text(), QString());
}

// Nobody has signed in here, so no address is remembered. One that was merely typed into the form
// does not count as a recent account.
void TestEmailAuthPage::accountRecoveryWithoutRememberedEmailOffersOnlyBack()
{
    PageFixture f;
    f.type(QStringLiteral("emailInput"), QStringLiteral("typed@example.com"));
    f.click(QStringLiteral("accountRecoveryLink"));
    QTRY_COMPARE_PATIENT(f.navigator()->depth(), 2);
    QWidget* recovery = f.navigator()->currentRoute();
    // The title has to be there before the buttons are looked for. On a page that is not filled
    // yet they would be missing anyway, and the checks would prove nothing.
    QTRY_VERIFY_PATIENT(recovery->findChild<QLabel*>(QStringLiteral("accountRecoveryTitle")));
    QCOMPARE(recovery->findChild<QLabel*>(QStringLiteral("accountRecoveryTitle"))->text(),
             QStringLiteral("최근 사용한 계정을 찾지 못했어요"));
    QVERIFY(!recovery->findChild<QPushButton*>(QStringLiteral("recoverySignInButton")));
    QVERIFY(!recovery->findChild<QPushButton*>(QStringLiteral("recoveryResetButton")));
    recovery->findChild<QAbstractButton*>(QStringLiteral("backButton"))->click();
    QTRY_COMPARE_PATIENT(f.navigator()->depth(), 1);
    // Going back brings no answer, so the form keeps what was typed and no request is made.
    QCOMPARE(f.field(QStringLiteral("emailInput"))->text(), QStringLiteral("typed@example.com"));
    QVERIFY(f.repository->calls.isEmpty());
}

void TestEmailAuthPage::termsLinksOpenTheServicePages()
{
    PageFixture f;
    f.click(QStringLiteral("signUpModeTab"));
    f.click(QStringLiteral("signupTermsLink"));
    f.click(QStringLiteral("signupPrivacyLink"));
    // The browser of the fixture keeps the addresses in the order of the clicks, so terms come
    // before privacy. The outer parentheses are needed because the macro would otherwise split its
    // arguments at the comma inside the braces.
    QTRY_COMPARE_PATIENT(f.browser.launched,
                         (QList<QUrl>{QUrl(QStringLiteral("https://service.example/help/terms")),
                                      QUrl(QStringLiteral("https://service.example/help/privacy"))}));
}

// Real widgets are shown, so a full QApplication is needed.
QTEST_MAIN(TestEmailAuthPage)
#include "tst_email_auth_page.moc"
