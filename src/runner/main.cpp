// The Windows program: starts the UI engine on the application library in the folder "data"
// beside it and runs the window's message loop until the window is destroyed.
#include "engine_host_window.h"
#include "runner_utils.h"

#include <objbase.h>

#include <cstdlib>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    // Started from a console, output goes there; under a debugger without one, to a new console.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        orsel::AttachOrCreateConsole();
    // Plugins may use COM on this thread; a failure here leaves them to report it.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    orsel::EngineProjectSettings project = orsel::EngineProjectSettings::inFolder(L"data");
    project.entryPointArguments = orsel::CommandLineArgumentsUtf8();

    orsel::EngineHostWindow window(project);
    if (!window.CreateWindowAt(L"orsel_bim", {10, 10}, {1280, 720}))
        return EXIT_FAILURE;
    window.SetQuitOnDestroy(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    CoUninitialize();
    return EXIT_SUCCESS;
}
