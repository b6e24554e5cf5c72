/*
 * Paints a QCheckBox by hand from the sizes in kAccentCheckBoxStyle, leaving checked state, focus
 * and toggling to the base class. sizeHint() and paintEvent() each work out the same layout, the
 * box at the left edge, a gap, then the title on one line, so a change to one has to be matched in
 * the other or the title is cut off.
 */
#include "core/presentation/widgets/accent_check_box.h"

#include "core/presentation/app_colors.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/widgets/accent_check_box_style.h"

#include <QPainter>
#include <QPainterPath>

namespace orsel {

AccentCheckBox::AccentCheckBox(const QString& title, QWidget* parent) : QCheckBox(title, parent)
{
    const AccentCheckBoxStyle& style = kAccentCheckBoxStyle;
    setFont(appFont(style.textSize));
    setCursor(Qt::PointingHandCursor);
}

QSize AccentCheckBox::sizeHint() const
{
    const AccentCheckBoxStyle& style = kAccentCheckBoxStyle;
    return QSize(style.box + style.gap + fontMetrics().horizontalAdvance(text()) + 2, style.height);
}

QSize AccentCheckBox::minimumSizeHint() const
{
    return sizeHint();
}

// The whole widget toggles, including empty room right of the title; QCheckBox itself reacts only
// over its indicator and label.
bool AccentCheckBox::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}

void AccentCheckBox::paintEvent(QPaintEvent*)
{
    const AccentCheckBoxStyle& style = kAccentCheckBoxStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen straddles its path, so the outline is inset by half its width: a box of 20 with a
    // border of 2 in a height of 40 gives an 18 by 18 square at (1, 11), whose stroke reaches from
    // 0 to 20 across.
    const QRectF box(style.borderWidth / 2, (height() - style.box) / 2.0 + style.borderWidth / 2,
                     style.box - style.borderWidth, style.box - style.borderWidth);
    const QColor tone = color(isEnabled() ? style.accent : style.disabled);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tone);
        // Without a pen the fill has to grow back by that half border, to 20 by 20 at (0, 10), so
        // checking does not change the outer size of the box.
        painter.drawRoundedRect(
            box.adjusted(-style.borderWidth / 2, -style.borderWidth / 2, style.borderWidth / 2, style.borderWidth / 2),
            style.radius, style.radius);
        QPainterPath mark;
        mark.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        mark.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        mark.lineTo(box.left() + box.width() * 0.80, box.top() + box.height() * 0.30);
        painter.setPen(QPen(color(colors::kWhite), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(mark);
    } else {
        painter.setPen(QPen(color(isEnabled() ? style.border : style.disabled), style.borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, style.radius, style.radius);
    }
    if (hasFocus()) {
        painter.setPen(QPen(tone, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(box).adjusted(-4, -4, 4, 4), style.radius + 2, style.radius + 2);
    }
    painter.setPen(color(isEnabled() ? style.text : style.disabledText));
    painter.setFont(font());
    const QRect textRect(style.box + style.gap, 0, width() - style.box - style.gap, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

}  // namespace orsel
