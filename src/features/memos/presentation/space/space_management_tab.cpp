/*
 * Shows the members and the offered actions in a scroll area and replaces the whole content when
 * something visible changes. setConfig stores the new config, then compares a text key of it with
 * the key of the last build; setLeaving rebuilds without comparing. Taps reach the tab through
 * guarded pointers and start its operations without waiting for them. Because callbacks can change
 * without a rebuild, the tap handlers look them up in the stored config when they run.
 */
#include "features/memos/presentation/space/space_management_tab.h"

#include "core/presentation/material_icons.h"
#include "core/async/start_without_waiting.h"
#include "core/presentation/app_theme.h"
#include "features/memos/presentation/space/space_action_tile.h"
#include "features/memos/presentation/space/space_management_style.h"
#include "features/memos/presentation/space/space_member_tile.h"
#include "features/memos/presentation/space/space_section_heading.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orsel {

namespace {

// The white rounded ground of a section's tiles.
class SpaceCard final : public QWidget {
public:
    explicit SpaceCard(const QString& key, QWidget* parent) : QWidget(parent)
    {
        setObjectName(key);
        m_column = new QVBoxLayout(this);
        const int padding = kSpaceManagementStyle.cardVerticalPadding;
        // No side padding, so the tiles reach the card's full width and bring their own inset.
        m_column->setContentsMargins(0, padding, 0, padding);
        m_column->setSpacing(0);
    }
    [[nodiscard]] QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const SpaceManagementStyle& style = kSpaceManagementStyle;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(color(style.cardBorder), 1));
        painter.setBrush(color(style.card));
        // A pen 1 wide is centred on its path, so the path moves in by half: in a card 100 wide it
        // runs from 0.5 to 99.5 and the stroke covers 0 to 1 and 99 to 100, with nothing cut off
        // at the edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), style.cardRadius, style.cardRadius);
    }

private:
    QVBoxLayout* m_column = nullptr;
};

// What the tab shows, as text: the tab redraws only when it changes.
QString shownKey(const SpaceManagementTabConfig& config, bool leaving)
{
    // Functions cannot be compared, so only whether each callback is set enters the key. A
    // callback swapped for another leaves the key the same and causes no redraw. Anything new that
    // the tab shows must be added here, or a change to it would not appear.
    QStringList parts;
    for (const MemoSpaceMember& member : config.members)
        parts << member.userId << member.displayName << QString::number(member.isCurrentUser)
              << QString::number(member.isOwner);
    parts << QString::number(config.isOwner) << QString::number(bool(config.onInviteMembers))
          << QString::number(bool(config.onAddSpace)) << QString::number(bool(config.onLeaveSpace))
          << QString::number(bool(config.onReportMember)) << QString::number(bool(config.onBlockMember))
          << QString::number(leaving);
    // A unit separator cannot be typed into a name, so two lists never read alike.
    return parts.join(QChar(0x1f));
}

}  // namespace

