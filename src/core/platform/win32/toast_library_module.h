#pragma once

#include "../toast_library_entry_points.h"

#include <optional>
#include <string>

namespace orsel {

// The file name of the Windows toast library, loaded at run time from the program's folder or
// the system folder (never the working folder, where anyone could put a file of that name).
inline constexpr const wchar_t* kToastLibraryFileName = L"orsel_toast.dll";

// Loads the toast library and finds its functions. The library stays loaded for the life of the
// process. None, with the reason in `error`, when the file or one of its functions is missing.
[[nodiscard]] std::optional<ToastLibraryEntryPoints> loadToastLibrary(const wchar_t* fileName, std::wstring& error);

}  // namespace orsel
