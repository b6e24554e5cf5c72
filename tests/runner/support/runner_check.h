#pragma once

// A small test harness for the Windows programs, which have no Qt Test: cases register
// themselves, checks report the first failing expression with its values and end the case, and
// the run ends with the "N passed, N failed" line and a non-zero exit code on any failure.
#include <sstream>
#include <stdexcept>
#include <string>

namespace orsel::runner_test {

struct CheckFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using TestFunction = void (*)();

struct TestRegistration {
    TestRegistration(const char* name, TestFunction function);
};

[[noreturn]] void FailCheck(const char* file, int line, const std::string& message);

// The row of a data table that the current case is on, named in a failure.
class DataRow {
public:
    explicit DataRow(std::string name);
    ~DataRow();
    DataRow(const DataRow&) = delete;
    DataRow& operator=(const DataRow&) = delete;

private:
    std::string m_previous;
};

template <typename A, typename B>
void CheckEqual(const A& actual, const B& expected, const char* actualText, const char* file, int line)
{
    if (actual == expected)
        return;
    std::ostringstream message;
    message << actualText << "\n      actual: " << actual << "\n    expected: " << expected;
    FailCheck(file, line, message.str());
}

int RunRegisteredTests(int argc, char** argv);

}  // namespace orsel::runner_test

#define RUNNER_TEST(name)                                                                                              \
    static void name();                                                                                                \
    static const ::orsel::runner_test::TestRegistration name##Registration(#name, name);                               \
    static void name()

#define RUNNER_CHECK(condition)                                                                                        \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::orsel::runner_test::FailCheck(__FILE__, __LINE__, #condition);                                           \
    } while (false)

#define RUNNER_CHECK_EQ(actual, expected)                                                                              \
    ::orsel::runner_test::CheckEqual((actual), (expected), #actual, __FILE__, __LINE__)
