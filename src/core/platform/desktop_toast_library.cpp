/*
 * Chooses the toast library at compile time: the Windows one over a module loaded at run time,
 * elsewhere the session bus one.
 */
#include "core/platform/desktop_toast_library.h"

#ifdef Q_OS_WIN
#include "core/log/debug_log.h"
#include "core/platform/win32/toast_library_module.h"
#include "core/platform/windows_toast_library.h"
#else
#include "core/platform/freedesktop_toast_library.h"
#endif

namespace orsel {

std::unique_ptr<ToastLibrary> createDesktopToastLibrary()
{
#ifdef Q_OS_WIN
    std::wstring error;
    std::optional<ToastLibraryEntryPoints> entryPoints = loadToastLibrary(kToastLibraryFileName, error);
    if (!entryPoints)
        debugLine(QStringLiteral("Toasts are off: ") + QString::fromStdWString(error));
    // After a failed load the library gets default entry points, so the caller never receives
    // null.
    return std::make_unique<WindowsToastLibrary>(entryPoints.value_or(ToastLibraryEntryPoints()));
#else
    return std::make_unique<FreedesktopToastLibrary>();
#endif
}

}  // namespace orsel
