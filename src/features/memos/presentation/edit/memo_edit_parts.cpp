/*
 * Builds the pieces the memo draft forms share: a header with back and save buttons, a date row
 * drawn as a rounded field, and the frame that stacks header and divider above the body. The
 * widgets hold no memo data; clicks go out through the callbacks in their Setup, and the owner
 * pushes state back in with setCanSave and setDueOn. draftDateButton ties the date row to a
 * MemoDraftEditing, so choosing and clearing run there.
 */
#include "features/memos/presentation/edit/memo_edit_parts.h"

#include "core/async/start_without_waiting.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "features/memos/presentation/edit/edit_form_style.h"
#include "features/memos/presentation/page/memo_draft_editing.h"
#include "features/memos/presentation/shared/memo_display_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orsel {

// The setup is moved into m_setup before the body runs, so the body must read m_setup; the
// parameter is left moved-from. Either callback may be empty, and its button then does nothing.
MemoEditHeader::MemoEditHeader(Setup setup, QWidget* parent) : QWidget(parent), m_setup(std::move(setup))
{
    const EditFormStyle& style = kEditFormStyle;
    setFixedHeight(style.headerHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(style.headerLeftPadding, 0, style.headerRightPadding, 0);
    auto* back = new QToolButton(this);
    back->setObjectName(m_setup.cancelKey);
    back->setToolTip(m_setup.backTooltip);
    back->setIcon(materialIcon(icons::kArrowBack, color(style.text), style.backIcon));
    back->setIconSize(QSize(style.backIcon, style.backIcon));
    back->setAutoRaise(true);
    back->setFixedSize(style.backButton, style.backButton);
    connect(back, &QToolButton::clicked, this, [this] {
        if (m_setup.onCancel)
            m_setup.onCancel();
    });
    row->addWidget(back);
    auto* title = new QLabel(m_setup.title, this);
    title->setFont(appFont(style.titleSize, QFont::Bold));
    row->addWidget(title, 1);
    m_save = new QPushButton(QStringLiteral("저장"), this);
    m_save->setObjectName(m_setup.saveKey);
    m_save->setProperty("kind", QStringLiteral("text"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_setup.onSave)
            m_setup.onSave();
    });
    row->addWidget(m_save);
}

void MemoEditHeader::setCanSave(bool canSave)
{
    m_save->setEnabled(canSave);
}

MemoEditDateButton::MemoEditDateButton(Setup setup, QWidget* parent) : QWidget(parent), m_setup(std::move(setup))
{
    const EditFormStyle& style = kEditFormStyle;
    setObjectName(m_setup.chooseKey);
    setFixedHeight(style.dateRowHeight);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(style.dateRowLeftPadding, 0, style.dateRowRightPadding, 0);
    auto* icon = new QLabel(this);
    icon->setPixmap(
        materialIcon(icons::kCalendarToday, color(style.muted), style.dateIcon).pixmap(style.dateIcon, style.dateIcon));
    row->addWidget(icon);
    m_text = new QLabel(this);
    m_text->setFont(appFont(style.dateTextSize, QFont::Medium));
    row->addWidget(m_text, 1);
    m_chevron = new QLabel(this);
    m_chevron->setPixmap(materialIcon(icons::kChevronRight, color(style.muted), style.dateChevron)
                             .pixmap(style.dateChevron, style.dateChevron));
    row->addWidget(m_chevron);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(m_setup.clearKey);
    m_clear->setToolTip(QStringLiteral("날짜 제거"));
    m_clear->setIcon(materialIcon(icons::kClose, color(style.muted), style.dateClearIcon));
    m_clear->setAutoRaise(true);
    connect(m_clear, &QToolButton::clicked, this, [this] {
        if (m_setup.onClear)
            m_setup.onClear();
    });
    row->addWidget(m_clear);
    // Starts the row in its no-date look, which needs the text, chevron and clear button created
    // above.
    setDueOn(std::nullopt);
}

// Shows dueOn without keeping it: the text and its colour change, and either the chevron or the
// clear button is visible. A click on the clear button does not change the row by itself; the
// owner has to call this again with no date.
void MemoEditDateButton::setDueOn(const OptionalDateTime& dueOn)
{
    const EditFormStyle& style = kEditFormStyle;
    m_text->setText(dueOn ? formatMemoDate(*dueOn) + QStringLiteral("까지") : QStringLiteral("날짜 지정"));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, color(dueOn ? style.text : style.muted));
    m_text->setPalette(palette);
    m_chevron->setVisible(!dueOn);
    m_clear->setVisible(dueOn.has_value());
}

void MemoEditDateButton::mousePressEvent(QMouseEvent* event)
{
    // The base class would ignore the press and let it pass on to the parent widget.
    event->accept();
}

void MemoEditDateButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the row cancels the click, as with an ordinary button. Left clicks on the
    // clear button do not reach this handler, since that button takes them itself.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_setup.onChoose)
        m_setup.onChoose();
}

void MemoEditDateButton::paintEvent(QPaintEvent*)
{
    const EditFormStyle& style = kEditFormStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(style.border), 1));
    painter.setBrush(color(style.field));
    // A 1 px pen is centred on its path, so the half-pixel inset keeps the whole border inside: a
    // row 48 high, for example, gets its lines at 0.5 and 47.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), style.dateRowRadius, style.dateRowRadius);
}

MemoDraftFormFrame MemoDraftFormFrame::build(QWidget* form, const QString& key, MemoEditHeader::Setup header)
{
    const EditFormStyle& style = kEditFormStyle;
    form->setObjectName(key);
    setGroundColor(form, style.ground);
    MemoDraftFormFrame frame;
    // The layout installs itself on form, which must not have one yet. form owns everything made
    // here; the returned frame just points to it.
    frame.layout = new QVBoxLayout(form);
    frame.layout->setContentsMargins(0, 0, 0, 0);
    frame.layout->setSpacing(0);
    frame.header = new MemoEditHeader(std::move(header), form);
    frame.layout->addWidget(frame.header);
    auto* divider = new QWidget(form);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(style.border)));
    frame.layout->addWidget(divider);
    return frame;
}

MemoEditDateButton* draftDateButton(MemoDraftEditing& editing, MemoDraftDateRow row, QWidget* parent)
{
    // Both callbacks hold editing by reference, so it must outlive the button. The date choice is
    // started and not waited for; failureLine is kept in the callback by value because it is
    // needed on each click.
    return new MemoEditDateButton(MemoEditDateButton::Setup{std::move(row.chooseKey), std::move(row.clearKey),
                                                            [&editing, failureLine = std::move(row.failureLine)] {
                                                                startWithoutWaiting(editing.chooseDate(), failureLine);
                                                            },
                                                            [&editing] { editing.clearSchedule(); }},
                                  parent);
}

}  // namespace orsel
