/*
 * Draws a round check button by hand on top of QAbstractButton, which supplies the checked state
 * and the click handling. The constructor makes it checkable, and each repaint picks a filled disc
 * with a tick or an empty ring. Colours and sizes come from kMemoRowStyle.
 */
#include "features/memos/presentation/row/memo_row_checkbox.h"

#include "features/memos/presentation/row/memo_row_style.h"

#include <QPainter>

namespace orsel {

MemoRowCheckbox::MemoRowCheckbox(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

QSize MemoRowCheckbox::sizeHint() const
{
    // 22 * 0.84 is 18.48, which rounds to a square of 18.
    const int side = qRound(kMemoRowStyle.checkboxSide * kMemoRowStyle.checkboxScale);
    return QSize(side, side);
}

void MemoRowCheckbox::paintEvent(QPaintEvent*)
{
    const MemoRowStyle& style = kMemoRowStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // One pixel is left free on each side for the antialiased edge; an 18 pixel widget gets a
    // circle of 16.
    const qreal side = qMin(width(), height()) - 2;
    const QRectF circle(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(isEnabled() ? style.accent : style.checkboxDisabled));
        painter.drawEllipse(circle);
        painter.setPen(QPen(color(style.onAccent), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c = circle.center();
        // The tick is drawn in tenths of the circle, so it scales with the widget.
        const qreal u = side / 10;
        painter.drawPolyline(
            QPolygonF{c + QPointF(-2.6 * u, 0.2 * u), c + QPointF(-0.7 * u, 2 * u), c + QPointF(2.8 * u, -1.8 * u)});
        return;
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color(isEnabled() ? style.checkboxBorder : style.checkboxDisabled), 1.6));
    // The pen is centred on its path, so insetting by half of 1.6 keeps the ring's outer edge on
    // the filled disc's edge.
    painter.drawEllipse(circle.adjusted(0.8, 0.8, -0.8, -0.8));
}

}  // namespace orsel
