// A stand-in for the engine's embedding library that records what the program asks of it and
// plays a scenario against the program's window: claims messages, draws frames, sends messages,
// resizes and destroys the window. Everything it learns goes to the test record.
#include "test_engine/test_engine.h"

#include "support/test_record.h"
#include "support/theme_setting.h"
#include "test_engine/engine_scenario.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct orsel_engine_registrar {
    std::string name;
};

// Lives inside its engine, so a pointer to it is valid only until ShutDown. The window stays null
// until the view controller is created.
struct orsel_engine_view {
    HWND window = nullptr;
};

// State of one engine. ParkingProc finds it through the parking window's user data, and ShutDown
// is where it is deleted.
struct orsel_engine {
    // The view's parent until the program adopts the view, and the target of the engine's own
    // posted work.
    HWND parking = nullptr;
    // A deque, because the program holds pointers to the elements: adding at the end leaves them
    // valid, while a vector could move them as it grows.
    std::deque<orsel_engine_registrar> registrars;
    // Callbacks waiting for the next frame, each with its context. DrawFrame takes the whole list
    // at once, so each registration is called one time.
    std::vector<std::pair<orsel_engine_frame_callback, void*>> frameCallbacks;
    orsel_engine_view view;
    bool drewFirstFrame = false;
    // Index of the step to run next, counted up before that step runs.
    size_t nextStep = 0;
};

// Points at the engine it was created for; releasing the controller shuts that engine down as
// well.
struct orsel_engine_view_controller {
    orsel_engine* engine = nullptr;
};

namespace orsel::runner_test {
namespace {

// The first two are posted to the parking window and handled in ParkingProc, the third goes to the
// loop witness window.
constexpr UINT kDrawFrame = WM_APP + 1;
constexpr UINT kRunStep = WM_APP + 2;
constexpr UINT kLoopTurned = WM_APP + 3;
constexpr wchar_t kParkingClass[] = L"OrselTestEngineParking";
constexpr wchar_t kViewClass[] = L"OrselTestEngineView";

const EngineScenario& Scenario()
{
    // Read on first use and kept for the life of the process, so the errors are recorded once and
    // all callers follow the same instructions.
    static const EngineScenario scenario = [] {
        EngineScenario read = EngineScenario::fromEnvironment();
        for (const std::string& error : read.errors)
            AppendTestRecord("scenario error " + error);
        return read;
    }();
    return scenario;
}

std::string Hex(UINT value)
{
    // Pads to four digits with capital letters, the spelling the tests expect: 5 becomes 0x0005
    // and 29 becomes 0x001D.
    char text[16];
    std::snprintf(text, sizeof(text), "0x%04X", value);
    return text;
}

std::string Rect(const RECT& rect)
{
    // Gives position and size instead of edges: left 10, top 20, right 110, bottom 70 becomes "10
    // 20 100 50".
    return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right - rect.left) +
           " " + std::to_string(rect.bottom - rect.top);
}

// Looked up on each call because the answer changes: the parking window at first, then the
// program's window once the view has been moved into it.
HWND TopLevel(const orsel_engine* engine)
{
    return GetAncestor(engine->view.window, GA_ROOT);
}

// Where the keyboard focus is, read in the same turn of the message loop as what moved it: between
// two turns the window system may take the activation elsewhere.
std::string Focus(const orsel_engine* engine)
{
    // GetFocus sees only windows of the calling thread's message queue, so focus held by another
    // program reads as "none".
    const HWND focus = GetFocus();
    if (focus && focus == engine->view.window)
        return "content";
    if (focus && focus == TopLevel(engine))
        return "window";
    return focus ? "other" : "none";
}

void RecordWindow(const orsel_engine* engine)
{
    const HWND top = TopLevel(engine);
    RECT window{};
    GetWindowRect(top, &window);
    RECT client{};
    GetClientRect(top, &client);
    RECT content{};
    GetWindowRect(engine->view.window, &content);
    // Converts both corners from screen coordinates to client coordinates of the top-level window,
    // so that the content line can be compared with the client line.
    MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&content), 2);
    AppendTestRecord("window " + Rect(window) + " visible " + std::to_string(IsWindowVisible(top) ? 1 : 0));
    AppendTestRecord("class icon " + std::to_string(GetClassLongPtrW(top, GCLP_HICON) != 0 ? 1 : 0));
    AppendTestRecord("client " + Rect(client));
    AppendTestRecord("content " + Rect(content));
}

