/*
 * Loads the toast library and fills a table with the addresses of its functions. The result is all
 * or nothing: a table is returned only when each of the five functions was found.
 */
#include "toast_library_module.h"

#include <windows.h>

namespace orsel {

namespace {

// Leaves `error` untouched on success. The name is widened character by character, which is enough
// for plain ASCII names.
template <typename Function> bool resolve(HMODULE module, const char* name, Function& function, std::wstring& error)
{
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (function)
        return true;
    error = L"the toast library has no function ";
    for (const char* c = name; *c; ++c)
        error.push_back(static_cast<wchar_t>(*c));
    return false;
}

}  // namespace

std::optional<ToastLibraryEntryPoints> loadToastLibrary(const wchar_t* fileName, std::wstring& error)
{
    HMODULE module =
        LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) {
        error = L"the toast library could not be loaded (error " + std::to_wstring(GetLastError()) + L")";
        return std::nullopt;
    }
    ToastLibraryEntryPoints entryPoints;
    // && stops at the first failure, so `error` names the first missing function.
    const bool found = resolve(module, kToastCreateExport, entryPoints.create, error) &&
                       resolve(module, kToastInitializeExport, entryPoints.initialize, error) &&
                       resolve(module, kToastLaunchArgumentExport, entryPoints.launchArgument, error) &&
                       resolve(module, kToastShowXmlExport, entryPoints.showXml, error) &&
                       resolve(module, kToastCancelAllExport, entryPoints.cancelAll, error);
    if (!found) {
        FreeLibrary(module);
        return std::nullopt;
    }
    // The module handle is dropped without FreeLibrary, because unloading would leave these
    // function pointers dangling.
    return entryPoints;
}

}  // namespace orsel
