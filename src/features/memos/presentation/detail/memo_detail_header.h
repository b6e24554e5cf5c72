#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QToolButton;

namespace orsel {

class FlowLayout;

// The top of the detail page: back button, "메모 상세" with the author line and the schedule
// under it, then the edit, delete and report actions the user may take.
class MemoDetailHeader final : public QWidget {
    Q_OBJECT

public:
    struct State {
        QString authorLine;
        std::optional<QString> dueLine;
        std::optional<QString> reminderLine;
        bool canEdit = false;
        bool canDelete = false;
        bool canReport = false;
    };
    struct Actions {
        std::function<void()> onBack;
        std::function<void()> onEdit;
        std::function<void()> onDelete;
        std::function<void()> onReport;
    };

    explicit MemoDetailHeader(Actions actions, QWidget* parent = nullptr);
    void setState(const State& state);

private:
    Actions m_actions;
    QLabel* m_author = nullptr;
    QWidget* m_schedule = nullptr;
    FlowLayout* m_scheduleLayout = nullptr;
    std::optional<QString> m_dueLine;
    std::optional<QString> m_reminderLine;
    bool m_scheduleBuilt = false;
    QToolButton* m_edit = nullptr;
    QToolButton* m_delete = nullptr;
    QToolButton* m_report = nullptr;
};

}  // namespace orsel
