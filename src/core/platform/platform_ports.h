#pragma once

#include "core/time/clock.h"

#include <functional>
#include <memory>

namespace orsel {

class AppLifecycle;
class Clipboard;
class DownloadClient;
class ProcessLauncher;
class ScreenInfo;
class ShareReceiver;
class SystemTray;
class TimerFactory;
class UrlLauncher;
class WindowManager;

// The platform components that screens and controllers receive, handed down whole from the root
// through the gates to the memo screens; each takes what it needs. Non-owning: the application
// entry (or a test) owns the adapters and keeps them alive longer than every user.
struct PlatformPorts {
    WindowManager* windowManager = nullptr;
    SystemTray* tray = nullptr;
    ScreenInfo* screenInfo = nullptr;
    UrlLauncher* urlLauncher = nullptr;
    ProcessLauncher* processLauncher = nullptr;
    Clipboard* clipboard = nullptr;
    AppLifecycle* lifecycle = nullptr;
    TimerFactory* timers = nullptr;
    DownloadClient* downloads = nullptr;
    // A new receiver of shared text for each inbox page.
    std::function<std::unique_ptr<ShareReceiver>()> makeShareReceiver;
    // The local wall clock the screens draw against.
    Clock clock;
};

}  // namespace orsel
