/*
 * Turns scenario text into an EngineScenario. The environment variant reads the whole file and
 * hands its text to fromText, which splits each line into words and picks a field by the first
 * word and the word count. A line that fits no form, or whose number cannot be read, is kept in
 * errors while parsing goes on with the next.
 */
#include "test_engine/engine_scenario.h"

#include "support/test_record.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace orsel::runner_test {

long long ScenarioNumber(const std::string& text)
{
    // Base 0 lets the prefix decide: 0x0005 is 5, 10 is 10, and a leading 0 alone means octal.
    // Text that does not start with a number throws, which callers must catch.
    return std::stoll(text, nullptr, 0);
}

EngineScenario EngineScenario::fromText(const std::string& text)
{
    EngineScenario scenario;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;)
            parts.push_back(word);
        if (parts.empty() || parts[0].starts_with('#'))
            continue;
        try {
            const std::string& verb = parts[0];
            if (verb == "refuse" && parts.size() == 2 && (parts[1] == "engine" || parts[1] == "view"))
                (parts[1] == "engine" ? scenario.refuseEngine : scenario.refuseView) = true;
            else if (verb == "monitor_dpi" && parts.size() == 2)
                scenario.monitorDpi = static_cast<UINT>(ScenarioNumber(parts[1]));
            else if (verb == "frames" && parts.size() == 2 && parts[1] == "off")
                scenario.framesOff = true;
            else if (verb == "claim" && parts.size() == 3)
                scenario.claims[static_cast<UINT>(ScenarioNumber(parts[1]))] = ScenarioNumber(parts[2]);
            else if (verb == "watch" && parts.size() == 2)
                scenario.watched.insert(static_cast<UINT>(ScenarioNumber(parts[1])));
            else if (verb == "step" && parts.size() >= 2)
                scenario.steps.emplace_back(parts.begin() + 1, parts.end());
            else
                scenario.errors.push_back(line);
        } catch (const std::exception&) {
            scenario.errors.push_back(line);
        }
    }
    return scenario;
}

EngineScenario EngineScenario::fromEnvironment()
{
    const std::wstring path = EnvironmentText(L"ORSEL_TEST_SCENARIO");
    if (path.empty())
        return {};
    // A file that cannot be opened yields empty text and so the default scenario.
    std::ifstream file{std::filesystem::path(path)};
    std::ostringstream text;
    text << file.rdbuf();
    return fromText(text.str());
}

}  // namespace orsel::runner_test
