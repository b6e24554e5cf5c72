/*
 * Makes a styled label in one call; a given parent owns it, otherwise the caller does.
 */
#include "core/presentation/widgets/plain_text_label.h"

#include "core/presentation/app_theme.h"

#include <QLabel>

namespace orsel {

QLabel* plainTextLabel(const QString& text, qreal pixelSize, QFont::Weight weight, QRgb color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Stops QLabel from detecting tags in the text and rendering them.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setFont(appFont(pixelSize, weight));
    setTextColor(label, color);
    return label;
}

}  // namespace orsel
