/*
 * The registration entries of the native plugins the program is linked with. Each takes the
 * registrar the engine answers for the plugin's name and reports nothing.
 */
#ifndef ORSEL_RUNNER_NATIVE_PLUGIN_ENTRIES_H
#define ORSEL_RUNNER_NATIVE_PLUGIN_ENTRIES_H

#include "engine_embedding.h"

#ifdef __cplusplus
extern "C" {
#endif

#ifdef ORSEL_PLUGIN_LIBRARY
#define ORSEL_PLUGIN_CALL __declspec(dllexport)
#else
#define ORSEL_PLUGIN_CALL
#endif

ORSEL_PLUGIN_CALL void orsel_deep_links_plugin_register(orsel_engine_registrar* registrar);
ORSEL_PLUGIN_CALL void orsel_file_selection_plugin_register(orsel_engine_registrar* registrar);
/* Linked into the program with the Firebase desktop SDK's app module. */
ORSEL_PLUGIN_CALL void orsel_firebase_core_plugin_register(orsel_engine_registrar* registrar);
ORSEL_PLUGIN_CALL void orsel_screen_information_plugin_register(orsel_engine_registrar* registrar);
ORSEL_PLUGIN_CALL void orsel_sqlite_library_plugin_register(orsel_engine_registrar* registrar);
ORSEL_PLUGIN_CALL void orsel_system_tray_plugin_register(orsel_engine_registrar* registrar);
ORSEL_PLUGIN_CALL void orsel_url_launching_plugin_register(orsel_engine_registrar* registrar);
ORSEL_PLUGIN_CALL void orsel_window_management_plugin_register(orsel_engine_registrar* registrar);

#ifdef __cplusplus
}
#endif

#endif
