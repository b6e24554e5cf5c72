#pragma once

class QWidget;

namespace orsel {

// Takes widget out of the widget tree at once and deletes it from the event loop: safe from inside
// one of its own handlers (a button that removes its row), and lookups by key no longer find it.
void retireWidget(QWidget* widget);

}  // namespace orsel
