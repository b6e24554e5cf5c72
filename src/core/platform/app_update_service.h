#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orsel {

// What an update check would report; never produced on this platform.
struct AppUpdateManifest {
    QString version;
};

// The update check over the channel "orsel_bim/app_update". The desktop has no such channel:
// the check answers none at once and sends nothing anywhere.
class AndroidAppUpdateService final {
public:
    static constexpr const char* kChannelName = "orsel_bim/app_update";

    QCoro::Task<std::optional<AppUpdateManifest>> checkForUpdate();
};

}  // namespace orsel
