/*
 * Draws the brand mark with vector shapes and packs it in two forms: a QIcon with a pixmap per
 * side, and the bytes of an .ico file. Both go through brandImage(), so a change in paintDog()
 * shows in both. For the file, dibBytes() encodes the images first, because the directory in front
 * of them has to state their sizes and offsets.
 */
#include "core/presentation/brand_artwork.h"

#include "core/presentation/app_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtEndian>

namespace orsel {
namespace {

// Colours of the artwork only.
constexpr QRgb kFur = 0xFFFFF4E2;
constexpr QRgb kEar = 0xFF8A5A3B;
constexpr QRgb kFeature = 0xFF2B2624;
constexpr QRgb kCheek = 0x66F28B82;

// Positions and sizes are fractions of the side s, so one drawing serves any size. Later shapes
// cover earlier ones, so the order of the steps matters: ground, ears, head, then the face.
void paintDog(QPainter& painter, qreal s)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    painter.setBrush(color(colors::kPrimary));
    painter.drawRoundedRect(QRectF(0, 0, s, s), s * 0.24, s * 0.24);

    // Floppy ears behind the head.
    painter.setBrush(color(kEar));
    // The sign mirrors the ear: -1 puts its centre at 0.23 s turned by -18 degrees, 1 at 0.77 s
    // turned by 18. Without save and restore the second ear would start from the first one's
    // shifted and turned axes.
    for (int side : {-1, 1}) {
        painter.save();
        painter.translate(s * (0.5 + side * 0.27), s * 0.42);
        painter.rotate(side * 18);
        painter.drawEllipse(QRectF(-s * 0.11, -s * 0.2, s * 0.22, s * 0.4));
        painter.restore();
    }

    painter.setBrush(color(kFur));
    painter.drawEllipse(QRectF(s * 0.22, s * 0.22, s * 0.56, s * 0.6));

    painter.setBrush(color(kCheek));
    painter.drawEllipse(QRectF(s * 0.28, s * 0.56, s * 0.1, s * 0.07));
    painter.drawEllipse(QRectF(s * 0.62, s * 0.56, s * 0.1, s * 0.07));

    painter.setBrush(color(kFeature));
    painter.drawEllipse(QPointF(s * 0.4, s * 0.48), s * 0.04, s * 0.045);
    painter.drawEllipse(QPointF(s * 0.6, s * 0.48), s * 0.04, s * 0.045);
    painter.drawEllipse(QRectF(s * 0.45, s * 0.57, s * 0.1, s * 0.07));

    // At small sides the line would fade away: 16 * 0.025 is 0.4 pixels, so it is held at 1.
    QPen mouth(color(kFeature), qMax<qreal>(1.0, s * 0.025));
    mouth.setCapStyle(Qt::RoundCap);
    painter.setPen(mouth);
    painter.setBrush(Qt::NoBrush);
    QPainterPath smile;
    smile.moveTo(s * 0.44, s * 0.68);
    smile.quadTo(s * 0.5, s * 0.73, s * 0.56, s * 0.68);
    painter.drawPath(smile);
}

void appendLittleEndian16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

void appendLittleEndian32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// One .ico image in the classic form every reader knows: a 32-bit bottom-up bitmap with the
// doubled height of the format, followed by an all-clear mask.
QByteArray dibBytes(const QImage& source)
{
    // brandImage() returns premultiplied colours, but the file stores plain colour beside alpha;
    // unconverted, the half-clear edges would come out too dark.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int side = image.width();
    // Mask rows hold one bit per pixel, rounded up to whole groups of 4 bytes: side 16 gives 4
    // bytes, side 48 gives 8.
    const int maskStride = ((side + 31) / 32) * 4;
    QByteArray out;
    appendLittleEndian32(out, 40);
    appendLittleEndian32(out, static_cast<quint32>(side));
    appendLittleEndian32(out, static_cast<quint32>(side * 2));
    appendLittleEndian16(out, 1);
    appendLittleEndian16(out, 32);
    appendLittleEndian32(out, 0);
    // Pixels plus mask, without the 40 bytes of header: for side 16 that is 1024 + 64 = 1088.
    appendLittleEndian32(out, static_cast<quint32>(side * side * 4 + maskStride * side));
    for (int i = 0; i < 4; ++i)
        appendLittleEndian32(out, 0);
    for (int y = side - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < side; ++x)
            appendLittleEndian32(out, row[x]);  // 0xAARRGGBB little-endian is B, G, R, A
    }
    out.append(QByteArray(maskStride * side, '\0'));
    return out;
}

}  // namespace

QImage brandImage(int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintDog(painter, side);
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

QIcon brandIcon()
{
    QIcon icon;
    for (int side : kBrandIconSides)
        icon.addPixmap(QPixmap::fromImage(brandImage(side)));
    return icon;
}

QByteArray trayIconAsset()
{
    // A directory of entries, then the images.
    const QList<int> sides{16, 32, 48};
    QList<QByteArray> images;
    for (int side : sides)
        images.append(dibBytes(brandImage(side)));

    QByteArray out;
    appendLittleEndian16(out, 0);
    appendLittleEndian16(out, 1);
    appendLittleEndian16(out, static_cast<quint16>(sides.size()));
    // Image data starts after the 6-byte header and a 16-byte entry per image, at 54 for three
    // images. The first image takes 40 + 1088 = 1128 bytes, so the second starts at 1182.
    quint32 offset = 6 + 16 * static_cast<quint32>(sides.size());
    for (int i = 0; i < sides.size(); ++i) {
        // A side has a single byte here, so 255 is the largest that is written as itself.
        out.append(static_cast<char>(sides[i]));
        out.append(static_cast<char>(sides[i]));
        out.append('\0');  // no palette
        out.append('\0');
        appendLittleEndian16(out, 1);
        appendLittleEndian16(out, 32);
        appendLittleEndian32(out, static_cast<quint32>(images[i].size()));
        appendLittleEndian32(out, offset);
        offset += static_cast<quint32>(images[i].size());
    }
    // Same order as the entries, since the offsets were summed in that order.
    for (const QByteArray& image : images)
        out.append(image);
    return out;
}

}  // namespace orsel
