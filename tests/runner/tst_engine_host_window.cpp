// The window with the engine inside: start-up order, the first frame, the plugins, messages the
// engine is offered, and how the program ends.
#include "support/program_run.h"
#include "support/runner_check.h"

#include <string>
#include <vector>

using namespace orsel::runner_test;

namespace {

// Expected records in order, two for each plugin: asking for the registrar, then registering with
// it. The pairs also require each plugin to register before the next registrar is asked for.
const std::vector<std::string> kPluginRegistrations{
    "registrar deep_links",         "plugin deep links registered with deep_links",
    "registrar file_selection",     "plugin file selection registered with file_selection",
    "registrar firebase_core",      "plugin firebase core registered with firebase_core",
    "registrar screen_information", "plugin screen information registered with screen_information",
    "registrar sqlite_library",     "plugin sqlite library registered with sqlite_library",
    "registrar system_tray",        "plugin system tray registered with system_tray",
    "registrar url_launching",      "plugin url launching registered with url_launching",
    "registrar window_management",  "plugin window management registered with window_management",
};

}  // namespace

RUNNER_TEST(startsTheEngineAndShowsTheWindowOnlyAfterTheFirstFrame)
{
    const ProgramRun run = RunProgram("first frame", {.scenario = "step record_window\nstep destroy_window\n"});
    RUNNER_CHECK_EQ(run.exitCode, 0u);
    // An empty string is the passing result. The two frame records carry the point of the case:
    // the window is still hidden when the frame is drawn, and visible after the one callback has
    // run.
    RUNNER_CHECK_EQ(run.firstMissingInOrder({"monitor dpi asked", "engine created", "registrar deep_links",
                                             "next frame callback registered", "redraw forced", "frame drawn visible 0",
                                             "frame callbacks 1 visible 1",
                                             "view controller released title [orsel_bim]", "engine shut down"}),
                    std::string());
    RUNNER_CHECK(run.startingWith("view created ").size() == 1);
    // Steps start after the first frame, so this line describes the shown window. Without such a
    // record at() throws, which fails the case.
    RUNNER_CHECK(run.startingWith("window ").at(0).ends_with("visible 1"));
}

RUNNER_TEST(keepsTheWindowHiddenWhileNoFrameComes)
{
    // With frames off the steps start from the forced redraw, so the window can be recorded
    // although no frame was drawn.
    const ProgramRun run =
        RunProgram("no frame", {.scenario = "frames off\nstep record_window\nstep destroy_window\n"});
    RUNNER_CHECK_EQ(run.exitCode, 0u);
    // Covers both "frame drawn" and "frame callbacks"; the record of registering the callback
    // starts with "next" and does not count.
    RUNNER_CHECK(run.startingWith("frame ").empty());
    RUNNER_CHECK(run.startingWith("window ").at(0).ends_with("visible 0"));
}

RUNNER_TEST(registersTheEightPluginsInTheirOrderBeforeTheFirstFrame)
{
    const ProgramRun run = RunProgram("plugins", {.scenario = "step destroy_window\n"});
    RUNNER_CHECK_EQ(run.exitCode, 0u);
    std::vector<std::string> registrations;
    // Keeps only the two kinds of registration record, in the order they were written, so that an
    // extra or repeated one is noticed.
    for (const std::string& record : run.records) {
        if (record.starts_with("registrar ") || record.starts_with("plugin "))
            registrations.push_back(record);
    }
    // Must come before the loop: a difference in size throws here, so the index below stays inside
    // both lists.
    RUNNER_CHECK_EQ(registrations.size(), kPluginRegistrations.size());
    for (size_t i = 0; i < registrations.size(); ++i)
        RUNNER_CHECK_EQ(registrations[i], kPluginRegistrations[i]);
    // Places the whole block of registrations after the view's creation and before the redraw that
    // leads to the first frame.
    RUNNER_CHECK_EQ(run.firstMissingInOrder({run.startingWith("view created ").at(0), kPluginRegistrations.front(),
                                             kPluginRegistrations.back(), "redraw forced", "frame drawn visible 0"}),
                    std::string());
}

