/*
 * Runs sign-in, sign-up, password reset and code entry on one page that switches between two
 * forms. User actions pass local checks first and then go to the controller; its changed signal
 * leads to refresh, which redraws everything from the controller's stage, busy flag and messages
 * together with the page's own mode and local error. The e-mail field is the one source of the
 * address for every step, even while its form is hidden behind the code form. Actions are
 * coroutines started from slots, so the page or the controller may be gone when one resumes, and
 * code after an await has to check for that.
 */
#include "features/auth/presentation/email_auth_page.h"

#include "core/presentation/app_theme.h"
#include "core/async/start_without_waiting.h"
#include "core/presentation/navigator.h"
#include "core/presentation/widgets/accent_check_box.h"
#include "core/presentation/widgets/busy_button.h"
#include "core/presentation/widgets/centered_scroll_column.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/domain/auth_failure.h"
#include "features/auth/presentation/account_recovery_page.h"
#include "features/auth/presentation/auth_message.h"
#include "features/auth/presentation/auth_page_parts.h"
#include "features/auth/presentation/auth_presentation_support.h"
#include "features/auth/presentation/auth_style.h"
#include "features/auth/presentation/auth_text_field.h"
#include "features/auth/presentation/email_auth_forms.h"

#include <QRegularExpression>
#include <QVBoxLayout>

