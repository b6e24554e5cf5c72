/*
 * Writes an image filled with one colour as a PNG, and compares drawn colours with that tone
 * channel by channel.
 */
#include "solid_photo.h"

#include <QImage>
#include <QTemporaryDir>

namespace orsel::test {

QString writeSolidPhoto(const QTemporaryDir& folder, const QString& name, QRgb tone, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(tone);
    const QString path = folder.filePath(name);
    // An empty path tells the caller that saving failed.
    return image.save(path, "PNG") ? path : QString();
}

bool drawsTone(const QColor& drawn, QRgb tone)
{
    const QColor wanted = QColor::fromRgb(tone);
    // An invalid colour reads as black, so without the first test it would match a black tone.
    return drawn.isValid() && qAbs(drawn.red() - wanted.red()) <= 3 && qAbs(drawn.green() - wanted.green()) <= 3 &&
           qAbs(drawn.blue() - wanted.blue()) <= 3;
}

}  // namespace orsel::test
