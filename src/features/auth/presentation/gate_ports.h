#pragma once

#include "core/platform/service_page_opener.h"
#include "core/time/clock.h"

#include <functional>
#include <memory>

namespace orsel {

class AppLifecycle;
class Clipboard;
class ShareReceiver;
class DownloadClient;
class TimerFactory;
class UrlLauncher;

// The platform components that the gates hand to the screens they show. Non-owning: the
// application entry (or a test) keeps them alive longer than the gates.
struct GatePorts {
    AppLifecycle* lifecycle = nullptr;
    TimerFactory* timers = nullptr;
    UrlLauncher* urlLauncher = nullptr;
    Clipboard* clipboard = nullptr;
    // The terms and privacy pages of the sign-in and terms screens.
    ServicePageOpener servicePages;
    // The photos of the memo screens that are only at their download address.
    DownloadClient* downloads = nullptr;
    // A new receiver of shared text for each inbox page.
    std::function<std::unique_ptr<ShareReceiver>()> makeShareReceiver;
    // The local wall clock the screens draw against.
    Clock clock;
};

}  // namespace orsel
