/*
 * Makes an empty spacer whose height a layout can neither stretch nor squeeze.
 */
#include "features/memos/presentation/shared/fixed_gap.h"

#include <QWidget>

namespace orsel {

QWidget* fixedGap(QWidget* parent, int height)
{
    auto* gap = new QWidget(parent);
    gap->setFixedHeight(height);
    return gap;
}

}  // namespace orsel
