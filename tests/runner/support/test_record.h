#pragma once

#include <string>

namespace orsel::runner_test {

// Appends one line to the record file that the environment variable ORSEL_TEST_RECORD names; the
// test stand-ins of one program run all write to it, in the order things happened.
void AppendTestRecord(const std::string& line);

// What the test engine writes to the console of the program when it has one.
inline constexpr const char* kEngineConsoleOutput = "orsel test engine: started";

// Text of the environment variable, empty when it is not set.
[[nodiscard]] std::wstring EnvironmentText(const wchar_t* name);

[[nodiscard]] std::string Utf8(const std::wstring& text);

}  // namespace orsel::runner_test
