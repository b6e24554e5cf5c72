#include "main/application_entry.h"

#include "app/orsel_bim_app.h"
#include "core/async/start_without_waiting.h"
#include "core/backend/backend_client.h"
#include "core/notifications/windows_memo_notification_service.h"
#include "core/database/user_key_text.h"
#include "core/platform/application_support_folder.h"
#include "core/platform/desktop_toast_library.h"
#include "core/platform/method_channel_share_receiver.h"
#include "core/platform/notification_settings_command.h"
#include "core/platform/preference_store_file.h"
#include "core/platform/secret_store_keychain.h"
#include "core/platform/single_instance_guard.h"
#include "core/platform/windows_shell.h"
#include "core/presentation/app_colors.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/brand_artwork.h"
#include "core/util/freed_memory_reuse.h"
#include "features/memos/data/file_picker_memo_attachment_picker.h"
#include "features/memos/domain/memo.h"
#include "main/toolkit_setup.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QTextStream>

namespace orsel {

ApplicationServices::ApplicationServices() : windowManager(&window), lifecycle(&window)
{
    window.setObjectName(QStringLiteral("mainWindow"));
    ports = PlatformPorts{&windowManager, &tray,      &screenInfo, &urlLauncher, &processLauncher,
                          &clipboard,     &lifecycle, &timers,     &downloads};
    ports.makeShareReceiver = [] { return std::make_unique<MethodChannelShareReceiver>(); };
    ports.clock = systemLocalClock();
    attachmentPicker = std::make_unique<FilePickerMemoAttachmentPicker>(
        FilePickerMemoAttachmentPicker::Folders{applicationSupportFolder(),
                                                userKeyText(QString::fromLatin1(Memo::kLocalUserId))},
        fileDialog);
}

void ApplicationServices::startBackend(const AppConfig& config)
{
    const QString supportFolder = applicationSupportFolder();
    preferences = std::make_shared<PreferenceStoreFile>(supportFolder);
    BackendClientOptions options;
    options.projectUrl = QUrl(config.supabaseUrl());
    options.publishableKey = config.supabasePublishableKey();
    // The login's tokens live only in the system's secret store; without one the user signs in
    // again at every start.
    options.secretStore = std::make_shared<KeychainSecretStore>(QStringLiteral("com.orselbim.orsel_bim"));
    options.sessionFolder = supportFolder;
    options.timers = &timers;
    options.clock = systemUtcClock();
    backend = std::make_unique<BackendClient>(std::move(options));
}

void ApplicationServices::createNotifications()
{
    toasts = createDesktopToastLibrary();
    WindowsShell* windowShell = shell.get();
    auto isAppInForeground = [windowShell] {
        return windowShell->focused() && windowShell->visible() && !windowShell->minimized();
    };
    WindowsMemoNotificationService::Ports notificationPorts{toasts.get(), &processLauncher,
                                                            notificationSettingsCommand()};
    notifications = std::make_unique<WindowsMemoNotificationService>(*backend, isAppInForeground, shell->revealWindow(),
                                                                     notificationPorts);
}

ApplicationServices::~ApplicationServices()
{
    // The screens hold the adapters and the shell, which are members after the window: the
    // window's content goes first, while everything it refers to is still there.
    delete window.layout();
    qDeleteAll(window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

QCoro::Task<> ApplicationServices::start(AppConfig config)
{
    if (config.hasSupabase())
        startBackend(config);
    // A named local: GCC 12 destroys a braced temporary inside co_await twice.
    WindowsShell::Ports shellPorts{&windowManager,
                                   &tray,
                                   &screenInfo,
                                   QDir::tempPath(),
                                   [] { return trayIconAsset(); },
                                   color(colors::kWindowBackground)};
    shell = co_await WindowsShell::initialize(std::move(shellPorts));
    std::optional<OrselBimAppBackend> gateChain;
    if (backend && shell) {
        createNotifications();
        // Before any screen exists, so that the space of a toast whose click started the program
        // waits in the coordinator for the space gate.
        co_await notifications->start();
    }
    if (backend)
        gateChain = OrselBimAppBackend{backend.get(), notifications.get(), preferences, &fileDialog};
    root = std::make_unique<OrselBimApp>(shell.get(), ports, attachmentPicker.get(), config.isDevelopment(),
                                         std::move(gateChain), QUrl(config.serviceWebUrl()));
    root->build(&window);
}

int runApplication()
{
    keepFreedMemoryForReuse();
    // The program's own arguments have no effect: the entry takes none.
    int argc = 1;
    char programName[] = "orsel_bim";
    char* argv[] = {programName, nullptr};
    QApplication qtApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    prepareToolkit(qtApplication);

    std::optional<AppConfig> config;
    try {
        config = AppConfig::fromEnvironment();
        config->validate();
    } catch (const ConfigFormatError& error) {
        // A configuration that must not start stops here, before any window content exists.
        QTextStream(stderr) << "orsel_bim: " << error.message() << '\n';
        return 1;
    }
    // The program closes to the tray, so a second start is easy: with the same data folders it
    // shows the running program's window and ends instead of opening the same database twice.
    SingleInstanceGuard instance(applicationSupportFolder());
    if (instance.claim() == SingleInstanceGuard::Role::later)
        return 0;

    applyAppTheme(qtApplication, buildAppTheme());
    ApplicationServices services;
    QObject::connect(&instance, &SingleInstanceGuard::revealRequested, &services.window, [&services] {
        if (services.shell)
            services.shell->revealWindow()();
    });
    startWithoutWaiting(services.start(*config), QStringLiteral("Start-up failed: "));
    return QApplication::exec();
}

}  // namespace orsel
