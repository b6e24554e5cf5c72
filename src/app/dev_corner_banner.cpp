/*
 * Paints a diagonal "DEV" ribbon over the top right corner of its parent, with one transform and
 * one rectangle serving both the painting and the reported outline, while an event filter on the
 * parent keeps the widget full-size and on top.
 */
#include "app/dev_corner_banner.h"

#include "app/app_root_style.h"
#include "core/presentation/app_theme.h"

#include <QEvent>
#include <QPainter>

namespace orsel {

namespace {

// A ribbon at 45 degrees whose middle line meets both edges cornerOffset from the corner.
QTransform ribbonTransform(const QWidget& banner)
{
    const DevBannerStyle& style = kDevBannerStyle;
    QTransform transform;
    transform.translate(banner.width() - style.cornerOffset / 2, style.cornerOffset / 2);
    transform.rotate(45);
    return transform;
}

QRectF ribbonRect()
{
    const DevBannerStyle& style = kDevBannerStyle;
    // Twice the offset reaches past both edges: the ribbon's inner side lies 22 + 12 / 2 * 1.414,
    // about 30.5, from the corner, a chord of about 43.1 against the 44 given here.
    const qreal length = style.cornerOffset * 2;
    return QRectF(-length / 2, -style.ribbonHeight / 2, length, style.ribbonHeight);
}

}  // namespace

DevCornerBanner::DevCornerBanner(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("devBanner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    parent->installEventFilter(this);
    setGeometry(parent->rect());
    raise();
}

bool DevCornerBanner::eventFilter(QObject* watched, QEvent* event)
{
    // A child added later would stack above the ribbon, so it is raised again then as well as on
    // resize.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

QPolygonF DevCornerBanner::ribbonArea() const
{
    // The part that lies inside the widget.
    return ribbonTransform(*this).map(QPolygonF(ribbonRect())).intersected(QPolygonF(QRectF(rect())));
}

void DevCornerBanner::paintEvent(QPaintEvent*)
{
    const DevBannerStyle& style = kDevBannerStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before the transform, so the clip is the upright widget rectangle and not a rotated one.
    painter.setClipRect(rect());
    painter.setTransform(ribbonTransform(*this));
    const QRectF ribbon = ribbonRect();
    painter.fillRect(ribbon, color(style.background));
    painter.setPen(color(style.text));
    painter.setFont(appFont(style.textSize, QFont::Bold));
    painter.drawText(ribbon, Qt::AlignCenter, QStringLiteral("DEV"));
}

}  // namespace orsel
