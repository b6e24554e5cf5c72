/*
 * Starts the program under test for one scenario and gathers what it left behind. RunProgram
 * writes the scenario, clears old results and passes the paths in environment variables that the
 * child inherits. It then starts the program directly, as its debugger, or through a console
 * helper, and reads the record and console text into a ProgramRun, whose methods search the lines
 * by exact text, prefix or order. Those variables belong to the whole process, so runs must follow
 * one another and not overlap.
 */
#include "support/program_run.h"

#include "support/runner_check.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace orsel::runner_test {
namespace {

// Only a program that hangs reaches this.
constexpr DWORD kProgramDeadlineMs = 120000;

std::filesystem::path OwnPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A path that does not fit is cut off and the buffer size returned, so only a smaller
        // length means the whole path. Otherwise the buffer doubles, from 260 characters to 520
        // and so on.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // A failed open shows here too, since writing to an unopened stream leaves it in a failed
    // state.
    if (!file)
        FailCheck(__FILE__, __LINE__, "cannot write " + path.string());
}

// Debugs the process until it has ended, or until the deadline; answers whether it ended.
bool DebugUntilEnded(DWORD processId)
{
    // Windows delivers debug events only to the thread that started the process, so this must run
    // on the thread that called CreateProcessW.
    const ULONGLONG deadline = GetTickCount64() + kProgramDeadlineMs;
    for (;;) {
        DEBUG_EVENT event{};
        // The one-second limit lets the loop look at the deadline even when no event arrives.
        if (!WaitForDebugEvent(&event, 1000)) {
            if (GetTickCount64() > deadline)
                return false;
            continue;
        }
        // The debugger receives an open file handle with this event and with each DLL load, and
        // has to close it.
        if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT)
            CloseHandle(event.u.CreateProcessInfo.hFile);
        if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT)
            CloseHandle(event.u.LoadDll.hFile);
        // Windows raises a breakpoint as a debugged process starts, and it must count as handled
        // for the program to go on. Other exceptions, such as an access violation, go to the
        // program's own handlers as they would without a debugger.
        const DWORD status = event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT &&
                                     event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT
                                 ? DBG_EXCEPTION_NOT_HANDLED
                                 : DBG_CONTINUE;
        // The exit event is continued too before returning, because the process cannot finish
        // ending until then.
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
        if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT && event.dwProcessId == processId)
            return true;
    }
}

std::string ReadText(const std::filesystem::path& path)
{
    // A missing file reads as an empty string, as when a run has no console text.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> ReadLines(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path, std::ios::binary);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

bool ProgramRun::has(const std::string& line) const
{
    return indexOf(line) >= 0;
}

long ProgramRun::indexOf(const std::string& line) const
{
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i] == line)
            return static_cast<long>(i);
    }
    return -1;
}

std::vector<std::string> ProgramRun::startingWith(const std::string& prefix) const
{
    std::vector<std::string> found;
    for (const std::string& record : records) {
        if (record.starts_with(prefix))
            found.push_back(record);
    }
    return found;
}

std::string ProgramRun::firstMissingInOrder(const std::vector<std::string>& lines) const
{
    // The position only moves forward. With records a, b, c, the lines a, c are found, but c, a
    // reports a, because its search starts after c. A line listed twice needs two records.
    size_t next = 0;
    for (const std::string& line : lines) {
        while (next < records.size() && records[next] != line)
            ++next;
        if (next == records.size())
            return line + "\n    in" + text();
        ++next;
    }
    return {};
}

std::string ProgramRun::text() const
{
    std::string joined;
    for (const std::string& record : records)
        joined += "\n        " + record;
    return joined;
}

ProgramRun RunProgram(const std::string& runName, const ProgramStart& start)
{
    const std::filesystem::path self = OwnPath();
    const std::filesystem::path program = self.parent_path() / L"orsel_bim.exe";
    // The test program's own name is part of the path, so two test programs can use the same run
    // name without sharing files.
    const std::filesystem::path folder = self.parent_path() / L"runs" / self.stem() / runName;
    std::filesystem::create_directories(folder);
    const std::filesystem::path scenario = folder / L"scenario.txt";
    const std::filesystem::path record = folder / L"record.txt";
    WriteText(scenario, start.scenario);
    // Otherwise an earlier run's record could pass for this one's if the program recorded nothing.
    std::filesystem::remove(record);
    SetEnvironmentVariableW(L"ORSEL_TEST_SCENARIO", scenario.c_str());
    SetEnvironmentVariableW(L"ORSEL_TEST_RECORD", record.c_str());

    std::wstring commandLine = L"\"" + program.wstring() + L"\"";
    if (!start.arguments.empty())
        commandLine += L" " + start.arguments;
    // This test program has no console: from the desktop and under the debugger it starts the
    // program itself; from a console, the console parent beside it does, in a console of its own.
    const std::filesystem::path consoleText = folder / L"console.txt";
    std::filesystem::remove(consoleText);
    std::filesystem::path starter = program;
    DWORD flags = DETACHED_PROCESS;
    if (start.parent == ProgramStart::Parent::console) {
        starter = self.parent_path() / L"console_parent.exe";
        // The program's command line is handed over before commandLine is replaced with the
        // helper's own.
        SetEnvironmentVariableW(L"ORSEL_TEST_COMMAND_LINE", commandLine.c_str());
        SetEnvironmentVariableW(L"ORSEL_TEST_CONSOLE_TEXT", consoleText.c_str());
        commandLine = L"\"" + starter.wstring() + L"\"";
        flags = CREATE_NEW_CONSOLE;
    }
    if (start.parent == ProgramStart::Parent::debugger)
        flags |= DEBUG_ONLY_THIS_PROCESS;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, so it gets a modifiable buffer.
    if (!CreateProcessW(starter.c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        self.parent_path().c_str(), &startup, &process))
        FailCheck(__FILE__, __LINE__, "cannot start " + starter.string());
    CloseHandle(process.hThread);
    const bool ended = start.parent == ProgramStart::Parent::debugger
                           ? DebugUntilEnded(process.dwProcessId)
                           : WaitForSingleObject(process.hProcess, kProgramDeadlineMs) == WAIT_OBJECT_0;
    // After debugging, the exit event comes before the process has fully ended, and its exit code
    // would still read as running. In the other cases this returns at once.
    if (ended)
        WaitForSingleObject(process.hProcess, kProgramDeadlineMs);
    ProgramRun run;
    if (!ended)
        TerminateProcess(process.hProcess, 99);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hProcess);
    // The record is read before the checks below, so that their messages can show how far the
    // program got.
    run.records = ReadLines(record);
    run.consoleText = ReadText(consoleText);
    if (!ended)
        FailCheck(__FILE__, __LINE__, "the program did not end; it recorded:" + run.text());
    if (!run.startingWith("scenario error").empty())
        FailCheck(__FILE__, __LINE__, "the test engine could not read the scenario:" + run.text());
    return run;
}

}  // namespace orsel::runner_test
