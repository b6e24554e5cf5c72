#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace orsel {

class AuthMessage;
class AuthTextField;
class BusyButton;
class Clipboard;
class SpaceController;

struct SpaceSetupActions {
    // Reloads the space list and selects the given space.
    std::function<void(std::optional<QString> preferredSpaceId)> onReload;
    std::function<void()> onSignOut;
    // Back to the inbox; empty while the user has no space yet.
    std::function<void()> onBack;
};

// Where a signed-in user creates a space or joins one with an eight-character invite code. The
// space gate shows it when the user has no space and when the user asks to add one.
class SpaceSetupPage final : public QWidget {
    Q_OBJECT

public:
    // The controller and the clipboard outlive the page.
    SpaceSetupPage(SpaceController& controller, SpaceSetupActions actions, Clipboard* clipboard,
                   QWidget* parent = nullptr);

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] const std::optional<QString>& error() const { return m_error; }

    // Letters and digits only, then at most eight of them: a pasted "ABCD-1234" keeps all eight.
    [[nodiscard]] static QString filterInviteCode(const QString& text);

Q_SIGNALS:
    // Making or joining a space has ended (its invite code may still be shown).
    void becameIdle();

private:
    void refresh();
    QCoro::Task<> run(std::function<QCoro::Task<>()> action);
    QCoro::Task<> createSpace();
    QCoro::Task<> joinSpace();
    void filterCodeField(const QString& text);

    QPointer<SpaceController> m_controller;
    SpaceSetupActions m_actions;
    Clipboard* m_clipboard;
    bool m_busy = false;
    std::optional<QString> m_error;

    AuthTextField* m_name = nullptr;
    BusyButton* m_createButton = nullptr;
    AuthTextField* m_code = nullptr;
    QPushButton* m_joinButton = nullptr;
    AuthMessage* m_errorRow = nullptr;
};

}  // namespace orsel
