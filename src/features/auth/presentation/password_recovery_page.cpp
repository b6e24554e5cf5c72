/*
 * Takes a new password twice, checks it locally and has the controller save it. Enter in the
 * second field and a click on the button both start save, which runs as a coroutine that nobody
 * waits for. The page keeps no busy flag of its own: refresh derives the enabled state and the
 * error line from the controller and m_localError, and runs on each controller change and each
 * setLocalError. Because the page may be destroyed while the controller works, save touches it
 * after the wait only through a QPointer.
 */
#include "features/auth/presentation/password_recovery_page.h"

#include "core/presentation/app_theme.h"
#include "core/async/start_without_waiting.h"
#include "core/presentation/widgets/busy_button.h"
#include "core/presentation/widgets/centered_scroll_column.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/domain/auth_failure.h"
#include "features/auth/presentation/auth_message.h"
#include "features/auth/presentation/auth_page_parts.h"
#include "features/auth/presentation/auth_presentation_support.h"
#include "features/auth/presentation/auth_style.h"
#include "features/auth/presentation/auth_text_field.h"

#include <QAction>
#include <QVBoxLayout>

namespace orsel {

PasswordRecoveryPage::PasswordRecoveryPage(AuthController& controller, std::function<void()> onCompleted,
                                           QWidget* parent)
    : QWidget(parent), m_controller(&controller), m_onCompleted(std::move(onCompleted))
{
    const AuthStyle& style = kAuthStyle;
    const AuthPageFrame frame = buildAuthPageFrame(this, QStringLiteral("passwordRecoveryPage"));
    frame.intro->setTexts(QStringLiteral("새 비밀번호를 설정해주세요"),
                          QStringLiteral("앞으로 오르셀빔에 로그인할 때 사용할 비밀번호예요."));
    QVBoxLayout* column = frame.page->column();
    QWidget* host = frame.page->columnWidget();

    m_password = new AuthTextField(QStringLiteral("새 비밀번호"), QStringLiteral("newPasswordInput"), host);
    m_password->addPasswordToggle(QStringLiteral("newPasswordVisibilityToggle"));
    column->addWidget(m_password);
    column->addSpacing(style.fieldGap);
    m_confirmation =
        new AuthTextField(QStringLiteral("새 비밀번호 확인"), QStringLiteral("newPasswordConfirmInput"), host);
    m_confirmation->addPasswordToggle(QStringLiteral("newPasswordConfirmVisibilityToggle"));
    column->addWidget(m_confirmation);
    column->addSpacing(style.fieldGap);
    m_error = new AuthMessage(QStringLiteral("authErrorMessage"), host);
    column->addWidget(m_error);
    column->addSpacing(style.sectionGap);
    m_saveButton = new BusyButton(QStringLiteral("비밀번호 변경"), authPrimaryButtonStyle(), host);
    m_saveButton->setObjectName(QStringLiteral("updatePasswordButton"));
    column->addWidget(m_saveButton);
    column->addStretch(1);

    const auto startSave = [this] { startWithoutWaiting(save(), QStringLiteral("Password change failed: ")); };
    connect(m_password, &QLineEdit::returnPressed, m_confirmation, [this] { m_confirmation->setFocus(); });
    connect(m_confirmation, &QLineEdit::returnPressed, this, startSave);
    connect(m_saveButton, &QPushButton::clicked, this, startSave);
    connect(&controller, &ChangeNotifier::changed, this, &PasswordRecoveryPage::refresh);
    // The controller may already be busy or hold an error, and changed is not emitted for a state
    // that was there before the connection.
    refresh();
}

// A local error hides the controller's, so save clears it before it calls the controller. The
// controller's raw text is wrapped in an AuthFailure to get the same wording as a thrown failure.
std::optional<QString> PasswordRecoveryPage::shownError() const
{
    if (m_localError)
        return m_localError;
    if (m_controller && m_controller->errorMessage())
        return friendlyAuthError(AuthFailure(*m_controller->errorMessage()));
    return std::nullopt;
}

void PasswordRecoveryPage::refresh()
{
    // A controller that is gone counts as not busy, so the fields stay enabled; save then returns
    // without doing anything.
    const bool busy = m_controller && m_controller->isBusy();
    for (AuthTextField* field : {m_password, m_confirmation}) {
        field->setEnabled(!busy);
        if (QAction* toggle = field->passwordToggle())
            toggle->setEnabled(!busy);
    }
    m_saveButton->setBusy(busy);
    m_saveButton->setEnabled(!busy);
    const std::optional<QString> error = shownError();
    m_error->setVisible(error.has_value());
    if (error)
        m_error->setMessage(*error, kAuthStyle.error);
}

void PasswordRecoveryPage::setLocalError(std::optional<QString> error)
{
    m_localError = std::move(error);
    refresh();
}

QCoro::Task<> PasswordRecoveryPage::save()
{
    // Enter can start a save as well as the button, so a running one is checked for here too and
    // not left to the disabled widgets.
    if (!m_controller || m_controller->isBusy())
        co_return;
    QPointer<PasswordRecoveryPage> guard(this);
    QPointer<AuthController> controller = m_controller;
    const QString password = m_password->text();
    // The length comes before the comparison: "abc" and "abd" report the length, not the mismatch.
    // Seven letters stop here and eight pass; spaces count, as the text is not trimmed.
    if (password.size() < 8) {
        setLocalError(QStringLiteral("비밀번호는 8자 이상 입력하세요."));
        co_return;
    }
    if (password != m_confirmation->text()) {
        setLocalError(QStringLiteral("비밀번호가 서로 다릅니다."));
        co_return;
    }
    setLocalError(std::nullopt);
    bool saved = false;
    try {
        // A result of false shows nothing from here; an error the controller holds appears through
        // refresh. Exceptions other than AuthFailure leave the coroutine and end up with
        // startWithoutWaiting.
        saved = co_await controller->updatePassword(password);
    } catch (const AuthFailure& failure) {
        // The password was saved but no session is left to continue with.
        if (guard)
            setLocalError(friendlyAuthError(failure));
        co_return;
    }
    // The callback comes last, so no member of the page is read after it.
    if (saved && guard && m_onCompleted)
        m_onCompleted();
}

}  // namespace orsel
