#include "core/presentation/retire_widget.h"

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

}  // namespace orsel
