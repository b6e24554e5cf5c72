/*
 * Paints a rounded card and puts the content into a scroll area that fills it. The scroll area,
 * its viewport and the content leave their backgrounds unfilled, so the ground drawn in paintEvent
 * shows through. The radius is used twice, for the card's corners and for the scroll bar's end
 * margins.
 */
#include "core/presentation/dialog_surface.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/overlay_style.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QtMath>
#include <QVBoxLayout>

namespace orsel {

namespace {

// A thin handle on a clear track that stops short of the rounded corners, so that nothing of
// the bar stands outside the card.
QString scrollBarSheet(qreal radius)
{
    const OverlayStyle& style = kOverlayStyle;
    // Rounded up so that a fractional radius is still cleared: 12.5 keeps 13 pixels free at the
    // top and at the bottom.
    const int end = qCeil(radius);
    return QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: %2px %3px %2px 0; }"
                          "QScrollBar::handle:vertical { background: %4; border-radius: %5px; min-height: 24px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; "
                          "background: none; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(style.dialogScrollBarWidth + style.dialogScrollBarInset)
        .arg(end)
        .arg(style.dialogScrollBarInset)
        .arg(cssColor(style.dialogScrollHandle))
        .arg(style.dialogScrollBarWidth / 2);
}

}  // namespace

DialogSurface::DialogSurface(QWidget* content, qreal radius, QWidget* parent) : QWidget(parent), m_radius(radius)
{
    setObjectName(QStringLiteral("dialogSurface"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dialogScroll"));
    // The content follows the viewport's size but does not shrink below its minimum, and it is
    // then that the vertical bar appears.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    scroll->verticalScrollBar()->setStyleSheet(scrollBarSheet(radius));
    scroll->setWidget(content);
    // Has to come after setWidget, because QScrollArea switches the background fill on for the
    // widget it is given.
    content->setAutoFillBackground(false);
    layout->addWidget(scroll);
}

void DialogSurface::paintEvent(QPaintEvent*)
{
    const OverlayStyle& style = kOverlayStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color(style.dialogBorder), 1));
    painter.setBrush(color(style.dialogBackground));
    // The half-pixel inset keeps the one-pixel border inside the widget: on a card 300 wide the
    // right side is stroked from 299 to 300, where the plain rect would lose half of it.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

}  // namespace orsel
