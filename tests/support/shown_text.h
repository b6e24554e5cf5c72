#pragma once

#include <QString>

class QLabel;

namespace orsel::test {

// The text Qt shows for text in a label or a tooltip of the given format: automatic format reads
// text that looks like markup as rich text.
[[nodiscard]] QString shownText(const QString& text, Qt::TextFormat format = Qt::AutoText);
[[nodiscard]] QString shownText(const QLabel* label);

}  // namespace orsel::test
