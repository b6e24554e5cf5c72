/*
 * Draws the heading row of the memo section and reports clicks on it. The widget never changes its
 * own state: a click only emits expansionToggled or reorderToggled, and the owner answers with
 * setState, which redraws the count, button, arrow and accessible description from the one State
 * value.
 */
#include "features/memos/presentation/inbox/section_heading.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "features/memos/presentation/inbox/inbox_style.h"
#include "features/memos/presentation/row/memo_row_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace orsel {

SectionHeading::SectionHeading(QWidget* parent) : QWidget(parent)
{
    const MemoRowStyle& style = kMemoRowStyle;
    const InboxStyle& sizes = kInboxStyle;
    setObjectName(QStringLiteral("memoSectionToggle"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("메모"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sizes.headingInset, sizes.headingTop, 0, sizes.headingBottom);
    row->setSpacing(sizes.headingSpacing);
    auto* icon = new QLabel(this);
    icon->setPixmap(materialIcon(icons::kNotes, color(style.muted), sizes.headingIconSize)
                        .pixmap(sizes.headingIconSize, sizes.headingIconSize));
    row->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("메모"), this);
    title->setFont(appFont(sizes.headingTitleSize, QFont::Bold));
    row->addWidget(title);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("memoSectionCount"));
    m_count->setFont(appFont(sizes.headingCountSize, QFont::Bold));
    setTextColor(m_count, style.accent);
    row->addWidget(m_count);
    row->addStretch(1);
    m_slot = new QWidget(this);
    m_slot->setObjectName(QStringLiteral("memoReorderModeSlot"));
    // The slot keeps its fixed size while the button inside is hidden, so the arrow beside it does
    // not shift when reordering is offered or withdrawn.
    m_slot->setFixedSize(sizes.headingSlotSide, sizes.headingSlotSide);
    m_reorder = new QToolButton(m_slot);
    m_reorder->setObjectName(QStringLiteral("memoReorderModeButton"));
    m_reorder->setAutoRaise(true);
    m_reorder->setFixedSize(sizes.headingSlotSide, sizes.headingSlotSide);
    m_reorder->setCursor(Qt::PointingHandCursor);
    // The button handles its own clicks, so pressing it does not also toggle the section.
    connect(m_reorder, &QToolButton::clicked, this, &SectionHeading::reorderToggled);
    row->addWidget(m_slot);
    m_arrow = new QLabel(this);
    m_arrow->setObjectName(QStringLiteral("memoSectionExpandIcon"));
    row->addWidget(m_arrow);
    // Gives the labels and icons their default content, so the heading is complete before the
    // owner's first call.
    setState({});
}

void SectionHeading::setState(State state)
{
    const MemoRowStyle& style = kMemoRowStyle;
    const InboxStyle& sizes = kInboxStyle;
    m_state = std::move(state);
    m_count->setText(QString::number(m_state.count));
    m_reorder->setVisible(m_state.reorderOffered);
    m_reorder->setToolTip(m_state.reordering ? QStringLiteral("순서 변경 완료") : QStringLiteral("순서 변경"));
    m_reorder->setIcon(materialIcon(m_state.reordering ? icons::kCheck : icons::kSwapVert,
                                    color(m_state.reordering ? style.accent : style.muted),
                                    sizes.headingActionIconSize));
    m_arrow->setPixmap(materialIcon(m_state.expanded ? icons::kExpandLess : icons::kExpandMore, color(style.muted),
                                    sizes.headingArrowSize)
                           .pixmap(sizes.headingArrowSize, sizes.headingArrowSize));
    setAccessibleDescription(m_state.expanded ? QStringLiteral("펼침") : QStringLiteral("접힘"));
}

void SectionHeading::mousePressEvent(QMouseEvent* event)
{
    // QWidget ignores a press by default and passes it to the parent. Accepting it makes this
    // widget receive the matching release, on which the toggle depends.
    event->accept();
}

void SectionHeading::mouseReleaseEvent(QMouseEvent* event)
{
    // The release arrives here even if the pointer was dragged away after the press, so the
    // position is checked and leaving the row cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT expansionToggled();
}

}  // namespace orsel
