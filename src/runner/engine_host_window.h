#pragma once

#include "engine_project_settings.h"
#include "engine_view_controller.h"
#include "win32_window.h"

#include <memory>

namespace orsel {

// The program's one top-level window with the UI engine inside: starts the engine when the native
// window exists, registers the native plugins before the first frame, shows the window once the
// engine has drawn it, offers every window message to the engine first and shuts the engine down
// with the window.
class EngineHostWindow : public Win32Window {
public:
    explicit EngineHostWindow(const EngineProjectSettings& projectSettings);
    ~EngineHostWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    static void ShowAfterFirstFrame(void* self);

    EngineProjectSettings projectSettings;
    std::unique_ptr<EngineViewController> viewController;
};

}  // namespace orsel
