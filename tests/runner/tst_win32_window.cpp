// The top-level window of the program: its size for the monitor's DPI, the title bar's app mode,
// the content over the client area and the default handling of the window's last messages.
#include "support/program_run.h"
#include "support/runner_check.h"
#include "support/theme_setting.h"

#include <optional>
#include <string>
#include <vector>

using namespace orsel::runner_test;

namespace {

constexpr const char* kDarkTitleBar = "window attribute 20 size 4 value 1";
constexpr const char* kLightTitleBar = "window attribute 20 size 4 value 0";

// "client 0 0 W H" as "content 0 0 W H": what content over the whole client area reads.
std::string ContentOverClient(const std::string& client)
{
    return "content" + client.substr(std::string("client").size());
}

}  // namespace

RUNNER_TEST(createsTheWindowScaledForTheMonitorDpi)
{
    struct Row {
        const char* name;
        int dpi;
        const char* window;
    };
    const std::vector<Row> rows{
        {"100 %", 96, "window 10 10 1280 720 visible 1"},
        {"125 %, truncated", 120, "window 12 12 1600 900 visible 1"},
        {"150 %", 144, "window 15 15 1920 1080 visible 1"},
    };
    for (const Row& row : rows) {
        const DataRow current(row.name);
        const ProgramRun run =
            RunProgram("dpi " + std::to_string(row.dpi), {.scenario = "monitor_dpi " + std::to_string(row.dpi) +
                                                                      "\nstep record_window\nstep destroy_window\n"});
        RUNNER_CHECK_EQ(run.exitCode, 0u);
        RUNNER_CHECK(run.has("monitor dpi asked"));
        // The manifest's awareness, applied by the system when it loaded the program.
        RUNNER_CHECK(run.has("dpi awareness 2"));
        RUNNER_CHECK(run.has("class icon 1"));
        const auto windows = run.startingWith("window ");
        const auto clients = run.startingWith("client ");
        RUNNER_CHECK_EQ(windows.size(), 1u);
        RUNNER_CHECK_EQ(windows[0], std::string(row.window));
        // The view is made at the client size and then fills the client area.
        const std::string clientSize = clients.at(0).substr(std::string("client 0 0 ").size());
        RUNNER_CHECK(run.has("view created " + clientSize));
        RUNNER_CHECK_EQ(run.startingWith("content ").at(0), ContentOverClient(clients[0]));
    }
}

RUNNER_TEST(followsTheAppModeInTheTitleBarAndAgainOnColourisationChanges)
{
    struct Row {
        const char* name;
        std::optional<DWORD> atStart;
        const char* switchedTo;
        std::vector<std::string> attributes;
    };
    const std::vector<Row> rows{
        {"dark, then light", 0, "1", {kDarkTitleBar, kLightTitleBar}},
        {"light, then dark", 1, "0", {kLightTitleBar, kDarkTitleBar}},
        {"no setting, then dark", std::nullopt, "0", {kDarkTitleBar}},
        {"dark, then no setting", 0, "none", {kDarkTitleBar}},
    };
    for (const Row& row : rows) {
        const DataRow current(row.name);
        SetAppsUseLightTheme(row.atStart);
        const ProgramRun run =
            RunProgram(std::string("theme ") + row.name, {.scenario = std::string("step set_theme ") + row.switchedTo +
                                                                      "\nstep send 0x0320 0 0\nstep destroy_window\n"});
        RUNNER_CHECK_EQ(run.exitCode, 0u);
        const auto attributes = run.startingWith("window attribute");
        RUNNER_CHECK_EQ(attributes.size(), row.attributes.size());
        for (size_t i = 0; i < attributes.size(); ++i)
            RUNNER_CHECK_EQ(attributes[i], row.attributes[i]);
    }
    SetAppsUseLightTheme(std::nullopt);
}

RUNNER_TEST(movesTheContentOverTheClientAreaWhenResizedOrMovedToAnotherDpi)
{
    struct Row {
        const char* name;
        const char* step;
        const char* window;
    };
    // The content is moved aside first, so that only the window's own handling brings it back.
    const std::vector<Row> rows{
        {"resized", "step resize 900 700\n", "window 10 10 900 700 visible 1"},
        {"the rectangle the system suggests", "step dpi_changed 144 30 40 1920 1080\n",
         "window 30 40 1920 1080 visible 1"},
    };
    for (const Row& row : rows) {
        const DataRow current(row.name);
        const ProgramRun run =
            RunProgram(row.name, {.scenario = std::string("step move_content 5 5 10 10\n") + row.step +
                                              "step record_window\nstep destroy_window\n"});
        RUNNER_CHECK_EQ(run.exitCode, 0u);
        RUNNER_CHECK_EQ(run.startingWith("window ").at(0), std::string(row.window));
        RUNNER_CHECK_EQ(run.startingWith("content ").at(0), ContentOverClient(run.startingWith("client ").at(0)));
    }
}

RUNNER_TEST(givesTheContentTheFocusWhenTheWindowIsActivated)
{
    // The top-level window itself takes the focus first, so that only activation gives it back.
    const ProgramRun run = RunProgram("activate", {.scenario = "step focus_window\n"
                                                               "step send 0x0006 1 0\n"
                                                               "step destroy_window\n"});
    RUNNER_CHECK_EQ(run.exitCode, 0u);
    const long activated = run.indexOf("sent 0x0006 result 0");
    RUNNER_CHECK(run.indexOf("focus window") >= 0 && run.indexOf("focus window") < activated);
    RUNNER_CHECK_EQ(run.records.at(activated + 1), std::string("focus content"));
}

RUNNER_TEST(answersMessagesOfItsTeardownWithTheDefaultHandling)
{
    // The engine is shut down inside WM_DESTROY, when the window object no longer holds the
    // window: its title is read through the default handling of the window it is given.
    const ProgramRun run = RunProgram("teardown", {.scenario = "step destroy_window\n"});
    RUNNER_CHECK_EQ(run.exitCode, 0u);
    RUNNER_CHECK(run.has("view controller released title [orsel_bim]"));
}
