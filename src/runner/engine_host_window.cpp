#include "engine_host_window.h"

#include "native_plugins.h"

#include <utility>

namespace orsel {

EngineHostWindow::EngineHostWindow(const EngineProjectSettings& projectSettings) : projectSettings(projectSettings) {}

EngineHostWindow::~EngineHostWindow()
{
    // Before the base destructor: by then this class's OnWindowDestroyed is no longer reached.
    viewController.reset();
}

bool EngineHostWindow::OnWindowCreated()
{
    if (!Win32Window::OnWindowCreated())
        return false;
    const RECT client = ClientRect();
    viewController =
        EngineViewController::create(client.right - client.left, client.bottom - client.top, projectSettings);
    if (!viewController)
        return false;
    RegisterNativePlugins(viewController->engine());
    AttachContent(viewController->viewWindow());
    // Shown only once the engine has drawn into it, so the window never appears empty.
    viewController->afterNextFrame(&EngineHostWindow::ShowAfterFirstFrame, this);
    viewController->forceRedraw();
    return true;
}

LRESULT EngineHostWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    if (viewController) {
        if (const auto handled = viewController->offerMessage(window, message, wparam, lparam))
            return *handled;
    }
    if (message == WM_FONTCHANGE && viewController)
        viewController->reloadSystemFonts();
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void EngineHostWindow::OnWindowDestroyed()
{
    if (viewController) {
        // Cleared first: messages sent while the engine shuts down go to the window alone.
        auto released = std::move(viewController);
        released.reset();
    }
}

void EngineHostWindow::ShowAfterFirstFrame(void* self)
{
    static_cast<EngineHostWindow*>(self)->ShowWindowNormal();
}

}  // namespace orsel