namespace orsel {
namespace {

const QString kActionFailed = QStringLiteral("Sign-in action failed: ");

// An unset text hides the row and leaves its old message in place unseen; a set but empty text
// still shows the row.
void showMessage(AuthMessage* row, const std::optional<QString>& text, QRgb tone)
{
    row->setVisible(text.has_value());
    if (text)
        row->setMessage(*text, tone);
}

}  // namespace

EmailAuthPage::EmailAuthPage(AuthController& controller, ServicePageOpener servicePages, QWidget* parent)
    : QWidget(parent), m_controller(&controller), m_servicePages(std::move(servicePages))
{
    const AuthPageFrame frame = buildAuthPageFrame(this, QStringLiteral("emailAuthPage"));
    m_intro = frame.intro;
    QVBoxLayout* column = frame.page->column();
    QWidget* host = frame.page->columnWidget();
    m_credentials = new EmailAuthCredentialsForm(host);
    column->addWidget(m_credentials);
    m_code = new EmailAuthCodeForm(host);
    column->addWidget(m_code);
    column->addStretch(1);

    // A page opened while a verification is pending needs the address in the field, because the
    // code step and its subtitle read it from there.
    if (const std::optional<QString>& pending = controller.pendingVerificationEmail())
        m_credentials->emailField->setText(*pending);
    wire();
    connect(&controller, &ChangeNotifier::changed, this, &EmailAuthPage::onControllerChanged);
    // This first refresh hides one of the two forms and fills in the intro, so it has to come
    // after both forms exist.
    refresh();
}

EmailAuthPage::~EmailAuthPage() = default;

void EmailAuthPage::wire()
{
    EmailAuthCredentialsForm* form = m_credentials;
    connect(form->signInTab, &QAbstractButton::clicked, this, [this] { changeMode(false); });
    connect(form->signUpTab, &QAbstractButton::clicked, this, [this] { changeMode(true); });
    // Turns a member coroutine into a slot: the returned lambda starts the action and hands the
    // task over without waiting, with the shared prefix for failures.
    const auto start = [this](QCoro::Task<> (EmailAuthPage::*action)()) {
        return [this, action] { startWithoutWaiting((this->*action)(), kActionFailed); };
    };
    connect(form->submitButton, &QPushButton::clicked, this, start(&EmailAuthPage::submit));
    connect(form->passwordResetLink, &QPushButton::clicked, this, start(&EmailAuthPage::sendPasswordReset));
    connect(form->accountRecoveryLink, &QPushButton::clicked, this, start(&EmailAuthPage::openAccountRecovery));
    connect(form->termsLink, &QPushButton::clicked, this, [this] { openServicePage(QStringLiteral("/terms")); });
    connect(form->privacyLink, &QPushButton::clicked, this, [this] { openServicePage(QStringLiteral("/privacy")); });

    // Enter moves through the fields; it submits only from the last field of the mode.
    connect(form->nameField, &QLineEdit::returnPressed, form->nicknameField,
            [form] { form->nicknameField->setFocus(); });
    connect(form->nicknameField, &QLineEdit::returnPressed, form->emailField, [form] { form->emailField->setFocus(); });
    connect(form->emailField, &QLineEdit::returnPressed, form->passwordField,
            [form] { form->passwordField->setFocus(); });
    // The mode is read when Enter is pressed, not when the signal is connected, so one connection
    // serves both modes.
    connect(form->passwordField, &QLineEdit::returnPressed, this, [this, start] {
        if (m_isSignUp)
            m_credentials->confirmationField->setFocus();
        else
            start (&EmailAuthPage::submit)();
    });
    connect(form->confirmationField, &QLineEdit::returnPressed, this, start(&EmailAuthPage::submit));

    EmailAuthCodeForm* code = m_code;
    connect(code->codeField, &QLineEdit::returnPressed, this, start(&EmailAuthPage::verifyCode));
    connect(code->verifyButton, &QPushButton::clicked, this, start(&EmailAuthPage::verifyCode));
    connect(code->resendLink, &QPushButton::clicked, this, [this] {
        // The same link serves both flows, so the stage at the moment of the click decides:
        // recovery asks for another reset mail, sign-up sends its confirmation again.
        const bool recovery = m_controller && m_controller->stage() == AuthFlowStage::recoveryVerification;
        startWithoutWaiting(recovery ? sendPasswordReset() : resendSignupCode(), kActionFailed);
    });
    connect(code->backLink, &QPushButton::clicked, this, &EmailAuthPage::cancelConfirmation);
}

bool EmailAuthPage::awaitingCode() const
{
    return m_controller && (m_controller->stage() == AuthFlowStage::signupVerification ||
                            m_controller->stage() == AuthFlowStage::recoveryVerification);
}

QString EmailAuthPage::trimmedEmail() const
{
    return m_credentials->emailField->text().trimmed();
}

std::optional<QString> EmailAuthPage::shownError() const
{
    // A local error hides the controller's error. Once it is cleared, a message the controller
    // still holds shows again.
    if (m_localError)
        return m_localError;
    if (m_controller && m_controller->errorMessage())
        return friendlyAuthError(AuthFailure(*m_controller->errorMessage()));
    return std::nullopt;
}

void EmailAuthPage::onControllerChanged()
{
    if (!m_controller)
        return;
    const std::optional<QString>& pending = m_controller->pendingVerificationEmail();
    // The typed text is lowered before comparing, so a field that differs from a lower-case
    // pending address only in capitals keeps what the user typed.
    if (pending && *pending != trimmedEmail().toLower())
        m_credentials->emailField->setText(*pending);
    refresh();
}

void EmailAuthPage::refresh()
{
    if (!m_controller)
        return;
    const AuthFlowStage stage = m_controller->stage();
    const bool busy = m_controller->isBusy();
    const QString sentTo = trimmedEmail() + QStringLiteral(" 주소로 인증번호를 보냈어요.");
    // A code stage takes precedence over the mode, so m_isSignUp matters to the intro only when no
    // code is awaited.
    if (stage == AuthFlowStage::signupVerification)
        m_intro->setTexts(QStringLiteral("이메일 인증번호를 입력해주세요"), sentTo);
    else if (stage == AuthFlowStage::recoveryVerification)
        m_intro->setTexts(QStringLiteral("메일의 인증번호를 확인해주세요"), sentTo);
    else if (m_isSignUp)
        m_intro->setTexts(QStringLiteral("함께 쓰는 생활 메모를 시작해요"),
                          QStringLiteral("가입 후 공간을 만들거나 초대 코드로 참여할 수 있어요."));
    else
        m_intro->setTexts(QStringLiteral("우리 공간으로 다시 들어가요"),
                          QStringLiteral("가입한 이메일과 비밀번호를 입력해주세요."));

    const bool code = awaitingCode();
    m_credentials->setVisible(!code);
    m_code->setVisible(code);
    if (code)
        refreshCode(busy, stage == AuthFlowStage::recoveryVerification);
    else
        refreshCredentials(busy);
    // Focus moves only on the change from hidden to shown. Without m_codeShown, each controller
    // change during code entry would pull the focus back to the field.
    if (code && !m_codeShown)
        m_code->codeField->setFocus();
    m_codeShown = code;
}

// Called from refresh alone, after its null check, so the controller is used here without another
// one.
void EmailAuthPage::refreshCredentials(bool busy)
{
    EmailAuthCredentialsForm* form = m_credentials;
    form->signInTab->setSelected(!m_isSignUp);
    form->signUpTab->setSelected(m_isSignUp);
    form->signUpNames->setVisible(m_isSignUp);
    form->confirmationField->setVisible(m_isSignUp);
    form->signUpTerms->setVisible(m_isSignUp);
    form->passwordResetDivider->setVisible(!m_isSignUp);
    form->passwordResetLink->setVisible(!m_isSignUp);
    form->submitButton->setLabel(m_isSignUp ? QStringLiteral("가입하기") : QStringLiteral("로그인"));
    // Hidden controls are included, so they have the right state when the mode changes. The
    // element type is spelled out because the pointers differ in type and a bare braced list could
    // not be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{
             form->signInTab, form->signUpTab, form->nameField, form->nicknameField, form->emailField,
             form->passwordField, form->confirmationField, form->termsCheckBox, form->termsLink, form->privacyLink,
             form->accountRecoveryLink, form->passwordResetLink})
        control->setEnabled(!busy);
    form->submitButton->setBusy(busy);
    form->submitButton->setEnabled(!busy);
    showMessage(form->error, shownError(), kAuthStyle.error);
    showMessage(form->notice, m_controller->notice(), kAuthStyle.notice);
}

