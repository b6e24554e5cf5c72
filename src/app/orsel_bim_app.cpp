/*
 * Fills a window with the application's screens. The build sets the title, replaces the layout,
 * puts the root stack inside the desktop frame when there is a shell, or straight into the window
 * when there is none, and gives the stack's navigator its first route. That route is the sign-in
 * gate chain when a backend client was handed in and the demonstration inbox otherwise. Outside
 * development an update gate wraps it; in development the corner ribbon goes over the whole window
 * instead.
 */
#include "app/orsel_bim_app.h"

#include "app/app_root_style.h"
#include "app/dev_corner_banner.h"
#include "core/backend/backend_client.h"
#include "core/database/user_key_text.h"
#include "core/platform/application_support_folder.h"
#include "core/platform/platform_ports.h"
#include "core/presentation/desktop/app_update_gate.h"
#include "core/presentation/desktop/windows_desktop_layout.h"
#include "core/platform/windows_shell.h"
#include "core/presentation/navigator.h"
#include "core/presentation/root_stack.h"
#include "features/auth/data/shared_preferences_pending_auth_state_store.h"
#include "features/auth/data/shared_preferences_recent_account_store.h"
#include "features/auth/data/supabase_auth_repository.h"
#include "features/auth/presentation/supabase_app_gate.h"
#include "features/memos/data/file_memo_attachment_cache.h"
#include "features/memos/data/supabase_memo_store_factory.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/moderation/data/supabase_moderation_repository.h"
#include "features/spaces/data/shared_preferences_space_selection_store.h"
#include "features/spaces/data/supabase_space_repository.h"

#include <QVBoxLayout>

namespace orsel {

// ports is kept by address, so the caller's object must outlive this root and a temporary must not
// be passed. Its urlLauncher is the exception: it is read once, here, so changing it later does
// not reach the service pages.
OrselBimApp::OrselBimApp(WindowsShell* shell, const PlatformPorts& ports, MemoAttachmentPicker* attachmentPicker,
                         bool isDevelopment, std::optional<OrselBimAppBackend> backend, QUrl serviceWebUrl)
    : m_shell(shell), m_ports(&ports), m_attachmentPicker(attachmentPicker), m_isDevelopment(isDevelopment),
      m_backend(std::move(backend)), m_servicePages(ports.urlLauncher, std::move(serviceWebUrl))
{
}

QString OrselBimApp::title() const
{
    return m_isDevelopment ? QStringLiteral("오르셀빔 DEV") : QStringLiteral("오르셀빔");
}

QWidget* OrselBimApp::buildHome(QWidget* parent) const
{
    // A backend whose client is null counts as no backend, so the gate chain can dereference both
    // without checking.
    return m_backend && m_backend->client ? buildGateChain(parent) : buildDemonstrationHome(parent);
}

QWidget* OrselBimApp::buildDemonstrationHome(QWidget* parent) const
{
    // Without a backend client the home is the demonstration inbox over the page's own in-memory
    // store.
    MemoInboxPageConfig config;
    config.windowsShell = m_shell;
    config.attachmentPicker = m_attachmentPicker;
    config.ports = *m_ports;
    config.servicePages = m_servicePages;
    return new MemoInboxPage(std::move(config), parent);
}

QWidget* OrselBimApp::buildGateChain(QWidget* parent) const
{
    const OrselBimAppBackend& backend = *m_backend;
    BackendClient& client = *backend.client;
    SupabaseAppGateConfig config;
    config.authRepository = std::make_shared<SupabaseAuthRepository>(client);
    config.recentAccountStore = std::make_shared<SharedPreferencesRecentAccountStore>(backend.preferences);
    config.pendingAuthStateStore = std::make_shared<SharedPreferencesPendingAuthStateStore>(backend.preferences);
    config.spaceRepository = std::make_shared<SupabaseSpaceRepository>(client);
    config.moderationRepository = std::make_shared<SupabaseModerationRepository>(client);
    FileDialog* fileDialog = backend.fileDialog;
    DownloadClient* downloads = m_ports->downloads;
    TimerFactory* timers = m_ports->timers;
    // The sync engine keeps the time of the same clock as its timers, so a driven clock drives both.
    const Clock utcClock = utcClockOf(m_ports->clock);
    // The builder goes into the gate with the config and can run after this function has returned.
    // It therefore captures the pointers and the clock by value and refers to the client object
    // itself, which must outlive the gate; it holds neither this root nor the local config. The
    // download client and the file dialog are dereferenced when it runs, so both must be set by
    // then.
    config.memoStoreFactoryBuilder = [&client, fileDialog, downloads, timers,
                                      utcClock](const QString& userId) -> std::unique_ptr<SpaceMemoStoreFactory> {
        // Made anew for each call, with a key derived from the user id, and then owned by the
        // store factory built for that same user.
        auto cache = std::make_unique<FileMemoAttachmentCache>(
            FileMemoAttachmentCache::Folders{.supportFolder = applicationSupportFolder(),
                                             .userKey = userKeyText(userId)},
            *downloads);
        return std::make_unique<SupabaseMemoStoreFactory>(
            SupabaseMemoStoreFactory::Dependencies{.client = client,
                                                   .attachmentCache = std::move(cache),
                                                   .fileDialog = *fileDialog,
                                                   .userId = userId,
                                                   .buildSync = {},
                                                   .timers = timers,
                                                   .clock = utcClock});
    };
    config.spaceSelectionStore = std::make_shared<SharedPreferencesSpaceSelectionStore>(backend.preferences);
    config.windowsShell = m_shell;
    config.notificationService = backend.notificationService;
    config.preferences = backend.preferences;
    config.ports = *m_ports;
    config.servicePages = m_servicePages;
    return new SupabaseAppGate(std::move(config), parent);
}

RootStack* OrselBimApp::build(QWidget* window) const
{
    // After the shell's own start-up title, so a development build says so.
    window->setWindowTitle(title());
    // A widget takes a new layout only when it has none, so the old one must go first; deleting
    // null is harmless on a first build.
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
    // In development the home is made directly under the navigator. Otherwise it starts without a
    // parent and is handed to the update gate, which then stands as the first route in its place.
    QWidget* home = m_isDevelopment ? buildHome(navigator) : new AppUpdateGate(buildHome(nullptr), navigator);
    navigator->setFirstRoute(home);
    if (m_isDevelopment) {
        if (desktop)
            desktop->reserveTopEndCorner(kDevBannerStyle.cornerRoom());
        // Made after the frame and the stack, as a child of the window itself, so it lies over
        // both and the window deletes it. The room reserved in the frame is 22 + 12 / 1.414, about
        // 30.5, rounded up to 31.
        new DevCornerBanner(window);
    }
    return stack;
}

}  // namespace orsel
