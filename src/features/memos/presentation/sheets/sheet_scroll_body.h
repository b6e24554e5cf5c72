#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace orsel {

struct SheetScrollBody {
    // The sheet's own layout: what is added to it after the body (a bottom row) stays in view.
    QVBoxLayout* outer = nullptr;
    // The part that scrolls when the window is low; it draws no ground, so the sheet's shows.
    QWidget* content = nullptr;
};

SheetScrollBody addSheetScrollBody(QWidget* sheet, const QString& scrollName);

}  // namespace orsel
