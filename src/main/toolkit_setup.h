#pragma once

class QApplication;

namespace orsel {

// What the entry sets on the Qt application before any window exists: the locale the program
// formats numbers and dates in, and the toolkit's own texts (file dialog, context menus) in Korean.
void prepareToolkit(QApplication& application);

}  // namespace orsel
