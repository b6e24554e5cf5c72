/*
 * Lays out the top row of the page once and then only changes texts and visibility. Clicks go
 * through the callbacks in m_actions, while setState brings in the author line, the permitted
 * actions and the schedule lines. The schedule is the one part rebuilt from new widgets, so its
 * last shown values are kept and compared first.
 */
#include "features/memos/presentation/detail/memo_detail_header.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/flow_layout.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/retire_widget.h"
#include "features/memos/presentation/detail/detail_style.h"
#include "features/memos/presentation/detail/memo_detail_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace orsel {

MemoDetailHeader::MemoDetailHeader(Actions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions))
{
    const MemoDetailStyle& style = kMemoDetailStyle;
    setObjectName(QStringLiteral("memoDetailHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(style.headerSidePadding, style.headerVerticalPadding, style.headerSidePadding,
                            style.headerVerticalPadding);
    row->setSpacing(style.headerSpacing);

    // Lets a callback be left empty: the click then does nothing, where calling an empty
    // std::function would throw. It captures nothing, so each connection can hold its own copy.
    auto call = [](const std::function<void()>& action) {
        if (action)
            action();
    };
    QToolButton* back = detailIconButton(icons::kArrowBack, QStringLiteral("메모 목록으로"), style.headerButton,
                                         style.headerIcon, this);
    back->setObjectName(QStringLiteral("closeMemoDetail"));
    // The callback is looked up in m_actions at the time of the click; the parameter it came from
    // has been moved away.
    connect(back, &QToolButton::clicked, this, [this, call] { call(m_actions.onBack); });
    // Aligned to the top so that the button stays beside the title when the schedule makes the row
    // taller.
    row->addWidget(back, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(style.headerTitleInset, style.headerTitleTop, 0, 0);
    column->setSpacing(style.headerLineGap);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("memoDetailTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setText(QStringLiteral("메모 상세"));
    title->setFont(appFont(style.titleSize, QFont::Bold));
    setTextColor(title, style.text);
    column->addWidget(title);
    m_author = new QLabel(this);
    m_author->setObjectName(QStringLiteral("memoDetailAuthor"));
    // The author line holds a user's name; plain text shows characters such as < as typed, where
    // QLabel could otherwise take them for markup.
    m_author->setTextFormat(Qt::PlainText);
    m_author->setFont(appFont(style.authorSize));
    setTextColor(m_author, style.muted);
    column->addWidget(m_author);
    m_schedule = new QWidget(this);
    m_schedule->setObjectName(QStringLiteral("memoDetailSchedule"));
    m_scheduleLayout = new FlowLayout(m_schedule, style.metaSpacing, style.metaLineGap);
    m_scheduleLayout->setContentsMargins(0, style.metaLineGap, 0, 0);
    // While hidden it takes no height, so a memo without a schedule gets no gap under the author
    // line.
    m_schedule->hide();
    column->addWidget(m_schedule);
    // The stretch gives the column the spare width, which pushes the action buttons to the right
    // edge.
    row->addLayout(column, 1);

    m_edit = detailIconButton(icons::kEdit, QStringLiteral("메모 수정"), style.headerButton, style.headerIcon, this);
    m_edit->setObjectName(QStringLiteral("editMemoFromDetail"));
    connect(m_edit, &QToolButton::clicked, this, [this, call] { call(m_actions.onEdit); });
    m_delete =
        detailIconButton(icons::kDelete, QStringLiteral("메모 삭제"), style.headerButton, style.headerIcon, this);
    m_delete->setObjectName(QStringLiteral("deleteMemoFromDetail"));
    connect(m_delete, &QToolButton::clicked, this, [this, call] { call(m_actions.onDelete); });
    m_report = detailIconButton(icons::kFlag, QStringLiteral("메모 신고"), style.headerButton, style.headerIcon, this);
    m_report->setObjectName(QStringLiteral("reportMemoFromDetail"));
    connect(m_report, &QToolButton::clicked, this, [this, call] { call(m_actions.onReport); });
    // Which of the three show is decided in setState. A hidden button gives up its width, so the
    // column grows into it.
    for (QToolButton* action : {m_edit, m_delete, m_report})
        row->addWidget(action, 0, Qt::AlignTop);
}

void MemoDetailHeader::setState(const State& state)
{
    m_author->setText(state.authorLine);
    m_edit->setVisible(state.canEdit);
    m_delete->setVisible(state.canDelete);
    m_report->setVisible(state.canReport);
    // Unchanged lines keep their widgets. The flag lets the first call through even without a due
    // date or reminder, when the empty members would already compare equal.
    if (m_scheduleBuilt && state.dueLine == m_dueLine && state.reminderLine == m_reminderLine)
        return;
    m_scheduleBuilt = true;
    m_dueLine = state.dueLine;
    m_reminderLine = state.reminderLine;
    // The old lines have to leave the layout first, or they would stand beside the new ones.
    retireLayoutWidgets(m_scheduleLayout);
    if (m_dueLine)
        m_scheduleLayout->addWidget(detailMetaLine(icons::kCalendarToday, *m_dueLine, m_schedule));
    if (m_reminderLine)
        m_scheduleLayout->addWidget(detailMetaLine(icons::kNotificationsActive, *m_reminderLine, m_schedule));
    // Tests whether a line is present, not its text: with only a reminder the area shows one line,
    // with neither it is hidden.
    m_schedule->setVisible(m_dueLine || m_reminderLine);
}

}  // namespace orsel
