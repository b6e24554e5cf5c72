#pragma once

#include "features/memos/domain/memo_space_member.h"
#include "features/memos/presentation/sheets/report_draft.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace orsel {

// What the space tab is built with. An empty callback means the action is not offered.
struct SpaceManagementTabConfig {
    QList<MemoSpaceMember> members;
    bool isOwner = false;
    std::function<QCoro::Task<>()> onInviteMembers;
    std::function<void()> onAddSpace;
    std::function<QCoro::Task<>()> onLeaveSpace;
    // The inbox adds its space to the report.
    std::function<QCoro::Task<>(QString userId, ReportDraft draft)> onReportMember;
    std::function<QCoro::Task<>(QString userId)> onBlockMember;
};

// The fourth tab of the inbox: the members of the space with who they are, and the space's
// actions (invite, create or join another space, leave or close this one). Another member's row
// opens the sheet from which the user reports or blocks that member. The tab calls only the
// callbacks it was given; the gate behind them may replace the whole inbox while one runs.
class SpaceManagementTab final : public QWidget {
    Q_OBJECT

public:
    explicit SpaceManagementTab(MemoScreenServicesPtr services, QWidget* parent = nullptr);

    // Redraws only when what is shown changed, so the scroll position survives store updates.
    void setConfig(SpaceManagementTabConfig config);
    [[nodiscard]] const SpaceManagementTabConfig& config() const { return m_config; }
    [[nodiscard]] bool isLeaving() const { return m_leaving; }

    // The operations behind the taps; nobody waits for them.
    QCoro::Task<> confirmLeaveSpace();
    QCoro::Task<> showMemberActions(MemoSpaceMember member);
    QCoro::Task<> reportMember(MemoSpaceMember member);
    QCoro::Task<> blockMember(MemoSpaceMember member);

private:
    void rebuild();
    void addMembers(QWidget* content, QVBoxLayout* column);
    void addActions(QWidget* content, QVBoxLayout* column);
    [[nodiscard]] bool memberHasActions(const MemoSpaceMember& member) const;
    void setLeaving(bool leaving);
    void showMessage(const QString& text);

    MemoScreenServicesPtr m_services;
    SpaceManagementTabConfig m_config;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QString m_shownKey;
    bool m_leaving = false;
    bool m_askingToLeave = false;
};

}  // namespace orsel