void EmailAuthPage::refreshCode(bool busy, bool recovery)
{
    EmailAuthCodeForm* form = m_code;
    // One form serves both flows; the object names are switched with the flow so that lookups by
    // name can tell them apart.
    form->codeField->setObjectName(recovery ? QStringLiteral("recoveryCodeInput") : QStringLiteral("signupCodeInput"));
    form->verifyButton->setObjectName(recovery ? QStringLiteral("verifyRecoveryCodeButton")
                                               : QStringLiteral("verifySignupCodeButton"));
    form->backLink->setText(recovery ? QStringLiteral("로그인으로 돌아가기") : QStringLiteral("회원가입으로 돌아가기"));
    form->codeField->setEnabled(!busy);
    form->resendLink->setEnabled(!busy);
    form->backLink->setEnabled(!busy);
    form->verifyButton->setBusy(busy);
    form->verifyButton->setEnabled(!busy);
    showMessage(form->error, shownError(), kAuthStyle.error);
    showMessage(form->notice, m_controller->notice(), kAuthStyle.notice);
}

// Each call redraws, so passing no error is also the way to clear the old one and to show earlier
// changes to the mode.
void EmailAuthPage::setLocalError(std::optional<QString> error)
{
    m_localError = std::move(error);
    refresh();
}

// Passwords and consent are dropped, while names and e-mail stay for the other mode. Clicking the
// tab that is already selected clears them too. The refresh comes last so that it draws the new
// mode with all of this done.
void EmailAuthPage::changeMode(bool signUp)
{
    if (!m_controller)
        return;
    m_controller->cancelConfirmation();
    m_controller->clearFeedback();
    m_isSignUp = signUp;
    m_localError.reset();
    m_credentials->passwordField->clear();
    m_credentials->confirmationField->clear();
    m_credentials->termsCheckBox->setChecked(false);
    refresh();
}

void EmailAuthPage::cancelConfirmation()
{
    if (!m_controller)
        return;
    m_controller->cancelConfirmation();
    // Cleared so that a later code step does not start with the digits of the abandoned one.
    m_code->codeField->clear();
    setLocalError(std::nullopt);
}

QCoro::Task<> EmailAuthPage::submit()
{
    if (!m_controller || m_controller->isBusy())
        co_return;
    // Taken before any await: these locals live in the coroutine's frame, while members must not
    // be touched after resuming until the guard has shown that the page still exists.
    QPointer<EmailAuthPage> guard(this);
    QPointer<AuthController> controller = m_controller;
    EmailAuthCredentialsForm* form = m_credentials;
    const QString email = trimmedEmail();
    const QString password = form->passwordField->text();
    // The checks run in order and the first failure ends the attempt with its own message, before
    // the controller is called.
    if (const std::optional<QString> invalid = emailAddressValidationError(email)) {
        setLocalError(invalid);
        co_return;
    }
    // Applies to both modes and counts the untrimmed text, so spaces at the ends count: 7
    // characters are refused and 8 pass. The confirmation below must match it exactly, spaces
    // included.
    if (password.size() < 8) {
        setLocalError(QStringLiteral("비밀번호는 8자 이상 입력하세요."));
        co_return;
    }
    if (m_isSignUp) {
        if (form->nameField->text().trimmed().isEmpty()) {
            setLocalError(QStringLiteral("사용할 이름을 입력하세요."));
            co_return;
        }
        if (form->confirmationField->text() != password) {
            setLocalError(QStringLiteral("비밀번호가 서로 다릅니다."));
            co_return;
        }
        if (!form->termsCheckBox->isChecked()) {
            setLocalError(QStringLiteral("이용약관과 개인정보처리방침에 동의해주세요."));
            co_return;
        }
    }
    // Removes the error of an earlier attempt, which would otherwise keep hiding whatever the
    // controller reports for this one.
    setLocalError(std::nullopt);
    if (m_isSignUp) {
        SignUpDetails details{email, form->nameField->text().trimmed(), form->nicknameField->text().trimmed(),
                              password};
        co_await controller->signUp(std::move(details));
        // Only a sign-up that reached the code step empties the code field; a failed one leaves
        // the forms as they are. The guard comes first because m_code belongs to the page.
        if (guard && controller && controller->stage() == AuthFlowStage::signupVerification)
            m_code->codeField->clear();
    } else {
        SignInCredentials credentials{email, password};
        // Nothing of the page is used after this await; the result reaches it through the
        // controller's changed signal.
        co_await controller->signIn(std::move(credentials));
    }
}

