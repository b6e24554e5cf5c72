#pragma once

#include "core/platform/toast_library.h"

#include <memory>

namespace orsel {

// The toast library of the desktop this program runs on: the Windows toast library loaded by
// name, or elsewhere the notification service of the session bus. A library that cannot be
// loaded gives one whose initialisation reports failure.
[[nodiscard]] std::unique_ptr<ToastLibrary> createDesktopToastLibrary();

}  // namespace orsel
