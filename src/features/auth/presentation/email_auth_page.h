#pragma once

#include "core/platform/service_page_opener.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace orsel {

class AuthController;
class AuthIntro;
class EmailAuthCodeForm;
class EmailAuthCredentialsForm;

// The page shown while nobody is signed in: sign-in and sign-up with e-mail and password, and the
// entry of the mailed code that confirms a sign-up or a password recovery. All account work is
// the controller's; the page checks its fields, calls the controller and shows its state.
class EmailAuthPage final : public QWidget {
    Q_OBJECT

public:
    // The controller outlives the page; the page never creates or disposes it.
    EmailAuthPage(AuthController& controller, ServicePageOpener servicePages, QWidget* parent = nullptr);
    ~EmailAuthPage() override;

    [[nodiscard]] bool isSignUpMode() const { return m_isSignUp; }
    // The error the page shows: its own validation text first, else the controller's, worded.
    [[nodiscard]] std::optional<QString> shownError() const;

private:
    void wire();
    void onControllerChanged();
    void refresh();
    void refreshCredentials(bool busy);
    void refreshCode(bool busy, bool recovery);
    void setLocalError(std::optional<QString> error);

    void changeMode(bool signUp);
    void cancelConfirmation();
    QCoro::Task<> submit();
    QCoro::Task<> sendPasswordReset();
    QCoro::Task<> resendSignupCode();
    QCoro::Task<> verifyCode();
    QCoro::Task<> openAccountRecovery();
    void openServicePage(const QString& path);

    [[nodiscard]] bool awaitingCode() const;
    [[nodiscard]] QString trimmedEmail() const;

    QPointer<AuthController> m_controller;
    ServicePageOpener m_servicePages;
    bool m_isSignUp = false;
    std::optional<QString> m_localError;
    bool m_codeShown = false;

    AuthIntro* m_intro = nullptr;
    EmailAuthCredentialsForm* m_credentials = nullptr;
    EmailAuthCodeForm* m_code = nullptr;
};

}  // namespace orsel
