#pragma once

class QWidget;

namespace orsel {

// An empty widget of a fixed height: a gap in a column that can be hidden with what it separates.
[[nodiscard]] QWidget* fixedGap(QWidget* parent, int height);

}  // namespace orsel
