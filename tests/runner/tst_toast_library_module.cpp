// The loader of the outside toast library looks only in the program's own folder and the system
// folder: a file of the library's name in the working folder, where anyone may put one, is refused.
#include "support/runner_check.h"
#include "toast_library_module.h"

#include <windows.h>

#include <filesystem>

using namespace orsel;
using namespace orsel::runner_test;

namespace {

std::filesystem::path ProgramFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length)).parent_path();
}

// Built into a folder of its own, away from the test program (tests/runner/CMakeLists.txt).
std::filesystem::path WorkingFolder()
{
    return ProgramFolder() / L"toast_working_folder";
}

// The working folder is changed only for the call.
class WorkingFolderScope {
public:
    explicit WorkingFolderScope(const std::filesystem::path& folder)
    {
        wchar_t previous[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, previous);
        m_previous = previous;
        RUNNER_CHECK(SetCurrentDirectoryW(folder.c_str()));
    }
    ~WorkingFolderScope() { SetCurrentDirectoryW(m_previous.c_str()); }
    WorkingFolderScope(const WorkingFolderScope&) = delete;
    WorkingFolderScope& operator=(const WorkingFolderScope&) = delete;

private:
    std::wstring m_previous;
};

}  // namespace

RUNNER_TEST(aLibraryInTheWorkingFolderIsRefused)
{
    RUNNER_CHECK(std::filesystem::exists(WorkingFolder() / kToastLibraryFileName));
    RUNNER_CHECK(!std::filesystem::exists(ProgramFolder() / kToastLibraryFileName));
    const WorkingFolderScope scope(WorkingFolder());
    std::wstring error;
    const std::optional<ToastLibraryEntryPoints> loaded = loadToastLibrary(kToastLibraryFileName, error);
    RUNNER_CHECK(!loaded);
    RUNNER_CHECK(error.starts_with(L"the toast library could not be loaded"));
    RUNNER_CHECK(!GetModuleHandleW(kToastLibraryFileName));
}

RUNNER_TEST(aLibraryBesideTheProgramIsLoadedWithItsFunctions)
{
    // The same library under another name beside the program, so the refused name stays absent there.
    const std::wstring name = L"orsel_toast_beside_program.dll";
    RUNNER_CHECK(CopyFileW((WorkingFolder() / kToastLibraryFileName).c_str(), (ProgramFolder() / name).c_str(), FALSE));
    const WorkingFolderScope scope(WorkingFolder());
    std::wstring error;
    const std::optional<ToastLibraryEntryPoints> loaded = loadToastLibrary(name.c_str(), error);
    RUNNER_CHECK(loaded);
    RUNNER_CHECK(loaded->complete());
    void* library = loaded->create();
    RUNNER_CHECK(library);
    RUNNER_CHECK_EQ(loaded->cancelAll(library), 1);
}
