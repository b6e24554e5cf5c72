#pragma once

#include "core/platform/platform_ports.h"
#include "core/platform/service_page_opener.h"
#include "core/presentation/keyed_slot.h"
#include "features/auth/domain/account_deletion_owned_space.h"
#include "features/auth/domain/auth_repository.h"
#include "features/auth/domain/signed_in_user.h"
#include "features/memos/application/space_memo_store_factory.h"
#include "features/memos/presentation/inbox/memo_inbox_page_config.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orsel {

class AppLifecycle;
class ModerationController;
class PreferenceStore;
class PushNotificationCoordinator;
class SharedRun;
class SharedSpace;
class SpaceController;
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

// What a signed-in user who accepted the terms sees: owns the user's memo store factory and
// SpaceController, keeps at most one live memo store (for the selected space) and shows the
// loading page, the load error, the space setup page or the memo inbox of the selected space.
// Every operation the memo screens may do beyond their store reaches them as a callback of this
// gate. Released stores are never left to a page or a pushed screen: whatever showed them goes
// first.
class SpaceGate final : public QWidget {
    Q_OBJECT

public:
    SpaceGate(SpaceGateConfig config, SignedInUser user, QWidget* parent = nullptr);
    // From the inside out: the page, the stores, the SpaceController, the factory.
    ~SpaceGate() override;

    // The app gate's session changed for the same user (a profile update, a token refresh).
    void updateUser(const SignedInUser& user);

    [[nodiscard]] SpaceController& spaceController() const { return *m_spaceController; }
    [[nodiscard]] SpaceMemoStore* liveStore() const { return m_memoStore.get(); }
    [[nodiscard]] SpaceMemoStoreFactory& memoStoreFactory() const { return *m_factory; }
    [[nodiscard]] int inboxGeneration() const { return m_inboxGeneration; }
    [[nodiscard]] QWidget* content() const { return m_slot.current(); }
    [[nodiscard]] bool isClearingSpace(const QString& spaceId) const { return m_clearing.contains(spaceId); }

private:
    struct AccountDeletion {
        bool disposeFactoryAfterwards = false;
    };
    enum class LocalData { opening, open, failed };

    void rebuild();
    // No store is made before the user's local database has opened: a file that cannot be opened
    // (a damaged one above all) is told as a load error, never shown as an empty board.
    QCoro::Task<> openLocalData();
    void retryLocalData();
    [[nodiscard]] bool showLocalDataState();
    void showInbox(const SharedSpace& space);
    [[nodiscard]] MemoInboxPageConfig inboxConfig(const SharedSpace& space, SpaceMemoStore* store);
    [[nodiscard]] MemoInboxAccount inboxAccount();
    [[nodiscard]] MemoInboxModeration inboxModeration();
    [[nodiscard]] MemoInboxSpace inboxSpace(const SharedSpace& space);
    SpaceMemoStore* storeForSpace(const QString& spaceId);
    [[nodiscard]] QMap<QString, QString> authorNamesForSpace(const QString& spaceId) const;
    // Releases the live store at once: a fresh inbox generation, the pushed screens closed and the
    // page taken down before the store is disposed.
    void releaseStoreNow();
    void retireStore(std::unique_ptr<SpaceMemoStore> store, bool disposeNow);
    void onSpacesChanged();
    void onLifecycleChanged();
    void onPushNavigation();
    // Replaces the store with the old user name once no screen is open over the inbox.
    void onRoutesChanged();
    QCoro::Task<> openPushSpace(QString spaceId);
    void reloadSpaces(std::optional<QString> preferredSpaceId);
    // One clear per space at a time: every caller awaits the same run, the one in flight or else
    // a new one.
    QCoro::Task<> clearSpaceOnce(QString spaceId);
    // Awaits a clear of the space that is running or has run.
    QCoro::Task<> awaitClear(QString spaceId, std::shared_ptr<SharedRun> run);
    void showMessage(const QString& text);
    [[nodiscard]] QList<MemoSpaceDestination> spaceDestinations() const;
    [[nodiscard]] QList<AccountDeletionOwnedSpace> ownedSpaces() const;

    // The callbacks of the memo inbox.
    QCoro::Task<> handleNewMemoSeen();
    QCoro::Task<QList<MemoSpaceDestination>> refreshSpaceDestinations();
    QCoro::Task<> saveSharedMemo(SharedMemo memo);
    QCoro::Task<> blockMember(QString userId);
    QCoro::Task<> leaveSpace(QString spaceId);
    // Releases the store of a space among spaceIds, keeps a store from being made for those still
    // listed, and selects a space that is kept.
    void hideLeftSpaces(const QStringList& spaceIds);
    QCoro::Task<> inviteMembers(QString spaceId);
    QCoro::Task<bool> deleteAccount(AccountSuccessors successors);

    SpaceGateConfig m_config;
    // Watched only while they live: at the end of the process they may go first.
    QPointer<AppLifecycle> m_lifecycle;
    QPointer<PushNotificationCoordinator> m_coordinator;
    SignedInUser m_user;
    QString m_userName;
    std::shared_ptr<SpaceMemoStoreFactory> m_factory;
    std::unique_ptr<SpaceController> m_spaceController;
    LocalData m_localData = LocalData::opening;
    bool m_localDataDamaged = false;
    QPointer<ModerationController> m_moderation;
    bool m_showingSpaceSetup = false;
    std::unique_ptr<SpaceMemoStore> m_memoStore;
    // Replaced or released stores, disposed already or after the next frame and deleted after
    // whatever showed them.
    std::vector<QPointer<SpaceMemoStore>> m_retiredStores;
    int m_inboxGeneration = 0;
    int m_inboxTabIndex = InboxTabs::inbox;
    // A change came while the setup page was making or joining a space.
    bool m_rebuildWhenSetupIdle = false;
    // The user's name changed while screens were open over the inbox: the store that carries the
    // old name is replaced once they are closed.
    bool m_renamePending = false;
    std::shared_ptr<AccountDeletion> m_accountDeletion;
    QHash<QString, std::shared_ptr<SharedRun>> m_clearing;
    // The latest clear of each space, also after it ended, so that a leave can tell whether the
    // membership listener has cleared the space for it already.
    QHash<QString, std::shared_ptr<SharedRun>> m_lastClear;
    // Spaces the user left that the list still shows: the reload after a leave may be overtaken
    // by another one that ends later. No store is made for them again.
    QSet<QString> m_leftSpaces;
    KeyedSlot m_slot;
};

}  // namespace orsel
