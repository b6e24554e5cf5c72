/*
 * Completes every update check at once with no manifest.
 */
#include "core/platform/app_update_service.h"

namespace orsel {

QCoro::Task<std::optional<AppUpdateManifest>> AndroidAppUpdateService::checkForUpdate()
{
    co_return std::nullopt;
}

}  // namespace orsel
