#include "main/application_entry.h"

#include "app/orsel_bim_app.h"
#include "core/async/start_without_waiting.h"
#include "core/config/app_config.h"
#include "core/platform/platform_ports.h"
#include "core/platform/qt_app_lifecycle.h"
#include "core/platform/qt_clipboard.h"
#include "core/platform/qt_process_launcher.h"
#include "core/platform/qt_screen_info.h"
#include "core/platform/qt_system_tray.h"
#include "core/platform/qt_timer_factory.h"
#include "core/platform/qt_url_launcher.h"
#include "core/platform/qt_window_manager.h"
#include "core/platform/windows_shell.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/brand_artwork.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTextStream>

#include <memory>

namespace orsel {
namespace {

// Everything the entry creates lives here until the event loop ends.
struct Application {
    QWidget window;
    QtWindowManager windowManager{&window};
    QtSystemTray tray;
    QtScreenInfo screenInfo;
    QtUrlLauncher urlLauncher;
    QtProcessLauncher processLauncher;
    QtClipboard clipboard;
    QtAppLifecycle lifecycle{&window};
    QtTimerFactory timers;
    PlatformPorts ports;
    std::unique_ptr<WindowsShell> shell;
    std::unique_ptr<OrselBimApp> root;

    Application()
    {
        window.setObjectName(QStringLiteral("mainWindow"));
        ports = PlatformPorts{&windowManager,   &tray,      &screenInfo, &urlLauncher,
                              &processLauncher, &clipboard, &lifecycle,  &timers};
    }
};

QCoro::Task<> start(Application& app, AppConfig config)
{
    app.shell = co_await WindowsShell::initialize(WindowsShell::Ports{
        &app.windowManager, &app.tray, &app.screenInfo, QDir::tempPath(), [] { return trayIconAsset(); }});
    app.root = std::make_unique<OrselBimApp>(app.shell.get(), app.ports, config.isDevelopment());
    app.root->build(&app.window);
}

}  // namespace

int runApplication()
{
    // The program's own arguments have no effect: the entry takes none.
    int argc = 1;
    char programName[] = "orsel_bim";
    char* argv[] = {programName, nullptr};
    QApplication qtApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    std::optional<AppConfig> config;
    try {
        config = AppConfig::fromEnvironment();
        config->validate();
    } catch (const ConfigFormatError& error) {
        // A configuration that must not start stops here, before any window content exists.
        QTextStream(stderr) << "orsel_bim: " << error.message() << '\n';
        return 1;
    }
    if (config->hasSupabase()) {
        // The backend path needs the sign-in gate; the build refuses this configuration already.
        QTextStream(stderr) << "orsel_bim: this build cannot sign in to a backend yet.\n";
        return 1;
    }

    applyAppTheme(qtApplication, buildAppTheme());
    Application app;
    startWithoutWaiting(start(app, *config), QStringLiteral("Start-up failed: "));
    return QApplication::exec();
}

}  // namespace orsel
