/*
 * Lays the stack edge to edge in the window, which becomes its parent, and sets the first route
 * before the window is shown.
 */
#include "features/memos/presentation/page_window.h"

#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"

#include <QVBoxLayout>

namespace orsel::test {

void showAsFirstRoute(QWidget& window, RootStack* stack, QWidget* page, QSize size)
{
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack);
    stack->navigator()->setFirstRoute(page);
    window.resize(size);
    window.show();
}

}  // namespace orsel::test
