#pragma once

#include "core/platform/service_page_opener.h"

namespace orsel {

class AppLifecycle;
class Clipboard;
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
};

}  // namespace orsel
