#pragma once

#include "engine_embedding.h"
#include "engine_project_settings.h"

#include <memory>
#include <optional>

namespace orsel {

// The engine's view with, behind it, the engine itself: both are shut down when this goes.
class EngineViewController {
public:
    // A view of width x height physical pixels over a new engine for the project, or none when
    // the engine or its view cannot be made.
    [[nodiscard]] static std::unique_ptr<EngineViewController> create(int width, int height,
                                                                      const EngineProjectSettings& project);
    ~EngineViewController();
    EngineViewController(const EngineViewController&) = delete;
    EngineViewController& operator=(const EngineViewController&) = delete;

    [[nodiscard]] orsel_engine* engine() const { return m_engine; }
    [[nodiscard]] HWND viewWindow() const { return m_viewWindow; }

    // The engine's answer when it handled the message, none when the window should.
    [[nodiscard]] std::optional<LRESULT> offerMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void reloadSystemFonts();
    void afterNextFrame(orsel_engine_frame_callback callback, void* context);
    void forceRedraw();

private:
    EngineViewController(orsel_engine_view_controller* controller, orsel_engine* engine, HWND viewWindow);

    orsel_engine_view_controller* m_controller;
    orsel_engine* m_engine;
    HWND m_viewWindow;
};

}  // namespace orsel
