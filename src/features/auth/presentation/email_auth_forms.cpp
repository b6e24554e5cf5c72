/*
 * Builds the widgets of the credentials form and the code form and lays each form out in one
 * column. Nothing here reacts to input: the widgets are public fields that the page connects,
 * shows, hides and disables. The credentials form holds the widgets of both modes at once, so a
 * change of mode only alters visibility and the button label, and typed text stays unless the page
 * clears it. The order of the build calls in the constructor is the order on screen.
 */
#include "features/auth/presentation/email_auth_forms.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/widgets/accent_check_box.h"
#include "core/presentation/widgets/busy_button.h"
#include "features/auth/presentation/auth_message.h"
#include "features/auth/presentation/auth_page_parts.h"
#include "features/auth/presentation/auth_style.h"
#include "features/auth/presentation/auth_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orsel {
namespace {

// Zero margins let a nested column, such as the one for the sign-up names, line up with its parent
// column and keep the same gap between fields.
QVBoxLayout* formColumn(QWidget* form)
{
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kAuthStyle.fieldGap);
    return column;
}

}  // namespace

EmailAuthCredentialsForm::EmailAuthCredentialsForm(QWidget* parent) : QWidget(parent)
{
    const AuthStyle& style = kAuthStyle;
    QVBoxLayout* column = formColumn(this);
    buildModeTabs(column);
    // The column already puts 14 between neighbouring rows, so adding 20 - 14 = 6 gives the full
    // section gap of 20.
    column->addSpacing(style.sectionGap - style.fieldGap);
    buildSignUpNames(column);
    buildCredentialFields(column);
    buildSignUpTerms(column);
    buildMessages(column);
    column->addSpacing(style.sectionGap - style.fieldGap);
    buildSubmitButton(column);
    buildFooter(column);
}

void EmailAuthCredentialsForm::buildModeTabs(QVBoxLayout* column)
{
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(0);
    signInTab = new AuthModeButton(QStringLiteral("로그인"), QStringLiteral("signInModeTab"), this);
    signUpTab = new AuthModeButton(QStringLiteral("가입하기"), QStringLiteral("signUpModeTab"), this);
    tabs->addWidget(signInTab, 1);
    tabs->addWidget(signUpTab, 1);
    column->addLayout(tabs);
}

void EmailAuthCredentialsForm::buildSignUpNames(QVBoxLayout* column)
{
    const AuthStyle& style = kAuthStyle;
    // Both name fields and the helper text live in one container, so the page hides the whole
    // group with a single call.
    signUpNames = new QWidget(this);
    auto* names = formColumn(signUpNames);
    nameField = new AuthTextField(QStringLiteral("이름"), QStringLiteral("nameInput"), signUpNames);
    names->addWidget(nameField);
    auto* nicknameBox = new QVBoxLayout;
    // A gap of 4 instead of the column's 14 keeps the helper text visibly attached to the nickname
    // field.
    nicknameBox->setSpacing(4);
    nicknameField = new AuthTextField(QStringLiteral("닉네임 (선택)"), QStringLiteral("nicknameInput"), signUpNames);
    nicknameBox->addWidget(nicknameField);
    auto* helper = new QLabel(QStringLiteral("비워두면 이름이 표시됩니다."), signUpNames);
    helper->setFont(appFont(style.fieldHelperSize));
    helper->setContentsMargins(style.fieldSidePadding, 0, 0, 0);
    setTextColor(helper, style.fieldHelper);
    nicknameBox->addWidget(helper);
    names->addLayout(nicknameBox);
    column->addWidget(signUpNames);
}

void EmailAuthCredentialsForm::buildCredentialFields(QVBoxLayout* column)
{
    emailField = new AuthTextField(QStringLiteral("이메일"), QStringLiteral("emailInput"), this);
    // These are hints for input methods such as on-screen keyboards; they do not validate, so the
    // page checks the address on submit.
    emailField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    column->addWidget(emailField);
    passwordField = new AuthTextField(QStringLiteral("비밀번호"), QStringLiteral("passwordInput"), this);
    passwordField->addPasswordToggle(QStringLiteral("passwordVisibilityToggle"));
    column->addWidget(passwordField);
    // This field is for sign-up only but sits below the shared password field, outside the names
    // container, so the page has to hide it separately. It has no toggle, and the toggle of the
    // password field does not affect it: its characters stay masked.
    confirmationField =
        new AuthTextField(QStringLiteral("비밀번호 확인"), QStringLiteral("passwordConfirmInput"), this);
    confirmationField->setEchoMode(QLineEdit::Password);
    column->addWidget(confirmationField);
}

