/*
 * Shows the done memos in a scroll area under a heading with their count, or a message when there
 * are none. The constructor builds the widgets once and connects the store and the page state;
 * refresh then reads the store and pushes count, visibility and list configuration into them.
 * Actions on the rows are wired through connectMemoListActions, with the checkbox set to reopen a
 * memo.
 */
#include "features/memos/presentation/inbox/memo_done_tab.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "features/memos/application/memo_store.h"
#include "features/memos/presentation/inbox/inbox_style.h"
#include "features/memos/presentation/list/memo_list_view.h"
#include "features/memos/presentation/page/memo_inbox_page_state.h"
#include "features/memos/presentation/row/memo_row_style.h"
#include "features/memos/presentation/shared/centered_empty_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orsel {

// The body uses m_context, since context has been moved from. The count and the list stay unset
// until refresh first runs.
MemoDoneTab::MemoDoneTab(MemoInboxTabContext context, QWidget* parent) : QWidget(parent), m_context(std::move(context))
{
    const MemoRowStyle& style = kMemoRowStyle;
    const InboxStyle& sizes = kInboxStyle;
    setObjectName(QStringLiteral("memoDoneTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("memoDoneListScroll"));
    // The content follows the viewport's width, which fits with the horizontal scroll bar being
    // off; height beyond the viewport scrolls.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);
    auto* content = new QWidget(m_scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, sizes.doneListTop, 0, 0);
    column->setSpacing(0);

    auto* heading = new QWidget(content);
    heading->setObjectName(QStringLiteral("doneSectionHeading"));
    auto* row = new QHBoxLayout(heading);
    row->setContentsMargins(sizes.headingInset, sizes.headingTop, 0, sizes.doneHeadingBottom);
    row->setSpacing(sizes.headingSpacing);
    auto* icon = new QLabel(heading);
    icon->setPixmap(materialIcon(icons::kCheckCircle, color(style.muted), sizes.headingIconSize)
                        .pixmap(sizes.headingIconSize, sizes.headingIconSize));
    row->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("완료한 메모"), heading);
    title->setFont(appFont(sizes.headingTitleSize, QFont::Bold));
    row->addWidget(title);
    m_count = new QLabel(heading);
    m_count->setObjectName(QStringLiteral("doneSectionCount"));
    m_count->setFont(appFont(sizes.headingCountSize, QFont::Bold));
    setTextColor(m_count, style.accent);
    row->addWidget(m_count);
    row->addStretch(1);
    column->addWidget(heading);

    m_list = new MemoListView(m_context.services, content);
    column->addWidget(m_list);
    m_empty = new CenteredEmptyMessage(QStringLiteral("완료한 메모가 없습니다."), content);
    // The stretch lets the message fill the height under the heading. When it is hidden, the
    // spacer after it can take up leftover height instead.
    column->addWidget(m_empty, 1);
    column->addStretch(0);
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);

    connectMemoListActions(m_list, m_context, MemoListCheckbox::reopens);
    connect(&m_context.store, &ChangeNotifier::changed, this, &MemoDoneTab::refresh);
    connect(&m_context.state, &MemoInboxPageState::selectionChanged, this, &MemoDoneTab::refresh);
}

void MemoDoneTab::refresh()
{
    // Read once, so that count, visibility and list agree.
    const QList<MemoPtr> memos = m_context.store.doneMemos();
    m_count->setText(QString::number(memos.size()));
    const bool any = !memos.isEmpty();
    m_list->setVisible(any);
    m_empty->setVisible(!any);
    // The configuration is built anew from the context each time, so a changed selection takes the
    // same path as a changed store.
    MemoListConfig list = memoListConfig(m_context, memos);
    list.done = true;
    m_list->setConfig(std::move(list));
}

}  // namespace orsel
