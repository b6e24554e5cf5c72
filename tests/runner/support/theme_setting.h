#pragma once

#include <windows.h>

#include <optional>

namespace orsel::runner_test {

// Sets the current user's "AppsUseLightTheme" app-mode setting in the registry, or removes it.
void SetAppsUseLightTheme(std::optional<DWORD> value);

}  // namespace orsel::runner_test
