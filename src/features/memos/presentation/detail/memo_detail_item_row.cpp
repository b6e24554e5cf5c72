/*
 * Shows one checklist item as a check, its text and two buttons, and can be given a new item at
 * any time. The constructor connects the controls once to lambdas that read m_actions when
 * clicked, so setItem can replace item and callbacks without reconnecting. A click only runs a
 * callback; the look of the row changes when setItem is called with the changed item.
 */
#include "features/memos/presentation/detail/memo_detail_item_row.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "features/memos/presentation/detail/detail_style.h"
#include "features/memos/presentation/detail/memo_detail_check.h"
#include "features/memos/presentation/detail/memo_detail_widgets.h"
#include "features/memos/presentation/shared/memo_link_text.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace orsel {

namespace {

// A done item is struck through and its links take the colour of the done text, so they no longer
// stand out.
MemoLinkText::Look itemLook(bool done)
{
    const MemoDetailStyle& style = kMemoDetailStyle;
    MemoLinkText::Look look;
    look.font = appFont(style.itemTextSize);
    look.color = color(done ? style.doneText : style.text);
    look.linkColor = color(done ? style.doneText : style.link);
    look.lineHeight = style.itemLineHeight;
    look.maxLines = 0;
    look.struckThrough = done;
    look.fade = false;
    return look;
}

}  // namespace

MemoDetailItemRow::MemoDetailItemRow(MemoScreenServicesPtr services, QWidget* parent) : QWidget(parent)
{
    const MemoDetailStyle& style = kMemoDetailStyle;
    setMinimumHeight(style.rowMinHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(style.itemSpacing);
    m_check = new MemoDetailCheck(this);
    connect(m_check, &MemoDetailCheck::clicked, this, [this] {
        if (m_actions.onToggle)
            m_actions.onToggle();
    });
    row->addWidget(m_check, 0, Qt::AlignTop);
    m_text = new MemoLinkText(std::move(services), itemLook(false), this);
    auto* textColumn = new QVBoxLayout;
    // Centres the first text line on the check, both being aligned to the top. For example, a
    // check area of 40 and a line of 20 would give an inset of 10. Further lines grow downwards
    // and leave the check where it is.
    const int textInset = (style.checkAreaHeight - style.itemFirstLineHeight) / 2;
    textColumn->setContentsMargins(0, textInset, 0, textInset);
    textColumn->addWidget(m_text);
    row->addLayout(textColumn, 1);

    // The fixed width sits on this container, which stays visible while the buttons inside it are
    // hidden; hiding the container instead would let the text run wider on that row.
    m_buttons = new QWidget(this);
    m_buttons->setFixedWidth(style.itemButtonsWidth);
    auto* pair = new QHBoxLayout(m_buttons);
    pair->setContentsMargins(style.itemButtonsGap, 0, 0, 0);
    pair->setSpacing(0);
    m_edit =
        detailIconButton(icons::kEdit, QStringLiteral("항목 수정"), style.itemButton, style.itemButtonIcon, m_buttons);
    m_delete = detailIconButton(icons::kDelete, QStringLiteral("항목 삭제"), style.itemButton, style.itemButtonIcon,
                                m_buttons);
    connect(m_edit, &QToolButton::clicked, this, [this] {
        if (m_actions.onEdit)
            m_actions.onEdit();
    });
    connect(m_delete, &QToolButton::clicked, this, [this] {
        if (m_actions.onDelete)
            m_actions.onDelete();
    });
    pair->addWidget(m_edit);
    pair->addWidget(m_delete);
    row->addWidget(m_buttons, 0, Qt::AlignTop);
}

void MemoDetailItemRow::setItem(const MemoItem& item, Actions actions)
{
    m_item = item;
    // The parameter is empty from here on, so the checks below have to read m_actions.
    m_actions = std::move(actions);
    setObjectName(QStringLiteral("memoDetailItemRow-") + item.id);
    m_check->setObjectName(QStringLiteral("memoItemCheck-") + item.id);
    m_text->setObjectName(QStringLiteral("memoDetailItemContent-") + item.id);
    m_edit->setObjectName(QStringLiteral("editMemoItem-") + item.id);
    m_delete->setObjectName(QStringLiteral("deleteMemoItem-") + item.id);
    m_check->setDone(item.isDone());
    // Without a callback the check is disabled: it sends no clicks and MemoDetailCheck draws its
    // ring in another colour.
    m_check->setEnabled(static_cast<bool>(m_actions.onToggle));
    // The look is set again only when the done state changes. m_shownDone starts empty, which
    // differs from both true and false, so the first call always sets it.
    if (m_shownDone != item.isDone()) {
        m_shownDone = item.isDone();
        m_text->setLook(itemLook(item.isDone()));
    }
    m_text->setText(item.content);
    // One callback is enough to show both buttons: with only onDelete set, the edit button appears
    // but is disabled.
    const bool changeable = m_actions.onEdit || m_actions.onDelete;
    m_edit->setVisible(changeable);
    m_delete->setVisible(changeable);
    m_edit->setEnabled(static_cast<bool>(m_actions.onEdit));
    m_delete->setEnabled(static_cast<bool>(m_actions.onDelete));
}

}  // namespace orsel
