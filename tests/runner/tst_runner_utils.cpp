// The three utilities of the program's entry: text conversion on its own, the argument list
// through the program's command line.
#include "runner_utils.h"

#include "support/program_run.h"
#include "support/runner_check.h"
#include "support/test_record.h"

#include <string>
#include <vector>

using namespace orsel;
using namespace orsel::runner_test;

namespace {

// The arguments the test engine was started with, in order.
std::vector<std::string> RecordedArguments(const ProgramRun& run)
{
    std::vector<std::string> arguments;
    // A record holds its text between the first '[' and its last character. For "argument [b c]"
    // the size is 14 and the bracket stands at 9, so 14 - 9 - 2 = 3 characters remain. Searching
    // for the first bracket keeps any brackets inside the argument itself.
    for (const std::string& record : run.startingWith("argument ")) {
        const size_t open = record.find('[');
        arguments.push_back(record.substr(open + 1, record.size() - open - 2));
    }
    return arguments;
}

// Brackets keep the boundaries and the empty entries visible: {"a", "", "c"} reads "[a][][c]",
// while an empty list reads as an empty string. Joined without them, {"a", "b c"} and {"ab", " c"}
// would compare equal.
std::string Joined(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const std::string& text : texts)
        joined += "[" + text + "]";
    return joined;
}

}  // namespace

RUNNER_TEST(convertsUtf16ToUtf8)
{
    struct Row {
        const char* name;
        std::wstring utf16;
        std::string utf8;
    };
    // An unpaired surrogate empties the whole result, even with valid text around it. That row's
    // literal is split because 'b' is a hex digit and would otherwise be read as part of the
    // escape before it.
    const std::vector<Row> rows{
        {"empty", L"", ""},
        {"ascii", L"orsel_bim", "orsel_bim"},
        {"korean", L"\uC624\uB974\uC140\uBE54", "\xEC\x98\xA4\xEB\xA5\xB4\xEC\x85\x80\xEB\xB9\x94"},
        {"emoji pair", L"\xD83D\xDC36", "\xF0\x9F\x90\xB6"},
        {"unpaired high surrogate",
         L"a\xD83D"
         L"b",
         ""},
        {"unpaired low surrogate", L"\xDC36", ""},
    };
    for (const Row& row : rows) {
        const DataRow current(row.name);
        RUNNER_CHECK_EQ(Utf16ToUtf8(row.utf16.c_str()), row.utf8);
    }
    // The null pointer stands outside the table because c_str() of a std::wstring is never null.
    RUNNER_CHECK_EQ(Utf16ToUtf8(nullptr), std::string());
}

RUNNER_TEST(capsTheConversionAt32767UnitsOutsideSurrogatePairs)
{
    const std::wstring dog = L"\xD83D\xDC36";
    const std::string dogUtf8 = "\xF0\x9F\x90\xB6";
    struct Row {
        const char* name;
        std::wstring utf16;
        std::string utf8;
    };
    // The cap counts UTF-16 units, not bytes. After 32766 letters the pair would take units 32767
    // and 32768, so it is dropped and 32766 bytes remain. After 32765 letters it ends exactly at
    // unit 32767 and stays, which gives 32765 + 4 = 32769 bytes; only the last letter goes.
    const std::vector<Row> rows{
        {"exactly the cap", std::wstring(32767, L'a'), std::string(32767, 'a')},
        {"past the cap", std::wstring(40000, L'a'), std::string(32767, 'a')},
        // The cap would cut the pair in two: the pair goes whole, not the whole text.
        {"pair across the cap", std::wstring(32766, L'a') + dog + L"a", std::string(32766, 'a')},
        {"pair ending at the cap", std::wstring(32765, L'a') + dog + L"a", std::string(32765, 'a') + dogUtf8},
    };
    for (const Row& row : rows) {
        const DataRow current(row.name);
        const std::string converted = Utf16ToUtf8(row.utf16.c_str());
        RUNNER_CHECK_EQ(converted.size(), row.utf8.size());
        RUNNER_CHECK(converted == row.utf8);
    }
}

RUNNER_TEST(handsTheArgumentsAfterTheProgramPathToTheEngineAsUtf8)
{
    struct Row {
        const char* name;
        std::wstring commandLine;
        std::vector<std::string> arguments;
    };
    // An argument that cannot be converted arrives as an empty string and keeps its place, so "c"
    // is still the third. The escape in that row ends before 'x', which is no hex digit.
    const std::vector<Row> rows{
        {"none", L"", {}},
        {"plain and quoted", L"a \"b c\"", {"a", "b c"}},
        {"korean", L"\uBA54\uBAA8", {"\xEB\xA9\x94\xEB\xAA\xA8"}},
        {"unpaired surrogate in the middle", L"a \xD800x c", {"a", "", "c"}},
    };
    for (const Row& row : rows) {
        const DataRow current(row.name);
        const ProgramRun run = RunProgram(std::string("arguments ") + row.name,
                                          {.scenario = "step destroy_window\n", .arguments = row.commandLine});
        // A run that failed before recording any argument would look just like the row without
        // arguments, so the exit code is checked as well.
        RUNNER_CHECK_EQ(run.exitCode, 0u);
        RUNNER_CHECK_EQ(Joined(RecordedArguments(run)), Joined(row.arguments));
    }
}

RUNNER_TEST(describesTheProjectInTheDataFolderBesideTheProgram)
{
    const ProgramRun run = RunProgram("project", {.scenario = "step destroy_window\n"});
    RUNNER_CHECK(run.has("asset folder data\\assets"));
    RUNNER_CHECK(run.has("icu data file data\\icudtl.dat"));
    RUNNER_CHECK(run.has("application library data\\app.so"));
    RUNNER_CHECK(run.has("entry point []"));
}

RUNNER_TEST(opensAConsoleOnlyUnderADebuggerWithoutOne)
{
    struct Row {
        const char* name;
        ProgramStart::Parent parent;
        bool ownConsole;
        // What the engine found when it wrote its first output.
        const char* console;
        bool outputInParentConsole;
    };
    // The first and last rows both report a written console; the two flags tell them apart. Under
    // a debugger the streams are moved and the parent's console stays without the text, while from
    // a console it is the other way round.
    const std::vector<Row> rows{
        {"from a console", ProgramStart::Parent::console, false, "console written", true},
        {"from the desktop", ProgramStart::Parent::desktop, false, "console none", false},
        {"under a debugger", ProgramStart::Parent::debugger, true, "console written", false},
    };
    // The flags are compared for equality, so a row with false also fails when the record or the
    // text does turn up.
    for (const Row& row : rows) {
        const DataRow current(row.name);
        const ProgramRun run =
            RunProgram(std::string("console ") + row.name, {.scenario = "step destroy_window\n", .parent = row.parent});
        RUNNER_CHECK_EQ(run.exitCode, 0u);
        // Only a console of its own has the engine's output streams moved to it.
        RUNNER_CHECK_EQ(run.has("output streams resynchronised"), row.ownConsole);
        RUNNER_CHECK(run.has(row.console));
        // Started from a console, the engine's output shows in that console.
        RUNNER_CHECK_EQ(run.consoleText.find(kEngineConsoleOutput) != std::string::npos, row.outputInParentConsole);
    }
}
