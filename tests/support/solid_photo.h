#pragma once

#include <QColor>
#include <QSize>
#include <QString>

class QTemporaryDir;

namespace orsel::test {

// A photo file of one colour, so that a test can tell from a grab whether it is on screen.
[[nodiscard]] QString writeSolidPhoto(const QTemporaryDir& folder, const QString& name, QRgb tone,
                                      QSize size = QSize(160, 120));
// A drawn pixel of the photo's colour, give or take the rounding of scaling.
[[nodiscard]] bool drawsTone(const QColor& drawn, QRgb tone);

}  // namespace orsel::test
