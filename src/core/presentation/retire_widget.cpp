/*
 * Detaches widgets before their deferred deletion and drains layouts from the front, since
 * takeAt(0) shifts the remaining items down until it returns null.
 */
#include "core/presentation/retire_widget.h"

#include <QLayout>
#include <QWidget>

namespace orsel {

void retireWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void retireLayoutWidgets(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        retireWidget(item->widget());
        delete item;
    }
}

}  // namespace orsel
