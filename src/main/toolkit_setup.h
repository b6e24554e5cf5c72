#pragma once

#include <QString>

class QApplication;

namespace orsel {

// The name of the program's desktop entry (without ".desktop") and of its icon in the icon theme.
inline const QString kDesktopEntryName = QStringLiteral("com.orselbim.orsel_bim");

// What the entry sets on the Qt application before any window exists: the locale the program
// formats numbers and dates in, the toolkit's own texts (file dialog, context menus) in Korean,
// and the brand icon with the desktop entry it belongs to for every window.
void prepareToolkit(QApplication& application);

}  // namespace orsel
