/*
 * Offers adding a checklist item in two states: a link button, or an input row with add and close
 * buttons. Clicks and Enter only go out as signals, and the owner answers them through
 * setComposerOpen() and setAdding(). Both states are built once and switched by visibility, so
 * typed text survives closing the composer as long as nobody clears it. The add button's state is
 * derived in one place, refreshAddButton().
 */
#include "features/memos/presentation/detail/memo_item_action.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "features/memos/presentation/detail/detail_style.h"
#include "features/memos/presentation/detail/memo_detail_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orsel {

namespace {

// Clicks anywhere on the input's area, outside the input itself, focus the input.
class InputArea final : public QWidget {
public:
    using QWidget::QWidget;
    // Borrowed, and null until the constructor below has made the line edit.
    QLineEdit* input = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (input)
            input->setFocus(Qt::MouseFocusReason);
        // Accepted so that the press ends here and does not travel on to the parent widget.
        event->accept();
    }
};

}  // namespace

MemoItemAction::MemoItemAction(QWidget* parent) : QWidget(parent)
{
    const MemoDetailStyle& style = kMemoDetailStyle;
    setObjectName(QStringLiteral("memoItemAction"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_link = new QPushButton(materialIcon(icons::kAdd, color(style.accent), style.actionIcon),
                             QStringLiteral("항목 추가"), this);
    m_link->setObjectName(QStringLiteral("openMemoItemComposer"));
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->setFixedHeight(style.actionHeight);
    m_link->setFont(appFont(style.actionLinkSize, QFont::DemiBold));
    // arg() fills the lowest number still left, not the first one in the text: %4 stands before %2
    // here but takes the last value, the side padding.
    m_link->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; "
                                         "text-align: left; padding: 0 %4px; }"
                                         "QPushButton:hover { background: %2; border-radius: %3px; }")
                              .arg(cssColor(style.accent))
                              .arg(cssColorWithAlpha(colors::kAccentPale))
                              .arg(style.actionRadius)
                              .arg(style.actionLinkPadding));
    connect(m_link, &QPushButton::clicked, this, &MemoItemAction::openRequested);
    stack->addWidget(m_link);

    auto* area = new InputArea(this);
    m_area = area;
    m_area->setObjectName(QStringLiteral("memoItemInputArea"));
    m_area->setAttribute(Qt::WA_StyledBackground);
    // At least as tall as the link it replaces, so opening the composer does not make the action
    // shorter.
    m_area->setMinimumHeight(style.actionHeight);
    // The rule is tied to the object name, because an unqualified border would also reach the
    // label, the input and the buttons inside.
    m_area->setStyleSheet(QStringLiteral("#memoItemInputArea { background: %1; border: 1px solid %2; "
                                         "border-radius: %3px; }")
                              .arg(cssColor(style.inputGround))
                              .arg(cssColor(style.inputBorder))
                              .arg(style.actionRadius));
    auto* row = new QHBoxLayout(m_area);
    row->setContentsMargins(style.actionInputLeftPadding, style.actionInputVerticalPadding,
                            style.actionInputRightPadding, style.actionInputVerticalPadding);
    row->setSpacing(style.actionInputSpacing);
    auto* task = new QLabel(m_area);
    task->setPixmap(materialIcon(icons::kTask, color(style.muted), style.actionInputIcon)
                        .pixmap(style.actionInputIcon, style.actionInputIcon));
    row->addWidget(task);
    m_input = new QLineEdit(m_area);
    m_input->setObjectName(QStringLiteral("memoItemInput"));
    m_input->setPlaceholderText(QStringLiteral("항목을 입력하세요"));
    m_input->setFrame(false);
    m_input->setFont(appFont(style.actionInputSize));
    m_input->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    area->input = m_input;
    connect(m_input, &QLineEdit::textChanged, this, &MemoItemAction::refreshAddButton);
    // Enter does not depend on the add button being enabled, so whoever handles submitRequested
    // also gets it for blank text or while an addition is running.
    connect(m_input, &QLineEdit::returnPressed, this, &MemoItemAction::submitRequested);
    row->addWidget(m_input, 1);
    m_add = new QPushButton(QStringLiteral("추가"), m_area);
    m_add->setObjectName(QStringLiteral("addMemoItemButton"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setFont(appFont(style.actionAddSize, QFont::DemiBold));
    m_add->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; "
                                        "padding: %3px %4px; }"
                                        "QPushButton:disabled { color: %2; }")
                             .arg(cssColor(style.accent))
                             .arg(cssColor(style.buttonDisabledText))
                             .arg(style.actionAddVerticalPadding)
                             .arg(style.actionAddSidePadding));
    connect(m_add, &QPushButton::clicked, this, &MemoItemAction::submitRequested);
    row->addWidget(m_add);
    m_close =
        detailIconButton(icons::kClose, QStringLiteral("닫기"), style.actionCloseButton, style.actionCloseIcon, m_area);
    m_close->setObjectName(QStringLiteral("closeMemoItemComposer"));
    connect(m_close, &QToolButton::clicked, this, &MemoItemAction::closeRequested);
    row->addWidget(m_close);
    stack->addWidget(m_area);

    // Needs the link, the area and the add button to exist, so it comes last; it hides the area
    // and sets the button's first state.
    setComposerOpen(false);
}

// Changes visibility only: the typed text stays and the focus is not moved. m_open also tells
// mousePressEvent() whether there is an input to focus.
void MemoItemAction::setComposerOpen(bool open)
{
    m_open = open;
    m_link->setVisible(!open);
    m_area->setVisible(open);
    refreshAddButton();
}

// While an addition runs only the add button is blocked; the input itself stays editable.
void MemoItemAction::setAdding(bool adding)
{
    m_adding = adding;
    refreshAddButton();
}

// Spaces at both ends are dropped, so an input of nothing but spaces counts as empty.
QString MemoItemAction::trimmedText() const
{
    return m_input->text().trimmed();
}

// Runs on each text change and whenever either flag is set. " milk " enables the button when idle,
// but not while adding, and "   " never does.
void MemoItemAction::refreshAddButton()
{
    m_add->setEnabled(!trimmedText().isEmpty() && !m_adding);
}

// Takes presses that no child has handled. They are accepted even with the composer closed, so
// they do not reach the widgets behind.
void MemoItemAction::mousePressEvent(QMouseEvent* event)
{
    if (m_open)
        m_input->setFocus(Qt::MouseFocusReason);
    event->accept();
}

}  // namespace orsel
