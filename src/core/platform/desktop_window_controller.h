#pragma once

#include "core/async/change_notifier.h"

namespace orsel {

// The observable desktop window as the screens see it; WindowsShell is the one implementation.
class DesktopWindowController : public ChangeNotifier {
    Q_OBJECT

public:
    using ChangeNotifier::ChangeNotifier;
};

}  // namespace orsel
