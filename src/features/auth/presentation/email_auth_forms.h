#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace orsel {

class AccentCheckBox;
class AuthMessage;
class AuthModeButton;
class AuthTextField;
class AuthTextLink;
class BusyButton;

// The sign-in and sign-up form of the e-mail sign-in page: only its widgets, which the page
// wires to the controller and redraws from its state.
class EmailAuthCredentialsForm final : public QWidget {
    Q_OBJECT

public:
    explicit EmailAuthCredentialsForm(QWidget* parent = nullptr);

    AuthModeButton* signInTab = nullptr;
    AuthModeButton* signUpTab = nullptr;
    QWidget* signUpNames = nullptr;
    AuthTextField* nameField = nullptr;
    AuthTextField* nicknameField = nullptr;
    AuthTextField* emailField = nullptr;
    AuthTextField* passwordField = nullptr;
    AuthTextField* confirmationField = nullptr;
    QWidget* signUpTerms = nullptr;
    AccentCheckBox* termsCheckBox = nullptr;
    AuthTextLink* termsLink = nullptr;
    AuthTextLink* privacyLink = nullptr;
    AuthMessage* error = nullptr;
    AuthMessage* notice = nullptr;
    BusyButton* submitButton = nullptr;
    AuthTextLink* accountRecoveryLink = nullptr;
    QWidget* passwordResetDivider = nullptr;
    AuthTextLink* passwordResetLink = nullptr;

private:
    void buildModeTabs(QVBoxLayout* column);
    void buildSignUpNames(QVBoxLayout* column);
    void buildCredentialFields(QVBoxLayout* column);
    void buildSignUpTerms(QVBoxLayout* column);
    void buildMessages(QVBoxLayout* column);
    void buildSubmitButton(QVBoxLayout* column);
    void buildFooter(QVBoxLayout* column);
};

// The form for the mailed code of a sign-up or a password recovery.
class EmailAuthCodeForm final : public QWidget {
    Q_OBJECT

public:
    explicit EmailAuthCodeForm(QWidget* parent = nullptr);

    AuthTextField* codeField = nullptr;
    AuthMessage* error = nullptr;
    AuthMessage* notice = nullptr;
    BusyButton* verifyButton = nullptr;
    AuthTextLink* resendLink = nullptr;
    AuthTextLink* backLink = nullptr;
};

}  // namespace orsel