// Serves the reset link, the resend link of the recovery step and the return from account
// recovery. In each case the address comes from the e-mail field, so a caller must fill that
// first.
QCoro::Task<> EmailAuthPage::sendPasswordReset()
{
    if (!m_controller)
        co_return;
    QPointer<EmailAuthPage> guard(this);
    QPointer<AuthController> controller = m_controller;
    const QString email = trimmedEmail();
    if (const std::optional<QString> invalid = emailAddressValidationError(email)) {
        setLocalError(invalid);
        co_return;
    }
    setLocalError(std::nullopt);
    co_await controller->requestPasswordReset(email);
    if (guard && controller && controller->stage() == AuthFlowStage::recoveryVerification)
        m_code->codeField->clear();
}

QCoro::Task<> EmailAuthPage::resendSignupCode()
{
    if (!m_controller)
        co_return;
    // The local pointer is enough without a guard for the page, as no member is read after the
    // await.
    QPointer<AuthController> controller = m_controller;
    setLocalError(std::nullopt);
    co_await controller->resendConfirmation(trimmedEmail());
}

QCoro::Task<> EmailAuthPage::verifyCode()
{
    if (!m_controller)
        co_return;
    QPointer<AuthController> controller = m_controller;
    const QString code = m_code->codeField->text().trimmed();
    // Built once and kept. It accepts 6 to 10 digits and nothing else: five digits are refused, as
    // is a code with a space in the middle, while spaces at the ends were trimmed above.
    static const QRegularExpression digits(QStringLiteral("^\\d{6,10}$"));
    if (!digits.match(code).hasMatch()) {
        setLocalError(QStringLiteral("메일의 인증번호를 정확히 입력하세요."));
        co_return;
    }
    setLocalError(std::nullopt);
    // The entry holds just code and address, for sign-up and recovery alike; nothing in it tells
    // the controller which flow is meant.
    VerificationCodeEntry entry{code, trimmedEmail()};
    co_await controller->verifyConfirmation(std::move(entry));
}

QCoro::Task<> EmailAuthPage::openAccountRecovery()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator || !m_controller)
        co_return;
    QPointer<EmailAuthPage> guard(this);
    const std::optional<QVariant> answer = co_await navigator->push(new AccountRecoveryPage(*m_controller));
    // Leaving the recovery page without a selection gives no usable answer, and the form stays
    // exactly as it was. The guard is tested before the members below are touched.
    if (!guard || !answer || !answer->canConvert<AccountRecoverySelection>())
        co_return;
    const auto selection = answer->value<AccountRecoverySelection>();
    // The selection is for an existing account, so the page goes to sign-in mode; setLocalError
    // below redraws it.
    m_isSignUp = false;
    m_credentials->emailField->setText(selection.email);
    m_credentials->passwordField->clear();
    m_credentials->confirmationField->clear();
    setLocalError(std::nullopt);
    // The reset reads the address from the field filled above, so it cannot run earlier. Any other
    // action ends here, with the address ready for signing in.
    if (selection.action == AccountRecoveryAction::resetPassword)
        co_await sendPasswordReset();
}

// The coroutine lambda captures nothing and takes its arguments by value: parameters are copied
// into the coroutine's frame, so opener and path remain valid after this method returns, whereas
// captures would end with the lambda object.
void EmailAuthPage::openServicePage(const QString& path)
{
    // A browser that cannot be opened is not reported here.
    auto open = [](ServicePageOpener opener, QString page) -> QCoro::Task<> { co_await opener.open(page); };
    startWithoutWaiting(open(m_servicePages, path), QStringLiteral("Service page could not be opened: "));
}

}  // namespace orsel
