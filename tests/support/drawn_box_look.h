#pragma once

#include <QRect>
#include <QRgb>
#include <QString>

class QImage;
class QWidget;

namespace orsel::test {

// How a control's box is drawn where it stands, read from its window's drawing: the ground inside
// its border, the colour of its top edge, what shows at its top-left corner and its height, as
// text that a comparison prints. Nothing has the keyboard focus while it is read, so a focus
// border does not count.
[[nodiscard]] QString drawnBoxLook(QWidget* control);

// The same for a line edit of the theme drawn in the control's place, on the same ground: the
// look every input box of the program shares.
[[nodiscard]] QString lineEditLookInPlaceOf(QWidget* control);

// Whether some pixel inside rect of image is within a small distance of rgb (text is drawn
// with softened edges, so only its core has the exact colour).
[[nodiscard]] bool drawsColourIn(const QImage& image, const QRect& rect, QRgb rgb);

// Whether control, as its window draws it, shows the Material icon glyph in rgb at pixelSize
// somewhere: its ink where the glyph has ink and none where the glyph has none.
[[nodiscard]] bool drawsIcon(QWidget* control, char32_t glyph, QRgb rgb, int pixelSize);

}  // namespace orsel::test
