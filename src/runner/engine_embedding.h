/*
 * The engine's Windows embedding, as the program sees it: the few calls that start the UI engine
 * on the project folder, put its view into a window of the program, hand it window messages and
 * plugin registrars, and take it down again. The library behind it is linked by name; this header
 * is everything the program knows about it.
 *
 * Every call runs on the program's one UI thread.
 */
#ifndef ORSEL_RUNNER_ENGINE_EMBEDDING_H
#define ORSEL_RUNNER_ENGINE_EMBEDDING_H

#include <stdbool.h>
#include <stddef.h>
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifdef ORSEL_ENGINE_LIBRARY
#define ORSEL_ENGINE_CALL __declspec(dllexport)
#else
#define ORSEL_ENGINE_CALL __declspec(dllimport)
#endif

typedef struct orsel_engine orsel_engine;
typedef struct orsel_engine_view_controller orsel_engine_view_controller;
typedef struct orsel_engine_view orsel_engine_view;
typedef struct orsel_engine_registrar orsel_engine_registrar;

/*
 * What the engine is started on. Paths are relative to the program's own folder, which the
 * engine resolves them against. Settings not named here take the engine's defaults.
 */
typedef struct orsel_engine_project {
    const wchar_t* asset_folder;
    const wchar_t* icu_data_file;
    const wchar_t* application_library;
    /* NULL or "" runs the application library's default entry point. */
    const char* entry_point;
    /* UTF-8 texts handed to the entry point. */
    const char* const* arguments;
    size_t argument_count;
} orsel_engine_project;

/* A new engine for the project, or NULL when it cannot be started. The engine keeps copies of what
 * it needs: project may go once the call returns. */
ORSEL_ENGINE_CALL orsel_engine* orsel_engine_create(const orsel_engine_project* project);

/*
 * A view of width x height physical pixels over the engine, or NULL when the view cannot be made.
 * The controller takes the engine over in both cases: releasing the controller shuts the engine
 * down, and a NULL answer has shut it down already.
 */
ORSEL_ENGINE_CALL orsel_engine_view_controller* orsel_engine_view_controller_create(int width, int height,
                                                                                    orsel_engine* engine);

/* Shuts down the controller's view and its engine. */
ORSEL_ENGINE_CALL void orsel_engine_view_controller_release(orsel_engine_view_controller* controller);

ORSEL_ENGINE_CALL orsel_engine_view* orsel_engine_view_controller_view(orsel_engine_view_controller* controller);

/* The child window that shows the view. */
ORSEL_ENGINE_CALL HWND orsel_engine_view_window(orsel_engine_view* view);

/*
 * Offers a message of the top-level window to the view first. Answers true when the engine
 * handled it; *result is then what the window procedure returns.
 */
ORSEL_ENGINE_CALL bool orsel_engine_view_controller_offer_message(orsel_engine_view_controller* controller, HWND window,
                                                                  UINT message, WPARAM wparam, LPARAM lparam,
                                                                  LRESULT* result);

/* Picks up fonts installed or removed since the engine started. */
ORSEL_ENGINE_CALL void orsel_engine_reload_system_fonts(orsel_engine* engine);

typedef void (*orsel_engine_frame_callback)(void* context);

/* Runs callback(context) once, on the UI thread, after the next frame has been drawn. */
ORSEL_ENGINE_CALL void orsel_engine_after_next_frame(orsel_engine* engine, orsel_engine_frame_callback callback,
                                                     void* context);

/* Has a new frame drawn. */
ORSEL_ENGINE_CALL void orsel_engine_view_controller_force_redraw(orsel_engine_view_controller* controller);

/* The registrar that a native plugin of this name registers itself with. */
ORSEL_ENGINE_CALL orsel_engine_registrar* orsel_engine_registrar_for(orsel_engine* engine, const char* plugin_name);

/* The monitor's DPI; 96 means 100 %. */
ORSEL_ENGINE_CALL UINT orsel_engine_monitor_dpi(HMONITOR monitor);

/* Makes the engine write to the current standard output and error, after they were reopened. */
ORSEL_ENGINE_CALL void orsel_engine_resync_output_streams(void);

#ifdef __cplusplus
}
#endif

#endif
