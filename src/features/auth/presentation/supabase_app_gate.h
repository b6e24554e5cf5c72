#pragma once

#include "core/platform/platform_ports.h"
#include "core/platform/service_page_opener.h"
#include "core/presentation/keyed_slot.h"
#include "features/auth/domain/account_deletion_owned_space.h"
#include "features/auth/domain/auth_repository.h"
#include "features/memos/application/space_memo_store_factory.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace orsel {

class AuthController;
class MemoNotificationService;
class ModerationController;
class ModerationRepository;
class PendingAuthStateStore;
class RecentAccountStore;
class SpaceGate;
class SpaceRepository;
class PreferenceStore;
class SpaceSelectionStore;
class WindowsShell;

// Everything the application root hands to the app gate.
struct SupabaseAppGateConfig {
    std::shared_ptr<AuthRepository> authRepository;
    std::shared_ptr<RecentAccountStore> recentAccountStore;
    std::shared_ptr<PendingAuthStateStore> pendingAuthStateStore;
    std::shared_ptr<SpaceRepository> spaceRepository;
    std::shared_ptr<ModerationRepository> moderationRepository;
    SpaceMemoStoreFactoryBuilder memoStoreFactoryBuilder;
    std::shared_ptr<SpaceSelectionStore> spaceSelectionStore;
    WindowsShell* windowsShell = nullptr;
    // The memo toasts, or null without them. Made by the entry, released by this gate.
    MemoNotificationService* notificationService = nullptr;
    PlatformPorts ports;
    // The service's web pages of the sign-in, terms and settings screens.
    ServicePageOpener servicePages;
    // The computer's preference store, handed down to the memo screens.
    std::shared_ptr<PreferenceStore> preferences;
};

// The top of the gate chain whenever a backend exists: owns the one AuthController, shows the
// sign-in page, the new-password page or the signed-in user's terms gate (a new one for every
// user), turns the memo toasts on and off with the user and hands the account operations down.
class SupabaseAppGate final : public QWidget {
    Q_OBJECT

public:
    explicit SupabaseAppGate(SupabaseAppGateConfig config, QWidget* parent = nullptr);
    // From the inside out: the signed-in subtree, then the controller, then the toast service.
    ~SupabaseAppGate() override;

    [[nodiscard]] AuthController& controller() const { return *m_controller; }
    [[nodiscard]] QWidget* content() const { return m_slot.current(); }
    [[nodiscard]] SpaceGate* spaceGate() const;

private:
    void handleAuthChanged();
    void rebuild();
    QWidget* buildSpaceGate(ModerationController& moderation, QWidget* parent);
    QCoro::Task<> activatePushNotifications();
    QCoro::Task<> deactivatePushNotifications();

    QCoro::Task<> signOut();
    QCoro::Task<bool> updateProfile(ProfileUpdate update);
    QCoro::Task<bool> deleteAccount(AccountSuccessors successors);

    SupabaseAppGateConfig m_config;
    std::unique_ptr<AuthController> m_controller;
    std::optional<QString> m_lastUserId;
    QPointer<SpaceGate> m_spaceGate;
    KeyedSlot m_slot;
};

}  // namespace orsel