RUNNER_TEST(endsWithExitCodeOneAndNoMessageLoopWhenTheEngineOrItsViewCannotBeMade)
{
    // One way for start-up to fail: the scenario line that causes it and the records that must
    // still appear, in order.
    struct Row {
        const char* name;
        const char* refusal;
        std::vector<std::string> records;
    };
    const std::vector<Row> rows{
        {"no engine", "refuse engine", {"monitor dpi asked", "engine refused"}},
        {"no view", "refuse view", {"monitor dpi asked", "engine created", "view refused", "engine shut down"}},
    };
    for (const Row& row : rows) {
        const DataRow current(row.name);
        // The step is reached only if the program wrongly carries on, and then closes its window
        // instead of leaving it running.
        const ProgramRun run = RunProgram(row.name, {.scenario = std::string(row.refusal) + "\nstep destroy_window\n"});
        RUNNER_CHECK_EQ(run.exitCode, 1u);
        RUNNER_CHECK_EQ(run.firstMissingInOrder(row.records), std::string());
        // The witness message is posted as soon as the monitor DPI is asked for, so its absence
        // shows that no message loop ran.
        RUNNER_CHECK(!run.has("message loop turned"));
        RUNNER_CHECK(run.startingWith("registrar ").empty());
        RUNNER_CHECK(run.startingWith("plugin ").empty());
        RUNNER_CHECK(!run.has("redraw forced"));
    }
}

RUNNER_TEST(endsWithExitCodeZeroWhenTheWindowIsDestroyed)
{
    const ProgramRun run = RunProgram("destroyed", {.scenario = "step destroy_window\n"});
    RUNNER_CHECK_EQ(run.exitCode, 0u);
    RUNNER_CHECK_EQ(run.firstMissingInOrder({"message loop turned", "frame callbacks 1 visible 1",
                                             "view controller released title [orsel_bim]", "engine shut down"}),
                    std::string());
    // Nothing may be recorded after the shutdown, which an ordered search alone would not show.
    RUNNER_CHECK_EQ(run.records.back(), std::string("engine shut down"));
}

RUNNER_TEST(offersEveryWindowMessageToTheEngineFirst)
{
    // The first message is claimed with 42, the second only watched, so it goes on to the window's
    // own handling. 0x8001 has the same value as the engine's kDrawFrame, but the step sends it to
    // the program's window, not to the parking window. The content is moved before the resize, so
    // that a window that refitted it would change the recorded rectangle.
    const ProgramRun run = RunProgram("offers", {.scenario = "claim 0x8001 42\n"
                                                             "watch 0x8002\n"
                                                             "claim 0x0005 0\n"
                                                             "step send 0x8001 0 0\n"
                                                             "step send 0x8002 0 0\n"
                                                             "step move_content 5 5 10 10\n"
                                                             "step resize 900 700\n"
                                                             "step record_window\n"
                                                             "step destroy_window\n"});
    RUNNER_CHECK_EQ(run.exitCode, 0u);
    RUNNER_CHECK_EQ(run.firstMissingInOrder({"offered 0x8001 claimed", "sent 0x8001 result 42", "offered 0x8002 passed",
                                             "sent 0x8002 result 0"}),
                    std::string());
    // The engine claimed WM_SIZE, so the window left the content where the engine put it.
    RUNNER_CHECK(run.has("offered 0x0005 claimed"));
    RUNNER_CHECK_EQ(run.startingWith("content ").at(0), std::string("content 5 5 10 10"));
}

RUNNER_TEST(hasTheEngineReloadFontsWhenTheSystemFontsChange)
{
    // The claim is a scenario line with its own line break, or empty, so it can be put directly
    // before the steps.
    struct Row {
        const char* name;
        const char* claim;
        size_t reloads;
    };
    // 0x001D is WM_FONTCHANGE. Unclaimed, it must lead to one reload; claimed, the window's own
    // handling must not run, so there is none.
    const std::vector<Row> rows{
        {"fonts changed", "", 1},
        {"claimed by the engine", "claim 0x001D 0\n", 0},
    };
    for (const Row& row : rows) {
        const DataRow current(row.name);
        const ProgramRun run =
            RunProgram(row.name, {.scenario = std::string(row.claim) + "step send 0x001D 0 0\nstep destroy_window\n"});
        RUNNER_CHECK_EQ(run.exitCode, 0u);
        // Compares the exact count, so a second reload for one message fails as well.
        RUNNER_CHECK_EQ(run.startingWith("fonts reloaded").size(), row.reloads);
    }
}
