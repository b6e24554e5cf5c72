#pragma once

#include <QSize>

class QWidget;

namespace orsel {
class RootStack;
}

namespace orsel::test {

// Puts stack into window as its whole content, makes page its first route and shows the window
// at the inbox's usual size.
void showAsFirstRoute(QWidget& window, RootStack* stack, QWidget* page, QSize size = QSize(420, 720));

}  // namespace orsel::test
