#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace orsel::runner_test {

// One start of the program under test beside this test program, with the test engine playing
// scenario, and what the stand-ins recorded until it ended.
struct ProgramRun {
    DWORD exitCode = 0;
    std::vector<std::string> records;
    // Started from a console: the text of that console after the run.
    std::string consoleText;

    [[nodiscard]] bool has(const std::string& line) const;
    // Position of the first record that is line, or -1.
    [[nodiscard]] long indexOf(const std::string& line) const;
    // The records that start with prefix, in order.
    [[nodiscard]] std::vector<std::string> startingWith(const std::string& prefix) const;
    // Empty when every line is recorded after the one before it; otherwise the first that is not,
    // with the whole record.
    [[nodiscard]] std::string firstMissingInOrder(const std::vector<std::string>& lines) const;
    [[nodiscard]] std::string text() const;
};

struct ProgramStart {
    // Who starts the program: this test program with a console of its own (a new one for the run,
    // whose text is read back afterwards), the desktop (no console), or a debugger without a
    // console.
    enum class Parent { console, desktop, debugger };

    std::string scenario;
    // What follows the program's path on its command line.
    std::wstring arguments;
    Parent parent = Parent::console;
};

// Starts the program, waits until it has ended and answers its run. runName names the folder of
// the run's scenario and record; a program that never ends fails the case.
[[nodiscard]] ProgramRun RunProgram(const std::string& runName, const ProgramStart& start);

}  // namespace orsel::runner_test
