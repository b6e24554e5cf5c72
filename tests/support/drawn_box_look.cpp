#include "drawn_box_look.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

namespace orsel::test {

QString drawnBoxLook(QWidget* control)
{
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    QWidget* window = control->window();
    const QImage shot = window->grab(QRect(control->mapTo(window, QPoint(0, 0)), control->size())).toImage();
    const int middle = shot.width() / 2;
    // Below the text's line, and well inside the rounded corners.
    const QColor ground = shot.pixelColor(middle, shot.height() - 4);
    const QColor edge = shot.pixelColor(middle, 0);
    const QColor corner = shot.pixelColor(1, 1);
    return QStringLiteral("ground %1, edge %2, corner %3, height %4")
        .arg(ground.name(), edge.name(), corner.name())
        .arg(shot.height());
}

QString lineEditLookInPlaceOf(QWidget* control)
{
    // The control steps aside without giving up its room, so that the probe's corners show the
    // ground and nothing else.
    const QSizePolicy policy = control->sizePolicy();
    QSizePolicy keepingItsRoom = policy;
    keepingItsRoom.setRetainSizeWhenHidden(true);
    control->setSizePolicy(keepingItsRoom);
    control->hide();
    QLineEdit probe(control->parentWidget());
    probe.setGeometry(control->geometry());
    probe.show();
    const QString look = drawnBoxLook(&probe);
    control->show();
    control->setSizePolicy(policy);
    return look;
}

bool drawsColourIn(const QImage& image, const QRect& rect, QRgb rgb)
{
    const QColor want = QColor::fromRgba(rgb);
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - want.red()) + qAbs(pixel.green() - want.green()) +
                    qAbs(pixel.blue() - want.blue()) <
                24)
                return true;
        }
    }
    return false;
}

}  // namespace orsel::test
