#pragma once

#include "core/config/app_config.h"
#include "core/platform/network_download_client.h"
#include "core/platform/file_dialog.h"
#include "core/platform/platform_ports.h"
#include "core/platform/qt_app_lifecycle.h"
#include "core/platform/qt_clipboard.h"
#include "core/platform/qt_process_launcher.h"
#include "core/platform/qt_screen_info.h"
#include "core/platform/qt_system_tray.h"
#include "core/platform/qt_timer_factory.h"
#include "core/platform/qt_url_launcher.h"
#include "core/platform/qt_window_manager.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

namespace orsel {

class BackendClient;
class FilePickerMemoAttachmentPicker;
class OrselBimApp;
class PreferenceStore;
class ToastLibrary;
class WindowsMemoNotificationService;
class WindowsShell;

// Everything the entry creates for one run, alive until the event loop ends: the window, the
// platform adapters, the backend client, the desktop shell and the root. Needs a QApplication.
struct ApplicationServices {
    QWidget window;
    QtWindowManager windowManager;
    QtSystemTray tray;
    QtScreenInfo screenInfo;
    QtUrlLauncher urlLauncher;
    QtProcessLauncher processLauncher;
    QtClipboard clipboard;
    QtAppLifecycle lifecycle;
    QtTimerFactory timers;
    QtFileDialog fileDialog;
    NetworkDownloadClient downloads;
    PlatformPorts ports;
    // The photo picker of the demonstration inbox, staging under the in-memory user's key.
    std::unique_ptr<FilePickerMemoAttachmentPicker> attachmentPicker;
    std::shared_ptr<PreferenceStore> preferences;
    // Only with a configured backend.
    std::unique_ptr<BackendClient> backend;
    std::unique_ptr<WindowsShell> shell;
    // Only with both a backend and a shell; the app gate releases the service, which outlives it.
    std::unique_ptr<ToastLibrary> toasts;
    std::unique_ptr<WindowsMemoNotificationService> notifications;
    std::unique_ptr<OrselBimApp> root;

    ApplicationServices();
    ~ApplicationServices();

    // Sets up the backend client when one is configured, then the shell (the window shows after
    // the first frame) and with both the memo toasts, and builds the root into the window.
    QCoro::Task<> start(AppConfig config);

private:
    void startBackend(const AppConfig& config);
    void createNotifications();
};

// The application entry: builds the Qt application, the configuration, the backend client,
// the desktop shell and the root, then runs the event loop. Answers the process exit code.
int runApplication();

}  // namespace orsel
