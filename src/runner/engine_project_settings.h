#pragma once

#include <string>
#include <vector>

namespace orsel {

// What the engine is started on: the project folder beside the program and the arguments for the
// application library's entry point. Settings not held here stay at the engine's defaults.
struct EngineProjectSettings {
    std::wstring assetFolder;
    std::wstring icuDataFile;
    std::wstring applicationLibrary;
    std::string entryPointName;  // empty: the library's default entry point
    std::vector<std::string> entryPointArguments;

    // The project whose engine assets, ICU data and application library lie in folder, a path
    // relative to the program's own folder, started without arguments.
    [[nodiscard]] static EngineProjectSettings inFolder(const std::wstring& folder);
};

}  // namespace orsel
