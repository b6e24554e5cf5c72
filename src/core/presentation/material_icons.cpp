#include "core/presentation/material_icons.h"

#include "core/log/debug_log.h"

#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRawFont>

namespace orsel {
namespace {

const QString kIconFontResource = QStringLiteral(":/orsel/fonts/MaterialIcons-Regular.ttf");

// Icons are drawn from the embedded font's own data. Looking the family up by name would let an
// installed copy of the same family win (Debian ships it as WOFF2, which takes longer to unpack
// than the whole rest of the first frame) and would set up the font database just for icons.
class IconFont {
public:
    // One face per pixel size, made on first use; an invalid font when the data is missing.
    const QRawFont& atPixelSize(int pixelSize)
    {
        auto found = m_bySize.constFind(pixelSize);
        if (found != m_bySize.constEnd())
            return *found;
        if (!m_loaded) {
            m_loaded = true;
            QFile file(kIconFontResource);
            if (file.open(QIODevice::ReadOnly))
                m_base.loadFromData(file.readAll(), pixelSize, QFont::PreferDefaultHinting);
            if (!m_base.isValid())
                debugLine(QStringLiteral("Icon font could not be loaded"));
        }
        QRawFont sized = m_base;
        if (sized.isValid())
            sized.setPixelSize(pixelSize);
        return *m_bySize.insert(pixelSize, sized);
    }

private:
    bool m_loaded = false;
    QRawFont m_base;
    QHash<int, QRawFont> m_bySize;
};

struct IconKey {
    char32_t codePoint;
    QRgb color;
    int pixelSize;
    IconStyle style;
    friend bool operator==(const IconKey&, const IconKey&) = default;
};

size_t qHash(const IconKey& key, size_t seed)
{
    return qHashMulti(seed, key.codePoint, key.color, key.pixelSize, int(key.style));
}

IconFont& iconFont()
{
    // Never destroyed: font engines must not outlive the application's font machinery, and the
    // process is ending anyway when statics go.
    static auto* font = new IconFont;
    return *font;
}

}  // namespace

QString materialIconFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(kIconFontResource);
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
    const QRawFont& font = iconFont().atPixelSize(qMax(1, qRound(pixelSize)));
    if (!font.isValid())
        return;
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&codePoint, 1));
    if (glyphs.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (style == IconStyle::filled) {
        // Placed as centred text would be: the advance across, ascent and descent down, and
        // clipped to rect when the glyph is the larger.
        const qreal advance = font.advancesForGlyphIndexes(glyphs).value(0).x();
        const qreal height = font.ascent() + font.descent();
        if (advance > rect.width() || height > rect.height())
            painter.setClipRect(rect, Qt::IntersectClip);
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes({glyphs.first()});
        run.setPositions({QPointF(rect.left() + (rect.width() - advance) / 2,
                                  rect.top() + (rect.height() - height) / 2 + font.ascent())});
        painter.setPen(color);
        painter.drawGlyphRun(QPointF(), run);
    } else {
        QPainterPath path = font.pathForGlyph(glyphs.first());
        const QRectF bounds = path.boundingRect();
        path.translate(rect.center() - bounds.center());
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, qMax<qreal>(1.2, pixelSize / 14.0)));
        painter.drawPath(path);
    }
    painter.restore();
}

QIcon materialIcon(char32_t codePoint, const QColor& color, int pixelSize, IconStyle style)
{
    // Screens set their icons again on every redraw. A new icon each time would leave a scaled
    // pixmap of each in the application's pixmap cache until it is full; the same few icons
    // come back instead. Never destroyed, like the icon font: pixmaps must not outlive the
    // application object.
    static auto* cache = new QHash<IconKey, QIcon>;
    QHash<IconKey, QIcon>& icons = *cache;
    const IconKey key{codePoint, color.rgba(), pixelSize, style};
    if (const auto found = icons.constFind(key); found != icons.constEnd())
        return *found;
    QPixmap pixmap(pixelSize * 2, pixelSize * 2);
    pixmap.setDevicePixelRatio(2.0);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintMaterialIcon(painter, QRectF(0, 0, pixelSize, pixelSize), codePoint, color, pixelSize, style);
    painter.end();
    return *icons.insert(key, QIcon(pixmap));
}

}  // namespace orsel
