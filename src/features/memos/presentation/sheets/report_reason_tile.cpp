/*
 * Paints a selectable row by hand: ground first, then the round mark, then the label over it. A
 * click does not select the tile by itself; the owner reacts to the button's clicked signal and
 * calls setSelected, which changes the font weight and repaints. Focus shows in the border as
 * well, so an unselected tile can still carry the accent colour.
 */
#include "features/memos/presentation/sheets/report_reason_tile.h"

#include "core/presentation/app_theme.h"
#include "features/memos/presentation/sheets/report_sheet_style.h"

#include <QPainter>
#include <QPainterPath>

namespace orsel {

ReportReasonTile::ReportReasonTile(const QString& label, QWidget* parent) : QAbstractButton(parent)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFont(appFont(kReportSheetStyle.labelSize));
    // The fixed vertical policy holds the tile at the height of its size hint, while the width
    // follows the layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ReportReasonTile::setSelected(bool selected)
{
    // The owner sets every tile on each refresh, so an unchanged state must cost nothing.
    if (m_selected == selected)
        return;
    m_selected = selected;
    QFont font = this->font();
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    setFont(font);
    update();
}

QSize ReportReasonTile::sizeHint() const
{
    const ReportSheetStyle& style = kReportSheetStyle;
    // With the style's values the parts around the label take 2 * 14 + 20 + 12 = 60 pixels.
    const int width = 2 * style.tilePadding + style.markSide + style.markGap + fontMetrics().horizontalAdvance(text());
    return {width, style.tileHeight};
}

void ReportReasonTile::paintEvent(QPaintEvent*)
{
    const ReportSheetStyle& style = kReportSheetStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintGround(painter);
    // In a tile 52 high the 20 pixel mark starts at (52 - 20) / 2 = 16.
    const QRectF mark(style.tilePadding, (height() - style.markSide) / 2.0, style.markSide, style.markSide);
    paintMark(painter, mark);
    // In a tile 300 wide the mark ends at 34, so the label starts at 46 and gets 240 pixels, which
    // leaves the padding on the right. Longer text is elided.
    const QRectF label(mark.right() + style.markGap, 0, width() - mark.right() - style.markGap - style.tilePadding,
                       height());
    painter.setPen(color(style.text));
    painter.setFont(font());
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     fontMetrics().elidedText(text(), Qt::ElideRight, qRound(label.width())));
}

void ReportReasonTile::paintGround(QPainter& painter) const
{
    const ReportSheetStyle& style = kReportSheetStyle;
    const qreal pen = m_selected ? 1.5 : 1;
    // A stroke is centred on its path, so the inset of half the pen keeps it inside the widget:
    // 0.75 for the selected pen of 1.5.
    const QRectF area = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    painter.setPen(QPen(color(m_selected || hasFocus() ? style.accent : style.tileBorder), pen));
    painter.setBrush(color(m_selected ? style.accentPale : style.tileGround));
    painter.drawRoundedRect(area, style.tileRadius, style.tileRadius);
}

void ReportReasonTile::paintMark(QPainter& painter, const QRectF& area) const
{
    const ReportSheetStyle& style = kReportSheetStyle;
    if (!m_selected) {
        painter.setPen(QPen(color(style.markBorder), 2));
        painter.setBrush(Qt::NoBrush);
        // The inset of 1 is half the pen, so the ring's outer edge matches the filled circle of
        // the selected state.
        painter.drawEllipse(area.adjusted(1, 1, -1, -1));
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(style.accent));
    painter.drawEllipse(area);
    QPainterPath check;
    // The check is given in fractions of the mark and scales with it. At 20 pixels it runs from
    // (5.6, 10.4) down to (8.8, 13.4) and up to (14.6, 7.2).
    check.moveTo(area.left() + area.width() * 0.28, area.top() + area.height() * 0.52);
    check.lineTo(area.left() + area.width() * 0.44, area.top() + area.height() * 0.67);
    check.lineTo(area.left() + area.width() * 0.73, area.top() + area.height() * 0.36);
    painter.setPen(QPen(color(style.check), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(check);
}

}  // namespace orsel
