#include "features/memos/presentation/sheets/sheet_scroll_body.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace orsel {

SheetScrollBody addSheetScrollBody(QWidget* sheet, const QString& scrollName)
{
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(sheet);
    scroll->setObjectName(scrollName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    // The sheet's surface is the ground; the scroll area would paint its own over it.
    content->setAutoFillBackground(false);
    return SheetScrollBody{outer, content};
}

}  // namespace orsel
