/*
 * Judges widgets by the pixels their window draws, not by their properties. A box is reduced to a
 * line of text, and the line edit that serves as the model is read through the same function, so
 * two boxes that look alike at the sampled points give equal texts. Colours and icons are searched
 * for instead, with the differences in red, green and blue added up and held against a limit. The
 * icon search first paints the glyph by itself and then slides that picture over the control's
 * drawing.
 */
#include "drawn_box_look.h"

#include "core/presentation/material_icons.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QWidget>

namespace orsel::test {

QString drawnBoxLook(QWidget* control)
{
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    // The window is grabbed, cropped to the control, because a grab of the control alone would not
    // show what its parents draw behind the rounded corners.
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
    // The policy must change before the control is hidden, or the layout could hand its room to
    // the neighbours.
    QSizePolicy keepingItsRoom = policy;
    keepingItsRoom.setRetainSizeWhenHidden(true);
    control->setSizePolicy(keepingItsRoom);
    control->hide();
    // A child added to a parent already on screen stays hidden until it is shown. As a local it
    // leaves the parent again when the function returns.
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
    // Clipping keeps every read within the image; a rect wholly outside leaves nothing to visit
    // and answers false.
    const QRect inside = rect.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The summed difference must stay below 24: 8 + 8 + 7 matches, 8 + 8 + 8 does not.
            // Alpha plays no part.
            if (qAbs(pixel.red() - want.red()) + qAbs(pixel.green() - want.green()) +
                    qAbs(pixel.blue() - want.blue()) <
                24)
                return true;
        }
    }
    return false;
}

namespace {

// Whether shot holds reference somewhere: its ink where reference has clear ink and none where it
// has none; its softened edges may land either way.
bool holds(const QImage& shot, const QImage& reference, const QColor& want)
{
    const auto near = [&want](const QColor& pixel) {
        return qAbs(pixel.red() - want.red()) + qAbs(pixel.green() - want.green()) + qAbs(pixel.blue() - want.blue()) <
               90;
    };
    // Only pixels that are clearly ink or clearly empty have a vote; alpha from 20 to 200 is left
    // out here and in the comparison below, so the two counts stay comparable.
    int counted = 0;
    for (int y = 0; y < reference.height(); ++y) {
        for (int x = 0; x < reference.width(); ++x) {
            const int alpha = qAlpha(reference.pixel(x, y));
            counted += alpha > 200 || alpha < 20;
        }
    }
    // Only placements that fit whole are tried, so a reference larger than the shot is never
    // found.
    for (int top = 0; top + reference.height() <= shot.height(); ++top) {
        for (int left = 0; left + reference.width() <= shot.width(); ++left) {
            int matching = 0;
            for (int y = 0; y < reference.height(); ++y) {
                for (int x = 0; x < reference.width(); ++x) {
                    const int alpha = qAlpha(reference.pixel(x, y));
                    if (alpha > 200)
                        matching += near(shot.pixelColor(left + x, top + y));
                    else if (alpha < 20)
                        matching += !near(shot.pixelColor(left + x, top + y));
                }
            }
            // At least 97 % of the votes must agree: of 500, 485. A solid block in the wanted
            // colour fails, since the glyph's empty pixels vote against it.
            if (matching * 100 >= counted * 97)
                return true;
        }
    }
    return false;
}

}  // namespace

bool drawsIcon(QWidget* control, char32_t glyph, QRgb rgb, int pixelSize)
{
    QWidget* window = control->window();
    const QImage shot = window->grab(QRect(control->mapTo(window, QPoint(0, 0)), control->size())).toImage();
    const QColor want = QColor::fromRgba(rgb);
    // Painted straight into the widget, or through the icon of a stock button.
    QImage painted(pixelSize, pixelSize, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the search reads alpha, so it must be cleared
    // before the glyph is painted.
    painted.fill(Qt::transparent);
    QPainter painter(&painted);
    paintMaterialIcon(painter, QRectF(painted.rect()), glyph, want, pixelSize);
    painter.end();
    const QImage asIcon =
        materialIcon(glyph, want, pixelSize).pixmap(pixelSize, pixelSize).toImage().convertToFormat(QImage::Format_ARGB32);
    return holds(shot, painted, want) || holds(shot, asIcon, want);
}

}  // namespace orsel::test
