// The space tab's operations behind its taps: leaving the space and a member's report and block.
// The gate behind the callbacks may remove the tab while any of them runs, so every step after an
// await first checks that the tab is still there.
#include "features/memos/presentation/space/space_management_tab.h"

#include "core/presentation/message_bar_model.h"
#include "features/memos/presentation/sheets/orsel_bim_confirm_dialog.h"
#include "features/memos/presentation/sheets/report_sheet.h"
#include "features/memos/presentation/space/space_member_actions_sheet.h"

#include <QPointer>

#include <exception>

namespace orsel {

namespace {

ConfirmDialogOptions leaveQuestion(bool owner)
{
    ConfirmDialogOptions options;
    if (owner) {
        options.title = QStringLiteral("공간을 종료할까요?");
        options.message = QStringLiteral("방장이 나가면 모든 멤버가 이 공간과 기존 메모를 더 이상 볼 수 없습니다.");
        options.confirmLabel = QStringLiteral("공간 종료");
    } else {
        options.title = QStringLiteral("공간에서 나갈까요?");
        options.message = QStringLiteral("나간 뒤에는 초대 코드를 받아야 다시 참여할 수 있습니다.");
        options.confirmLabel = QStringLiteral("나가기");
    }
    options.destructive = true;
    return options;
}

ConfirmDialogOptions blockQuestion(const QString& displayName)
{
    ConfirmDialogOptions options;
    options.title = displayName + QStringLiteral("님을 차단할까요?");
    options.message =
        QStringLiteral("함께 있는 모든 공유 공간에서 나가며 기존 메모를 더 이상 볼 수 없습니다. 서로 차단을 "
                       "해제하기 전에는 같은 공간에 참여할 수 없어요.");
    options.confirmLabel = QStringLiteral("차단");
    options.confirmKey = QStringLiteral("confirmBlockSpaceMember");
    options.destructive = true;
    return options;
}

}  // namespace

void SpaceManagementTab::showMessage(const QString& text)
{
    MessageBarModel* bars = m_services->messageBars ? m_services->messageBars() : nullptr;
    if (bars)
        bars->show(MessageBarEntry{text, 4000, QString(), nullptr}, MessageBarModel::Placement::queue);
}

QCoro::Task<> SpaceManagementTab::confirmLeaveSpace()
{
    // The question is modal, but a second tap may still arrive before it shows or after it closed.
    if (m_leaving || m_askingToLeave || !m_config.onLeaveSpace)
        co_return;
    QPointer<SpaceManagementTab> guard(this);
    m_askingToLeave = true;
    const bool confirmed = co_await showOrselBimConfirmDialog(this, leaveQuestion(m_config.isOwner));
    if (!guard)
        co_return;
    m_askingToLeave = false;
    if (!confirmed || !m_config.onLeaveSpace)
        co_return;
    // Held here: the inbox may hand the tab new callbacks while this one runs.
    const std::function<QCoro::Task<>()> leave = m_config.onLeaveSpace;
    setLeaving(true);
    std::exception_ptr failure;
    try {
        co_await leave();
    } catch (...) {
        failure = std::current_exception();
    }
    if (guard)
        setLeaving(false);
    // The gate reports its own failures; anything else goes to the debug line of the starter.
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> SpaceManagementTab::showMemberActions(MemoSpaceMember member)
{
    if (!memberHasActions(member))
        co_return;
    QPointer<SpaceManagementTab> guard(this);
    const SpaceMemberActionsSheet::Offer offer{static_cast<bool>(m_config.onReportMember),
                                               static_cast<bool>(m_config.onBlockMember)};
    const std::optional<SpaceMemberAction> action =
        co_await showSpaceMemberActionsSheet(this, member.displayName, offer);
    if (!guard || !action)
        co_return;
    if (*action == SpaceMemberAction::report)
        co_await reportMember(std::move(member));
    else
        co_await blockMember(std::move(member));
}

QCoro::Task<> SpaceManagementTab::reportMember(MemoSpaceMember member)
{
    QPointer<SpaceManagementTab> guard(this);
    const std::optional<ReportDraft> draft = co_await showReportSheet(this, ReportSheetOptions::member());
    if (!guard || !draft)
        co_return;
    // Held here: the callback must outlive its task even when the inbox hands the tab new ones.
    const auto report = m_config.onReportMember;
    if (!report)
        co_return;
    try {
        co_await report(member.userId, *draft);
        if (guard)
            showMessage(QStringLiteral("사용자 신고를 접수했습니다."));
    } catch (const std::exception&) {
        if (guard)
            showMessage(QStringLiteral("신고를 접수하지 못했습니다. 잠시 후 다시 시도해주세요."));
    }
}

QCoro::Task<> SpaceManagementTab::blockMember(MemoSpaceMember member)
{
    QPointer<SpaceManagementTab> guard(this);
    const bool confirmed = co_await showOrselBimConfirmDialog(this, blockQuestion(member.displayName));
    if (!guard || !confirmed)
        co_return;
    const auto block = m_config.onBlockMember;
    if (!block)
        co_return;
    // Blocking a member of this space makes the gate replace the inbox, and this tab with it.
    try {
        co_await block(member.userId);
        if (guard)
            showMessage(member.displayName + QStringLiteral("님을 차단했습니다."));
    } catch (const std::exception&) {
        if (guard)
            showMessage(QStringLiteral("사용자를 차단하지 못했습니다. 잠시 후 다시 시도해주세요."));
    }
}

}  // namespace orsel
