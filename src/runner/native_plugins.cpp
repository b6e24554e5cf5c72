/*
 * Pairs each plugin's name with its registration entry in one table and walks that table from top
 * to bottom for the engine it is given.
 */
#include "native_plugins.h"

#include "native_plugin_entries.h"

namespace orsel {
namespace {

struct NativePlugin {
    const char* registrarName;
    void (*registerWith)(orsel_engine_registrar*);
};

constexpr NativePlugin kNativePlugins[] = {
    {"deep_links", orsel_deep_links_plugin_register},
    {"file_selection", orsel_file_selection_plugin_register},
    {"firebase_core", orsel_firebase_core_plugin_register},
    {"screen_information", orsel_screen_information_plugin_register},
    {"sqlite_library", orsel_sqlite_library_plugin_register},
    {"system_tray", orsel_system_tray_plugin_register},
    {"url_launching", orsel_url_launching_plugin_register},
    {"window_management", orsel_window_management_plugin_register},
};

}  // namespace

void RegisterNativePlugins(orsel_engine* engine)
{
    // The table's row order is the registration order. Each entry gets the registrar asked for
    // under its own row's name.
    for (const NativePlugin& plugin : kNativePlugins)
        plugin.registerWith(orsel_engine_registrar_for(engine, plugin.registrarName));
}

}  // namespace orsel
