#pragma once

#include "features/memos/domain/memo_space_member.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace orsel {

class MemberMarks;
class WindowsShell;

// The app bar of the inbox: the space title (with the switcher), the member marks and the window
// buttons; while memos are selected the selection count and the bulk delete; lower and without
// members and buttons in the compact window.
class InboxAppBar final : public QWidget {
    Q_OBJECT

public:
    struct State {
        std::optional<QString> spaceName;
        bool personal = false;
        bool canManageSpaces = false;
        QList<MemoSpaceMember> members;
        int selectionCount = 0;
        bool compact = false;
    };

    explicit InboxAppBar(WindowsShell* shell, QWidget* parent = nullptr);

    void setState(State state);
    // The tappable part of the title, under which the switcher opens.
    [[nodiscard]] QWidget* titleAnchor() const { return m_titleTap; }

Q_SIGNALS:
    // The title was tapped while spaces can be managed.
    void switcherRequested();
    void selectionCloseRequested();
    void bulkDeleteRequested();
    void settingsRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildNormalBar();
    QWidget* buildTitle();
    QWidget* buildWindowButtons();
    QWidget* buildSelectionBar();
    void refreshWindowButtons();

    QPointer<WindowsShell> m_shell;
    State m_state;
    QWidget* m_normal = nullptr;
    QWidget* m_title = nullptr;
    QWidget* m_titleTap = nullptr;
    QLabel* m_personalIcon = nullptr;
    QLabel* m_sharedIcon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_arrow = nullptr;
    MemberMarks* m_marks = nullptr;
    QToolButton* m_settings = nullptr;
    QWidget* m_windowButtons = nullptr;
    QToolButton* m_pin = nullptr;
    QToolButton* m_compactButton = nullptr;
    QWidget* m_compactSpace = nullptr;
    QWidget* m_selection = nullptr;
    QLabel* m_selectionCount = nullptr;
    QWidget* m_selectionCompactSpace = nullptr;
    // Always on top and compact, as the window buttons show them.
    std::optional<std::pair<bool, bool>> m_windowButtonsShown;
};

}  // namespace orsel
