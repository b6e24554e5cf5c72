#include "core/presentation/material_icons.h"

#include "core/log/debug_log.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orsel {

QString materialIconFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/orsel/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            debugLine(QStringLiteral("Icon font could not be loaded"));
            return QString();
        }
        return families.first();
    }();
    return family;
}

void paintMaterialIcon(QPainter& painter, const QRectF& rect, char32_t codePoint, const QColor& color, qreal pixelSize,
                       IconStyle style)
{
    const QString family = materialIconFamily();
    if (family.isEmpty())
        return;
    QFont font(family);
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    const QString glyph = QString::fromUcs4(&codePoint, 1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (style == IconStyle::filled) {
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(rect, Qt::AlignCenter, glyph);
    } else {
        QPainterPath path;
        path.addText(0, 0, font, glyph);
        const QRectF bounds = path.boundingRect();
        path.translate(rect.center() - bounds.center());
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, qMax<qreal>(1.2, pixelSize / 14.0)));
        painter.drawPath(path);
    }
    painter.restore();
}

QIcon materialIcon(char32_t codePoint, const QColor& color, int pixelSize)
{
    QPixmap pixmap(pixelSize * 2, pixelSize * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintMaterialIcon(painter, QRectF(0, 0, pixelSize, pixelSize), codePoint, color, pixelSize);
    painter.end();
    return QIcon(pixmap);
}

}  // namespace orsel
