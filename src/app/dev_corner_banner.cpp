#include "app/dev_corner_banner.h"

#include "app/app_root_style.h"
#include "core/presentation/app_theme.h"

#include <QEvent>
#include <QPainter>

namespace orsel {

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
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void DevCornerBanner::paintEvent(QPaintEvent*)
{
    const DevBannerStyle& style = kDevBannerStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A ribbon at 45 degrees whose middle line meets both edges cornerOffset from the corner.
    painter.translate(width() - style.cornerOffset / 2, style.cornerOffset / 2);
    painter.rotate(45);
    const qreal length = style.cornerOffset * 2;
    const QRectF ribbon(-length / 2, -style.ribbonHeight / 2, length, style.ribbonHeight);
    painter.fillRect(ribbon, color(style.background));
    painter.setPen(color(style.text));
    painter.setFont(appFont(style.textSize, QFont::Bold));
    painter.drawText(ribbon, Qt::AlignCenter, QStringLiteral("DEV"));
}

}  // namespace orsel