SpaceManagementTab::SpaceManagementTab(MemoScreenServicesPtr services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("spaceManagementTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("spaceManagementPage"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the content below both leave their background unfilled, so what lies behind
    // the tab shows between the cards.
    m_scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(m_scroll);
    // Builds once from the empty config, which gives the member heading with a count of 0 and
    // records the first key.
    rebuild();
}

void SpaceManagementTab::setConfig(SpaceManagementTabConfig config)
{
    // Stored before the comparison, so new callbacks take effect even when nothing is redrawn.
    m_config = std::move(config);
    if (shownKey(m_config, m_leaving) != m_shownKey)
        rebuild();
}

void SpaceManagementTab::setLeaving(bool leaving)
{
    m_leaving = leaving;
    // The rebuild also records a key with the new leaving state, so the next setConfig with the
    // same content does not redraw again.
    rebuild();
}

void SpaceManagementTab::rebuild()
{
    const SpaceManagementStyle& style = kSpaceManagementStyle;
    m_shownKey = shownKey(m_config, m_leaving);
    // The scroll area keeps its position while the content under it is replaced.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, style.topInset, 0, style.bottomInset);
    column->setSpacing(0);
    addMembers(content, column);
    addActions(content, column);
    // Takes up the spare height, so short content stays at the top instead of spreading out.
    column->addStretch(1);
    // Deleted later, not at once: a rebuild may be set off by a tap on a tile inside the old
    // content, and that tile's handler must be able to return.
    if (m_content)
        m_content->deleteLater();
    // Must come before setWidget, which deletes the widget the area still holds. Taking it out
    // leaves the old content to the deleteLater above.
    m_scroll->takeWidget();
    m_scroll->setWidget(content);
    m_content = content;
    // The scroll bar limits the value to its range, so after the list has become shorter the view
    // stops at the new end.
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

bool SpaceManagementTab::memberHasActions(const MemoSpaceMember& member) const
{
    // Decides both whether a row can be tapped and, in showMemberActions, whether the sheet still
    // opens. The user's own row is never tappable.
    return !member.isCurrentUser && (m_config.onReportMember || m_config.onBlockMember);
}

void SpaceManagementTab::addMembers(QWidget* content, QVBoxLayout* column)
{
    auto* heading = new SpaceSectionHeading(icons::kPeople, QStringLiteral("멤버"),
                                            static_cast<int>(m_config.members.size()), content);
    heading->setObjectName(QStringLiteral("spaceMemberSectionHeading"));
    column->addWidget(heading);
    // The heading with its count stays, but an empty card would still be drawn as a strip made of
    // its padding.
    if (m_config.members.isEmpty())
        return;
    auto* card = new SpaceCard(QStringLiteral("spaceMemberList"), content);
    QPointer<SpaceManagementTab> guard(this);
    bool first = true;
    for (const MemoSpaceMember& member : m_config.members) {
        // A divider goes before each tile but the first, so three members get two dividers.
        if (!first)
            card->column()->addWidget(spaceTileDivider(card));
        first = false;
        std::function<void()> onTap;
        if (memberHasActions(member)) {
            // The member is copied, since a later setConfig replaces the list that the loop refers
            // to while this handler may still exist.
            onTap = [guard, member] {
                if (guard)
                    startWithoutWaiting(guard->showMemberActions(member), QStringLiteral("Member actions failed: "));
            };
        }
        card->column()->addWidget(new SpaceMemberTile(member, std::move(onTap), card));
    }
    column->addWidget(card);
}

void SpaceManagementTab::addActions(QWidget* content, QVBoxLayout* column)
{
    const SpaceManagementStyle& style = kSpaceManagementStyle;
    // With no action offered the gap and the heading are left out too.
    if (!m_config.onInviteMembers && !m_config.onAddSpace && !m_config.onLeaveSpace)
        return;
    column->addSpacing(style.sectionGap);
    auto* heading = new SpaceSectionHeading(icons::kSettings, QStringLiteral("공간 관리"), std::nullopt, content);
    heading->setObjectName(QStringLiteral("spaceManagementSectionHeading"));
    column->addWidget(heading);
    auto* card = new SpaceCard(QStringLiteral("spaceActionList"), content);
    QPointer<SpaceManagementTab> guard(this);
    bool first = true;
    const auto add = [&](SpaceActionTile::Setup setup) {
        if (!first)
            card->column()->addWidget(spaceTileDivider(card));
        first = false;
        card->column()->addWidget(new SpaceActionTile(std::move(setup), card));
    };
    if (m_config.onInviteMembers) {
        add({QStringLiteral("inviteMembersFromSpace"), icons::kPersonAdd, QStringLiteral("멤버 초대"),
             [guard] {
                 // Checked again at the tap: the tab may be gone, or a later config may have
                 // withdrawn the callback.
                 if (!guard || !guard->m_config.onInviteMembers)
                     return;
                 startWithoutWaiting(guard->m_config.onInviteMembers(), QStringLiteral("Member invitation failed: "));
             },
             std::nullopt, true, false});
    }
    if (m_config.onAddSpace) {
        add({QStringLiteral("addSpaceFromManagement"), icons::kAdd, QStringLiteral("새 공간 만들기 또는 참여"),
             [guard] {
                 if (!guard || !guard->m_config.onAddSpace)
                     return;
                 // Runs a copy, because the call may lead to a new config or remove the tab, and
                 // either would destroy the stored function while it is running.
                 const std::function<void()> addSpace = guard->m_config.onAddSpace;
                 addSpace();
             },
             std::nullopt, true, false});
    }
    if (m_config.onLeaveSpace) {
        // The owner's label says that leaving also closes the space. While m_leaving is set the
        // tile is built busy, and setLeaving(false) brings back the tappable one.
        add({QStringLiteral("leaveSpaceButton"), icons::kExitToApp,
             m_config.isOwner ? QStringLiteral("공간 종료하고 나가기") : QStringLiteral("공간 나가기"),
             [guard] {
                 if (guard)
                     startWithoutWaiting(guard->confirmLeaveSpace(), QStringLiteral("Leaving the space failed: "));
             },
             style.destructive, false, m_leaving});
    }
    column->addWidget(card);
}

}  // namespace orsel
