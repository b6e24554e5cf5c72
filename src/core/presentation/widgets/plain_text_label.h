#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace orsel {

// A wrapping label that shows its text as plain text, as every label with outside text must.
[[nodiscard]] QLabel* plainTextLabel(const QString& text, qreal pixelSize, QFont::Weight weight, QRgb color,
                                     QWidget* parent);

}  // namespace orsel
