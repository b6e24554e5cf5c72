#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace orsel {

class AuthController;
class AuthMessage;
class AuthTextField;
class BusyButton;

// Asks for a new password after a mailed recovery code was confirmed. Shown by the app gate
// instead of the sign-in page while the controller waits for the new password.
class PasswordRecoveryPage final : public QWidget {
    Q_OBJECT

public:
    // onCompleted runs after the password was changed; the controller outlives the page.
    PasswordRecoveryPage(AuthController& controller, std::function<void()> onCompleted, QWidget* parent = nullptr);

    [[nodiscard]] std::optional<QString> shownError() const;

private:
    void refresh();
    void setLocalError(std::optional<QString> error);
    QCoro::Task<> save();

    QPointer<AuthController> m_controller;
    std::function<void()> m_onCompleted;
    std::optional<QString> m_localError;

    AuthTextField* m_password = nullptr;
    AuthTextField* m_confirmation = nullptr;
    AuthMessage* m_error = nullptr;
    BusyButton* m_saveButton = nullptr;
};

}  // namespace orsel
