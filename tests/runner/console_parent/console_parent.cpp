// A console window's shell, as far as the program's start needs one: a console program with a
// console of its own that starts the program (a GUI program, so without a console of its own),
// waits for it, and writes down what its console shows. Its exit code is the program's.
//   ORSEL_TEST_COMMAND_LINE   the program's command line
//   ORSEL_TEST_CONSOLE_TEXT   the file that receives the console's text
#include "support/test_record.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Everything the console shows, line ends as spaces.
std::string ConsoleText()
{
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return "(no console)";
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::string text;
    if (GetConsoleScreenBufferInfo(console, &info)) {
        text.resize(static_cast<size_t>(info.dwSize.X) * static_cast<size_t>(info.dwSize.Y));
        DWORD read = 0;
        if (!ReadConsoleOutputCharacterA(console, text.data(), static_cast<DWORD>(text.size()), COORD{0, 0}, &read))
            read = 0;
        text.resize(read);
    }
    CloseHandle(console);
    return text;
}

}  // namespace

int main()
{
    using orsel::runner_test::EnvironmentText;
    std::wstring commandLine = EnvironmentText(L"ORSEL_TEST_COMMAND_LINE");
    const std::wstring textPath = EnvironmentText(L"ORSEL_TEST_CONSOLE_TEXT");
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // A GUI program begins without a console even when its parent has one (wine would hand it this
    // one at once): only the program's own AttachConsole can reach this console.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr, nullptr,
                        &startup, &process))
        return 98;
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 97;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    std::ofstream(std::filesystem::path(textPath), std::ios::binary | std::ios::trunc) << ConsoleText();
    return static_cast<int>(exitCode);
}
