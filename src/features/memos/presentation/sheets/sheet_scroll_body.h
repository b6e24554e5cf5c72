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

// The body asks for its content's whole height, so that a sheet as high as its content scrolls
// only in a window lower than that.
SheetScrollBody addSheetScrollBody(QWidget* sheet, const QString& scrollName);

}  // namespace orsel
