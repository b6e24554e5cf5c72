#pragma once

#include <windows.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace orsel::runner_test {

// What the test engine is told to do, read from the file that ORSEL_TEST_SCENARIO names. One
// instruction a line:
//   refuse engine | refuse view          the engine or its view cannot be made
//   monitor_dpi N                         every monitor's DPI (96 when not given)
//   frames off                            forced redraws draw nothing, so no first frame comes
//   claim MESSAGE RESULT                  the engine handles MESSAGE, answering RESULT
//   watch MESSAGE                         record every offer of MESSAGE
//   step VERB ARGUMENTS...                run after the first frame (or the forced redraw when
//                                         frames are off), one a turn of the message loop
// Numbers may be written in hexadecimal with 0x.
struct EngineScenario {
    bool refuseEngine = false;
    bool refuseView = false;
    UINT monitorDpi = 96;
    bool framesOff = false;
    std::map<UINT, LRESULT> claims;
    std::set<UINT> watched;
    std::vector<std::vector<std::string>> steps;
    std::vector<std::string> errors;

    [[nodiscard]] static EngineScenario fromEnvironment();
    [[nodiscard]] static EngineScenario fromText(const std::string& text);
};

[[nodiscard]] long long ScenarioNumber(const std::string& text);

}  // namespace orsel::runner_test