void EmailAuthCredentialsForm::buildSignUpTerms(QVBoxLayout* column)
{
    signUpTerms = new QWidget(this);
    auto* terms = new QVBoxLayout(signUpTerms);
    terms->setContentsMargins(0, 0, 0, 0);
    terms->setSpacing(0);
    termsCheckBox = new AccentCheckBox(QStringLiteral("이용약관 및 개인정보처리방침에 동의합니다."), signUpTerms);
    termsCheckBox->setObjectName(QStringLiteral("signupTermsCheckbox"));
    terms->addWidget(termsCheckBox);
    auto* links = new QHBoxLayout;
    // The indent sets the links in from the check box's left edge. They are widgets of their own,
    // so clicking one does not change the consent.
    links->setContentsMargins(24, 0, 0, 0);
    links->setSpacing(4);
    termsLink = new AuthTextLink(QStringLiteral("이용약관"), QStringLiteral("signupTermsLink"), signUpTerms,
                                 AuthTextLink::Tone::accent);
    privacyLink = new AuthTextLink(QStringLiteral("개인정보처리방침"), QStringLiteral("signupPrivacyLink"), signUpTerms,
                                   AuthTextLink::Tone::accent);
    links->addWidget(termsLink);
    links->addWidget(privacyLink);
    links->addStretch(1);
    terms->addLayout(links);
    column->addWidget(signUpTerms);
}

void EmailAuthCredentialsForm::buildMessages(QVBoxLayout* column)
{
    // Both rows are always created; the page hides the one without a message, and a hidden row
    // takes no space or gap in the layout.
    error = new AuthMessage(QStringLiteral("authErrorMessage"), this);
    column->addWidget(error);
    notice = new AuthMessage(QStringLiteral("authNoticeMessage"), this, icons::kCheckCircleOutline);
    column->addWidget(notice);
}

void EmailAuthCredentialsForm::buildSubmitButton(QVBoxLayout* column)
{
    // The label is only a starting value: the page sets it again for the current mode at each
    // refresh of this form.
    submitButton = new BusyButton(QStringLiteral("로그인"), authPrimaryButtonStyle(), this);
    submitButton->setObjectName(QStringLiteral("authSubmitButton"));
    column->addWidget(submitButton);
}

void EmailAuthCredentialsForm::buildFooter(QVBoxLayout* column)
{
    auto* footer = new QHBoxLayout;
    footer->setSpacing(6);
    // The stretches on both sides keep the row centred, also in sign-up mode, where the page hides
    // the divider and the reset link and only the account recovery link remains.
    footer->addStretch(1);
    accountRecoveryLink = new AuthTextLink(QStringLiteral("계정 찾기"), QStringLiteral("accountRecoveryLink"), this);
    footer->addWidget(accountRecoveryLink);
    // Kept as a field because it must be hidden together with the reset link; otherwise it would
    // stand beside a single link.
    passwordResetDivider = authLinkDivider(this);
    footer->addWidget(passwordResetDivider);
    passwordResetLink = new AuthTextLink(QStringLiteral("비밀번호 찾기"), QStringLiteral("passwordResetLink"), this);
    footer->addWidget(passwordResetLink);
    footer->addStretch(1);
    column->addLayout(footer);
}

EmailAuthCodeForm::EmailAuthCodeForm(QWidget* parent) : QWidget(parent)
{
    const AuthStyle& style = kAuthStyle;
    QVBoxLayout* column = formColumn(this);
    codeField = new AuthTextField(QStringLiteral("인증번호"), QStringLiteral("signupCodeInput"), this,
                                  AuthTextField::Kind::code);
    // Ten is also the longest code the page's check accepts. The digits hint does not stop letters
    // from a hardware keyboard, so that check is still needed.
    codeField->setMaxLength(10);
    codeField->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(codeField);
    // The object names match those of the credentials form. The page shows one form at a time, so
    // at most one row of each name is visible.
    error = new AuthMessage(QStringLiteral("authErrorMessage"), this);
    column->addWidget(error);
    notice = new AuthMessage(QStringLiteral("authNoticeMessage"), this, icons::kMarkEmailRead);
    column->addWidget(notice);
    column->addSpacing(style.sectionGap - style.fieldGap);
    verifyButton = new BusyButton(QStringLiteral("인증번호 확인"), authPrimaryButtonStyle(), this);
    verifyButton->setObjectName(QStringLiteral("verifySignupCodeButton"));
    column->addWidget(verifyButton);
    auto* links = new QVBoxLayout;
    links->setSpacing(0);
    resendLink = new AuthTextLink(QStringLiteral("인증번호 다시 보내기"), QStringLiteral("resendCodeLink"), this,
                                  AuthTextLink::Tone::accent);
    // The alignment keeps each link at its own width; without it the link would fill the whole row
    // and be clickable far from its text.
    links->addWidget(resendLink, 0, Qt::AlignHCenter);
    backLink = new AuthTextLink(QStringLiteral("회원가입으로 돌아가기"), QStringLiteral("codeBackLink"), this);
    links->addWidget(backLink, 0, Qt::AlignHCenter);
    column->addLayout(links);
}

}  // namespace orsel
