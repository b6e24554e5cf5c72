#pragma once

#include "core/platform/platform_ports.h"
#include "core/platform/service_page_opener.h"
#include "features/auth/domain/account_deletion_owned_space.h"
#include "features/auth/domain/auth_repository.h"
#include "features/memos/application/space_memo_store_factory.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace orsel {

class ModerationController;
class PreferenceStore;
class PushNotificationCoordinator;
class SpaceRepository;
class SpaceSelectionStore;
class WindowsShell;

// Everything the terms gate's builder hands to the space gate.
struct SpaceGateConfig {
    SpaceMemoStoreFactoryBuilder memoStoreFactoryBuilder;
    std::shared_ptr<SpaceRepository> spaceRepository;
    std::shared_ptr<SpaceSelectionStore> spaceSelectionStore;
    // The terms gate's controller, which outlives the space gate.
    ModerationController* moderationController = nullptr;
    // The app gate's account operations.
    std::function<QCoro::Task<>()> onSignOut;
    std::function<QCoro::Task<bool>(ProfileUpdate)> onUpdateProfile;
    std::function<QCoro::Task<bool>(AccountSuccessors)> onDeleteAccount;
    // Empty without memo toasts.
    std::function<QCoro::Task<>()> onClearNotifications;
    // Empty also where the desktop has no notification settings page that could be opened.
    std::function<void()> onOpenNotificationSettings;
    WindowsShell* windowsShell = nullptr;
    PushNotificationCoordinator* pushNotificationCoordinator = nullptr;
    PlatformPorts ports;
    // The service's web pages of the settings screen.
    ServicePageOpener servicePages;
    // The computer's preference store, handed to each inbox page.
    std::shared_ptr<PreferenceStore> preferences;
};

}  // namespace orsel
