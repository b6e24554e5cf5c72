#include "app/orsel_bim_app.h"

#include "app/dev_corner_banner.h"
#include "core/presentation/desktop/app_update_gate.h"
#include "core/platform/platform_ports.h"
#include "core/presentation/desktop/windows_desktop_layout.h"
#include "core/platform/windows_shell.h"
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "features/memos/presentation/memo_inbox_page.h"

#include <QVBoxLayout>

namespace orsel {

OrselBimApp::OrselBimApp(WindowsShell* shell, const PlatformPorts& ports, MemoAttachmentPicker* attachmentPicker,
                         bool isDevelopment)
    : m_shell(shell), m_ports(&ports), m_attachmentPicker(attachmentPicker), m_isDevelopment(isDevelopment)
{
}

QString OrselBimApp::title() const
{
    return m_isDevelopment ? QStringLiteral("오르셀빔 DEV") : QStringLiteral("오르셀빔");
}

QWidget* OrselBimApp::buildHome(QWidget* parent) const
{
    // Without a backend client the home is the demonstration inbox over the page's own in-memory
    // store. The backend path (the app gate with its repositories, preference stores and store
    // factory builder) comes with the sign-in screens; the entry refuses a backend until then.
    MemoInboxPageConfig config;
    config.windowsShell = m_shell;
    config.lifecycle = m_ports->lifecycle;
    config.timers = m_ports->timers;
    config.urlLauncher = m_ports->urlLauncher;
    config.attachmentPicker = m_attachmentPicker;
    return new MemoInboxPage(std::move(config), parent);
}

RootStack* OrselBimApp::build(QWidget* window) const
{
    // After the shell's own start-up title, so a development build says so.
    window->setWindowTitle(title());
    delete window->layout();
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);

    // Made from the window inwards, each piece in its final parent at once: under the theme's
    // style sheet, moving a built subtree to another parent restyles every widget in it.
    WindowsDesktopLayout* desktop = m_shell ? new WindowsDesktopLayout(m_shell, nullptr, window) : nullptr;
    auto* stack = new RootStack(desktop ? desktop->body() : window);
    if (desktop) {
        desktop->setChild(stack);
        layout->addWidget(desktop);
    } else {
        layout->addWidget(stack);
    }
    Navigator* navigator = stack->navigator();
    QWidget* home = m_isDevelopment ? buildHome(navigator) : new AppUpdateGate(buildHome(nullptr), navigator);
    navigator->setFirstRoute(home);
    // Over the screens rather than the whole window, so the ribbon never hides the window's own
    // close button in the title bar or the compact controls.
    if (m_isDevelopment)
        new DevCornerBanner(stack);
    return stack;
}

}  // namespace orsel
