#pragma once

#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace orsel {

class AuthController;
class OrselBimLoadingIndicator;

enum class AccountRecoveryAction { signIn, resetPassword };

// What the account page answers: the remembered e-mail and what to do with it.
struct AccountRecoverySelection {
    QString email;
    AccountRecoveryAction action = AccountRecoveryAction::signIn;
};

// "계정 찾기": shows the e-mail last used on this computer and lets the user sign in with it or
// ask for a password reset. Pushed by the sign-in page, which applies the answer; back closes it
// without one.
class AccountRecoveryPage final : public QWidget {
    Q_OBJECT

public:
    explicit AccountRecoveryPage(AuthController& controller, QWidget* parent = nullptr);

private:
    void refresh();
    void answer(AccountRecoveryAction action);

    QPointer<AuthController> m_controller;
    QWidget* m_body = nullptr;
};

}  // namespace orsel

Q_DECLARE_METATYPE(orsel::AccountRecoverySelection)
