/*
 * Draws a two-button switch and reports which view was tapped, without changing the selection by
 * itself. A left release on a button runs its tap handler, which hands that button's mode to the
 * callback given to the switch. The owner answers by calling setMode, which stores the mode and
 * passes a selected flag to both buttons, and a button asks for a repaint only when its flag
 * changes. Track and buttons are painted by hand from the shared calendar style.
 */
#include "features/memos/presentation/calendar/calendar_view_switch.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "features/memos/presentation/calendar/calendar_tab_style.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace orsel {

CalendarViewButton::CalendarViewButton(char32_t icon, QString label, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_label(std::move(label))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAccessibleName(m_label);
}

// An unchanged flag returns early, so an owner may set the mode on every refresh without
// repainting the buttons.
void CalendarViewButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize CalendarViewButton::sizeHint() const
{
    const CalendarTabStyle& style = kCalendarTabStyle;
    // Measured in bold, the weight of the selected label, whether or not this button is selected,
    // so the hint stays the same when the selection moves.
    const QFontMetrics metrics(appFont(style.switchLabelSize, QFont::Bold));
    // The height is what the track leaves inside its padding: with a switch height of 40 and a
    // padding of 4, say, it is 32, and the row's two margins bring the whole back to 40.
    return {style.switchIconSize + style.switchIconGap + metrics.horizontalAdvance(m_label) +
                2 * style.switchButtonSidePadding,
            style.switchHeight - 2 * style.switchPadding};
}

void CalendarViewButton::paintEvent(QPaintEvent*)
{
    const CalendarTabStyle& style = kCalendarTabStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(style.switchSelectedShadow));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, 1), style.buttonRadius, style.buttonRadius);
        painter.setBrush(color(style.switchSelected));
        painter.drawRoundedRect(QRectF(rect()), style.buttonRadius, style.buttonRadius);
    }
    const QFont font = appFont(style.switchLabelSize, m_selected ? QFont::Bold : QFont::Medium);
    const int textWidth = QFontMetrics(font).horizontalAdvance(m_label);
    const int total = style.switchIconSize + style.switchIconGap + textWidth;
    // Icon, gap and label are centred as one block: in a width of 160, a block of 100 starts at
    // 30.
    const qreal left = (width() - total) / 2.0;
    const QRectF iconRect(left, (height() - style.switchIconSize) / 2.0, style.switchIconSize, style.switchIconSize);
    paintMaterialIcon(painter, iconRect, m_icon, color(m_selected ? style.accent : style.switchText),
                      style.switchIconSize);
    painter.setFont(font);
    painter.setPen(color(m_selected ? style.switchSelectedText : style.switchText));
    // The extra pixel is slack for a text width that was measured in whole pixels.
    painter.drawText(QRectF(iconRect.right() + style.switchIconGap, 0, textWidth + 1, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

void CalendarViewButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed even after the pointer has left it; the
    // rectangle test makes dragging away cancel the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

CalendarViewSwitch::CalendarViewSwitch(std::function<void(CalendarViewMode)> onChanged, QWidget* parent)
    : QWidget(parent), m_onChanged(std::move(onChanged))
{
    const CalendarTabStyle& style = kCalendarTabStyle;
    setObjectName(QStringLiteral("calendarViewSwitch"));
    setFixedHeight(style.switchHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(style.switchPadding, style.switchPadding, style.switchPadding, style.switchPadding);
    row->setSpacing(style.switchPadding);
    auto button = [this, row](char32_t icon, const QString& label, const QString& key, CalendarViewMode mode) {
        auto* made = new CalendarViewButton(icon, label, this);
        made->setObjectName(key);
        made->setOnTap([this, mode] {
            if (m_onChanged)
                m_onChanged(mode);
        });
        row->addWidget(made, 1);
        return made;
    };
    m_month = button(icons::kCalendarMonth, QStringLiteral("달력"), QStringLiteral("calendarMonthViewButton"),
                     CalendarViewMode::calendar);
    m_list = button(icons::kListBulleted, QStringLiteral("목록"), QStringLiteral("calendarListViewButton"),
                    CalendarViewMode::list);
    // Needs both buttons to exist, and does not run the callback.
    setMode(CalendarViewMode::calendar);
}

void CalendarViewSwitch::setMode(CalendarViewMode mode)
{
    m_mode = mode;
    m_month->setSelected(mode == CalendarViewMode::calendar);
    m_list->setSelected(mode == CalendarViewMode::list);
}

void CalendarViewSwitch::paintEvent(QPaintEvent*)
{
    const CalendarTabStyle& style = kCalendarTabStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(style.switchTrack));
    painter.drawRoundedRect(QRectF(rect()), style.switchRadius, style.switchRadius);
}

}  // namespace orsel
