// Stand-ins for the eight native plugins: each registration entry records that it ran and which
// registrar it was handed.
#include "native_plugin_entries.h"

#include "support/test_record.h"
#include "test_engine/test_engine.h"

#include <string>

namespace {

// Writes the plugin's label next to the name held by the registrar, so a registrar handed to the
// wrong plugin shows up as a pair that does not match. A null registrar is recorded as "none".
void RecordRegistration(const char* plugin, orsel_engine_registrar* registrar)
{
    orsel::runner_test::AppendTestRecord(std::string("plugin ") + plugin + " registered with " +
                                         orsel_test_engine_registrar_name(registrar));
}

}  // namespace

extern "C" {

// The label is fixed here and spelt with spaces, while the registrar's name is what the program
// asked the engine for. A correct pair therefore reads "deep links registered with deep_links",
// and the test's expected list depends on both spellings.
void orsel_deep_links_plugin_register(orsel_engine_registrar* registrar)
{
    RecordRegistration("deep links", registrar);
}

void orsel_file_selection_plugin_register(orsel_engine_registrar* registrar)
{
    RecordRegistration("file selection", registrar);
}

void orsel_firebase_core_plugin_register(orsel_engine_registrar* registrar)
{
    RecordRegistration("firebase core", registrar);
}

void orsel_screen_information_plugin_register(orsel_engine_registrar* registrar)
{
    RecordRegistration("screen information", registrar);
}

void orsel_sqlite_library_plugin_register(orsel_engine_registrar* registrar)
{
    RecordRegistration("sqlite library", registrar);
}

void orsel_system_tray_plugin_register(orsel_engine_registrar* registrar)
{
    RecordRegistration("system tray", registrar);
}

void orsel_url_launching_plugin_register(orsel_engine_registrar* registrar)
{
    RecordRegistration("url launching", registrar);
}

void orsel_window_management_plugin_register(orsel_engine_registrar* registrar)
{
    RecordRegistration("window management", registrar);
}

}  // extern "C"
