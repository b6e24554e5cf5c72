/*
 * Derives the project's three paths from one folder: "data" gives "data\assets", "data\icudtl.dat"
 * and "data\app.so".
 */
#include "engine_project_settings.h"

namespace orsel {

EngineProjectSettings EngineProjectSettings::inFolder(const std::wstring& folder)
{
    EngineProjectSettings settings;
    settings.assetFolder = folder + L"\\assets";
    settings.icuDataFile = folder + L"\\icudtl.dat";
    settings.applicationLibrary = folder + L"\\app.so";
    return settings;
}

}  // namespace orsel
