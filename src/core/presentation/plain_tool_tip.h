#pragma once

#include <QString>

class QWidget;

namespace orsel {

// A tooltip that shows text from outside (a name, a space) exactly as typed. Qt reads a tooltip
// that looks like markup as rich text, so "<b>x</b>" would show a bold x; this one never does.
void setPlainToolTip(QWidget* widget, const QString& text);

// The tooltip text that shows text literally.
[[nodiscard]] QString plainToolTipText(const QString& text);

}  // namespace orsel
