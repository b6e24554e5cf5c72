/*
 * Wraps the engine embedding's C calls in one owning object. create turns the settings into the
 * embedding's pointer struct, starts the engine, puts a view over it and hands out a controller
 * only once the view has a window. The other methods forward to the engine or the view, and the
 * destructor ends both through the controller.
 */
#include "engine_view_controller.h"

#include <vector>

namespace orsel {
namespace {

// The settings as the embedding takes them; it points into the settings, which outlive it.
class EmbeddingProject {
public:
    explicit EmbeddingProject(const EngineProjectSettings& settings)
    {
        // Bound by reference: the pointer from a loop copy would dangle after each round.
        for (const std::string& argument : settings.entryPointArguments)
            m_arguments.push_back(argument.c_str());
        m_project.asset_folder = settings.assetFolder.c_str();
        m_project.icu_data_file = settings.icuDataFile.c_str();
        m_project.application_library = settings.applicationLibrary.c_str();
        m_project.entry_point = settings.entryPointName.c_str();
        // Taken after the loop, because push_back may move the vector's storage.
        m_project.arguments = m_arguments.data();
        m_project.argument_count = m_arguments.size();
    }

    [[nodiscard]] const orsel_engine_project* project() const { return &m_project; }

private:
    std::vector<const char*> m_arguments;
    orsel_engine_project m_project{};
};

}  // namespace

std::unique_ptr<EngineViewController> EngineViewController::create(int width, int height,
                                                                   const EngineProjectSettings& project)
{
    const EmbeddingProject embeddingProject(project);
    orsel_engine* engine = orsel_engine_create(embeddingProject.project());
    if (!engine)
        return nullptr;
    // From here on the controller owns the engine, also when it answers none.
    orsel_engine_view_controller* controller = orsel_engine_view_controller_create(width, height, engine);
    if (!controller)
        return nullptr;
    orsel_engine_view* view = orsel_engine_view_controller_view(controller);
    const HWND viewWindow = view ? orsel_engine_view_window(view) : nullptr;
    if (!viewWindow) {
        // Releasing the controller shuts the engine down too, so the engine gets no call of its
        // own.
        orsel_engine_view_controller_release(controller);
        return nullptr;
    }
    // std::make_unique cannot reach the private constructor.
    return std::unique_ptr<EngineViewController>(new EngineViewController(controller, engine, viewWindow));
}

EngineViewController::EngineViewController(orsel_engine_view_controller* controller, orsel_engine* engine,
                                           HWND viewWindow)
    : m_controller(controller), m_engine(engine), m_viewWindow(viewWindow)
{
}

EngineViewController::~EngineViewController()
{
    orsel_engine_view_controller_release(m_controller);
}

std::optional<LRESULT> EngineViewController::offerMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Handled messages may well return 0, so "not handled" needs the empty optional and cannot be
    // told from the number.
    LRESULT result = 0;
    if (orsel_engine_view_controller_offer_message(m_controller, window, message, wparam, lparam, &result))
        return result;
    return std::nullopt;
}

void EngineViewController::reloadSystemFonts()
{
    orsel_engine_reload_system_fonts(m_engine);
}

// The context travels as a bare pointer, so what it points to must stay alive until the callback
// has run.
void EngineViewController::afterNextFrame(orsel_engine_frame_callback callback, void* context)
{
    orsel_engine_after_next_frame(m_engine, callback, context);
}

void EngineViewController::forceRedraw()
{
    orsel_engine_view_controller_force_redraw(m_controller);
}

}  // namespace orsel
