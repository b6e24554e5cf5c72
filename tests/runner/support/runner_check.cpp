/*
 * Collects the cases that static TestRegistration objects add before main starts, then runs them
 * one after another. A failing check reaches FailCheck, which throws CheckFailure; the run loop
 * catches it and prints the text, so the next case still runs. DataRow and FailCheck share the
 * current row's name, which is how a failure tells its row.
 */
#include "support/runner_check.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace orsel::runner_test {
namespace {

struct RegisteredTest {
    const char* name;
    TestFunction function;
};

std::vector<RegisteredTest>& Registry()
{
    // Built on first use, because registrations in other source files may run before a variable at
    // namespace scope here would exist.
    static std::vector<RegisteredTest> tests;
    return tests;
}

std::string& CurrentRow()
{
    static std::string row;
    return row;
}

}  // namespace

TestRegistration::TestRegistration(const char* name, TestFunction function)
{
    Registry().push_back({name, function});
}

void FailCheck(const char* file, int line, const std::string& message)
{
    std::string text = std::string(file) + ":" + std::to_string(line) + ": ";
    if (!CurrentRow().empty())
        text += "[" + CurrentRow() + "] ";
    throw CheckFailure(text + message);
}

// Keeps the outer row's name so that nested rows return to it when the inner one ends.
DataRow::DataRow(std::string name) : m_previous(std::exchange(CurrentRow(), std::move(name))) {}

DataRow::~DataRow()
{
    CurrentRow() = std::move(m_previous);
}

// Runs every case, or only those named on the command line.
int RunRegisteredTests(int argc, char** argv)
{
    int passed = 0;
    int failed = 0;
    for (const RegisteredTest& test : Registry()) {
        bool selected = argc <= 1;
        for (int i = 1; i < argc; ++i)
            selected = selected || std::strcmp(argv[i], test.name) == 0;
        if (!selected)
            continue;
        try {
            CurrentRow().clear();
            test.function();
            std::printf("PASS   : %s\n", test.name);
            ++passed;
        } catch (const std::exception& failure) {
            std::printf("FAIL!  : %s\n   %s\n", test.name, failure.what());
            ++failed;
        }
        std::fflush(stdout);
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    // A run that selected no case, for instance because of a misspelt name, returns 1 too.
    return failed == 0 && passed > 0 ? 0 : 1;
}

}  // namespace orsel::runner_test

int main(int argc, char** argv)
{
    return orsel::runner_test::RunRegisteredTests(argc, argv);
}
