#pragma once

class QLayout;
class QWidget;

namespace orsel {

// Takes widget out of the widget tree at once and deletes it from the event loop: safe from inside
// one of its own handlers (a button that removes its row), and lookups by key no longer find it.
void retireWidget(QWidget* widget);

// Empties layout, retiring every widget it held, for a rebuild that may run inside a handler of one
// of them.
void retireLayoutWidgets(QLayout* layout);

}  // namespace orsel