// Carries out one step and returns whether another may be posted. After destroy_window it must be
// false: the program releases the view controller while its window is being destroyed, so the
// engine may already be deleted when DestroyWindow returns.
bool RunStep(orsel_engine* engine, const std::vector<std::string>& step)
{
    const std::string& verb = step[0];
    // A missing argument makes at() throw and unreadable text makes ScenarioNumber throw;
    // ParkingProc catches both.
    const auto number = [&step](size_t index) { return ScenarioNumber(step.at(index)); };
    const HWND top = TopLevel(engine);
    if (verb == "record_window") {
        RecordWindow(engine);
    } else if (verb == "send") {
        // Sending to a window of the same thread calls its procedure directly, so the result and
        // the focus read below belong to this very message.
        const UINT message = static_cast<UINT>(number(1));
        const LRESULT result =
            SendMessageW(top, message, static_cast<WPARAM>(number(2)), static_cast<LPARAM>(number(3)));
        AppendTestRecord("sent " + Hex(message) + " result " + std::to_string(result));
        AppendTestRecord("focus " + Focus(engine));
    } else if (verb == "resize") {
        // The two zeros are ignored because of SWP_NOMOVE. The size is that of the whole window
        // with its frame, not of the client area.
        SetWindowPos(top, nullptr, 0, 0, static_cast<int>(number(1)), static_cast<int>(number(2)),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (verb == "move_content") {
        MoveWindow(engine->view.window, static_cast<int>(number(1)), static_cast<int>(number(2)),
                   static_cast<int>(number(3)), static_cast<int>(number(4)), TRUE);
    } else if (verb == "dpi_changed") {
        const WORD dpi = static_cast<WORD>(number(1));
        // The arguments are DPI, x, y, width and height, while RECT wants edges: "dpi_changed 144
        // 10 20 300 200" suggests 10, 20, 310, 220. The rectangle may live on the stack because
        // SendMessageW returns only after the message is handled.
        RECT suggested{static_cast<LONG>(number(2)), static_cast<LONG>(number(3)),
                       static_cast<LONG>(number(2) + number(4)), static_cast<LONG>(number(3) + number(5))};
        SendMessageW(top, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    } else if (verb == "set_theme") {
        // The word "none" removes the setting; anything else is read as the number to store.
        SetAppsUseLightTheme(step.at(1) == "none" ? std::nullopt : std::optional(static_cast<DWORD>(number(1))));
    } else if (verb == "focus_window") {
        SetFocus(top);
        AppendTestRecord("focus " + Focus(engine));
    } else if (verb == "destroy_window") {
        DestroyWindow(top);
        return false;
    } else {
        // An unknown verb destroys the window, so that a misspelt scenario ends the program
        // instead of leaving it waiting in its loop.
        AppendTestRecord("scenario error step " + verb);
        DestroyWindow(top);
        return false;
    }
    return true;
}

void StartSteps(orsel_engine* engine)
{
    // Posted rather than called, so the step runs in a later turn of the message loop, after the
    // current handler has returned.
    PostMessageW(engine->parking, kRunStep, 0, 0);
}

void DrawFrame(orsel_engine* engine)
{
    const HWND top = TopLevel(engine);
    AppendTestRecord("frame drawn visible " + std::to_string(IsWindowVisible(top) ? 1 : 0));
    // The list is emptied before the calls, so a callback that registers another one leaves this
    // loop undisturbed and the new one waits for the next frame.
    auto callbacks = std::exchange(engine->frameCallbacks, {});
    for (const auto& [callback, context] : callbacks)
        callback(context);
    // Visibility is recorded before and after the callbacks, which shows whether one of them made
    // the window visible.
    AppendTestRecord("frame callbacks " + std::to_string(callbacks.size()) + " visible " +
                     std::to_string(IsWindowVisible(top) ? 1 : 0));
    // Only the first frame finds the flag unset; later frames must not start a second chain of
    // steps.
    if (!std::exchange(engine->drewFirstFrame, true))
        StartSteps(engine);
}

LRESULT CALLBACK ParkingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Null for the messages that arrive while the window is being created, before
    // orsel_engine_create stores the pointer; those go to the default handling.
    auto* engine = reinterpret_cast<orsel_engine*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (engine && message == kDrawFrame) {
        DrawFrame(engine);
        return 0;
    }
    if (engine && message == kRunStep) {
        const auto& steps = Scenario().steps;
        // With no steps left nothing more is posted, and the program runs on until something else
        // ends it.
        if (engine->nextStep >= steps.size())
            return 0;
        // Refers into the static scenario, not into the engine, so it does not depend on the
        // engine's lifetime.
        const std::vector<std::string>& step = steps[engine->nextStep++];
        bool more = false;
        try {
            more = RunStep(engine, step);
        } catch (const std::exception&) {
            // A step with missing or unreadable numbers; nothing may leave a window procedure.
            AppendTestRecord("scenario error step " + step[0]);
            DestroyWindow(TopLevel(engine));
        }
        // The engine may be touched here only because RunStep returned true; after a step that
        // destroyed the window the pointer may be dangling.
        if (more)
            StartSteps(engine);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CALLBACK LoopWitnessProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == kLoopTurned) {
        AppendTestRecord("message loop turned");
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

void RegisterClassOnce(const wchar_t* name, WNDPROC proc)
{
    WNDCLASSW windowClass{};
    // Registering an existing name again would fail, so a class that is already there is used as
    // it is.
    if (GetClassInfoW(GetModuleHandleW(nullptr), name, &windowClass))
        return;
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = name;
    RegisterClassW(&windowClass);
}

// The first call into the engine posts a message to a window of the library's own: it is
// recorded only if the program goes on to run a message loop.
void WatchForMessageLoop()
{
    // The static initialiser runs once, so whichever of orsel_engine_create and
    // orsel_engine_monitor_dpi is called first posts the message, and the later calls add nothing.
    static const bool posted = [] {
        const wchar_t* name = L"OrselTestEngineLoopWitness";
        RegisterClassOnce(name, LoopWitnessProc);
        // A message-only window is never shown and takes no part in the program's own window tree.
        const HWND witness =
            CreateWindowExW(0, name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
        return PostMessageW(witness, kLoopTurned, 0, 0) != FALSE;
    }();
    (void)posted;
}

// Ends the engine when its controller is released or its view was refused. The parking window goes
// before the engine is deleted, since its user data points to the engine and ParkingProc would
// otherwise follow a dangling pointer.
void ShutDown(orsel_engine* engine)
{
    // Destroyed on its own because an adopted view is no longer a child of the parking window. It
    // is null when the view was refused.
    if (engine->view.window)
        DestroyWindow(engine->view.window);
    DestroyWindow(engine->parking);
    AppendTestRecord("engine shut down");
    delete engine;
}

}  // namespace
// The engine's first output, as the real engine prints its start: to the console the process is
// attached to, if any. The test that started the program reads that console back.
void WriteToConsole()
{
    // CONOUT$ opens the attached console even when standard output is redirected, and fails when
    // the process has none.
    const HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        AppendTestRecord("console none");
        return;
    }
    const std::string text = std::string(kEngineConsoleOutput) + "\r\n";
    DWORD written = 0;
    const bool wrote = WriteConsoleA(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    AppendTestRecord(wrote ? "console written" : "console not writable");
    CloseHandle(console);
}

}  // namespace orsel::runner_test

using namespace orsel::runner_test;

extern "C" {

// Records the project's settings in a fixed order, then builds the engine and its parking window.
// A refusal returns null before an engine exists, so the caller has nothing to release.
orsel_engine* orsel_engine_create(const orsel_engine_project* project)
{
    WatchForMessageLoop();
    if (Scenario().refuseEngine) {
        AppendTestRecord("engine refused");
        return nullptr;
    }
    AppendTestRecord("engine created");
    WriteToConsole();
    // Windows numbers these 0 for unaware, 1 for system aware and 2 for aware of each monitor.
    AppendTestRecord("dpi awareness " +
                     std::to_string(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext())));
    AppendTestRecord("asset folder " + Utf8(project->asset_folder));
    AppendTestRecord("icu data file " + Utf8(project->icu_data_file));
    AppendTestRecord("application library " + Utf8(project->application_library));
    // The brackets keep an empty text visible; a null entry point is recorded as [] too.
    AppendTestRecord("entry point [" + std::string(project->entry_point ? project->entry_point : "") + "]");
    for (size_t i = 0; i < project->argument_count; ++i)
        AppendTestRecord("argument " + std::to_string(i) + " [" + project->arguments[i] + "]");

    auto engine = std::make_unique<orsel_engine>();
    RegisterClassOnce(kParkingClass, ParkingProc);
    // Created without WS_VISIBLE, so the view inside it counts as not visible either until the
    // program adopts it.
    engine->parking = CreateWindowExW(0, kParkingClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(engine->parking, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(engine.get()));
    // Ownership passes to the caller as a raw pointer and ends in ShutDown.
    return engine.release();
}

orsel_engine_view_controller* orsel_engine_view_controller_create(int width, int height, orsel_engine* engine)
{
    if (Scenario().refuseView) {
        AppendTestRecord("view refused");
        // The engine is gone after a refused view, so a caller that gets null here must not use
        // its engine pointer again.
        ShutDown(engine);
        return nullptr;
    }
    AppendTestRecord("view created " + std::to_string(width) + " " + std::to_string(height));
    RegisterClassOnce(kViewClass, DefWindowProcW);
    engine->view.window = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                          engine->parking, nullptr, GetModuleHandleW(nullptr), nullptr);
    return new orsel_engine_view_controller{engine};
}

void orsel_engine_view_controller_release(orsel_engine_view_controller* controller)
{
    // The program's window is in its WM_DESTROY here; a window that still answers its title
    // shows that messages of the teardown reach the system's default handling.
    wchar_t title[64] = {};
    GetWindowTextW(TopLevel(controller->engine), title, 64);
    AppendTestRecord("view controller released title [" + Utf8(title) + "]");
    ShutDown(controller->engine);
    delete controller;
}

orsel_engine_view* orsel_engine_view_controller_view(orsel_engine_view_controller* controller)
{
    return &controller->engine->view;
}

HWND orsel_engine_view_window(orsel_engine_view* view)
{
    return view->window;
}

bool orsel_engine_view_controller_offer_message(orsel_engine_view_controller*, HWND, UINT message, WPARAM, LPARAM,
                                                LRESULT* result)
{
    // Claimed messages are answered with the scenario's result; watched ones are only recorded and
    // passed on. One that is both is recorded once, as claimed. The result is written only for a
    // claim.
    const EngineScenario& scenario = Scenario();
    const auto claim = scenario.claims.find(message);
    const bool claimed = claim != scenario.claims.end();
    if (claimed || scenario.watched.contains(message))
        AppendTestRecord("offered " + Hex(message) + (claimed ? " claimed" : " passed"));
    if (claimed)
        *result = claim->second;
    return claimed;
}

void orsel_engine_reload_system_fonts(orsel_engine*)
{
    AppendTestRecord("fonts reloaded");
}

void orsel_engine_after_next_frame(orsel_engine* engine, orsel_engine_frame_callback callback, void* context)
{
    AppendTestRecord("next frame callback registered");
    engine->frameCallbacks.emplace_back(callback, context);
}

void orsel_engine_view_controller_force_redraw(orsel_engine_view_controller* controller)
{
    AppendTestRecord("redraw forced");
    // Without frames the steps start from here, since DrawFrame will not run to start them.
    // Otherwise the frame is posted, so this call returns before any frame callback runs.
    if (Scenario().framesOff)
        StartSteps(controller->engine);
    else
        PostMessageW(controller->engine->parking, kDrawFrame, 0, 0);
}

orsel_engine_registrar* orsel_engine_registrar_for(orsel_engine* engine, const char* plugin_name)
{
    AppendTestRecord(std::string("registrar ") + plugin_name);
    // Each call adds a new registrar, even for a name asked for before.
    return &engine->registrars.emplace_back(orsel_engine_registrar{plugin_name});
}

UINT orsel_engine_monitor_dpi(HMONITOR monitor)
{
    // The program may ask for the DPI before it creates an engine, so the watch for a message loop
    // has to start here as well.
    WatchForMessageLoop();
    AppendTestRecord(std::string("monitor dpi asked") + (monitor ? "" : " without a monitor"));
    return Scenario().monitorDpi;
}

void orsel_engine_resync_output_streams(void)
{
    AppendTestRecord("output streams resynchronised");
}

const char* orsel_test_engine_registrar_name(orsel_engine_registrar* registrar)
{
    // The text belongs to the registrar and is gone once the engine is deleted.
    return registrar ? registrar->name.c_str() : "none";
}

}  // extern "C"
