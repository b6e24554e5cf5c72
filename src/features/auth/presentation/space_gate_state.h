#pragma once

#include "features/auth/domain/account_deletion_owned_space.h"
#include "features/auth/domain/signed_in_user.h"
#include "features/auth/presentation/space_gate_config.h"
#include "features/memos/domain/memo_space_destination.h"
#include "features/memos/presentation/page/inbox_tabs.h"
#include "features/memos/presentation/shared/memo_inbox_space.h"
#include "features/spaces/domain/shared_space.h"

#include <QCoroTask>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orsel {

class AppLifecycle;
class ModerationController;
class PushNotificationCoordinator;
class SharedRun;
class SpaceController;
class SpaceMemoStore;
class SpaceMemoStoreFactory;

// The session of one signed-in user behind the space gate: the user's memo store factory and
// SpaceController, the one live memo store with the inbox generation, the clears of spaces, a
// running account deletion and the toast hand-off. No widgets: the gate draws what
// screen() says, forwards the inbox's intents here and redraws on changed().
//
// Made in the order the gate's start takes (lifecycle, factory, SpaceController, the pending toast
// space, the first load and the opening of the local data) and released from the inside out: the
// stores, the SpaceController, then the factory, whose close waits for a running account deletion.
// Stores the view may still draw go after the view's next frame; all others go at once, after
// storeAboutToBeReleased() has let the view drop whatever shows them.
class SpaceGateState final : public QObject {
    Q_OBJECT

public:
    // What the gate shows, in the order the rules are tried.
    enum class Screen {
        loadingSpaces,
        spacesFailed,
        firstSpaceSetup,  // no space yet
        addingSpace,      // the user asked for the setup; a way back to the list
        openingLocalData,
        localDataDamaged,
        localDataUnavailable,
        clearingSpace,  // the selected space's local data is being cleared
        inbox,
    };
    // Runs a callback once the view has drawn its next frame, and only while the view lives. The
    // session says which releases wait for a frame; only the view knows when one has passed.
    using FrameScheduler = std::function<void(std::function<void()>)>;

    SpaceGateState(const SpaceGateConfig& config, SignedInUser user, FrameScheduler afterViewFrame,
                   QObject* parent = nullptr);
    ~SpaceGateState() override;

    // No longer follows the lifecycle, the toasts and the space list; the first step of the
    // teardown, which the gate takes before its page goes. The destructor takes it too.
    void stopObserving();

    [[nodiscard]] Screen screen() const;
    [[nodiscard]] SpaceController& spaceController() const { return *m_spaceController; }
    [[nodiscard]] SpaceMemoStoreFactory& memoStoreFactory() const { return *m_factory; }
    // The terms gate's controller while it lives.
    [[nodiscard]] ModerationController* moderationController() const;

    [[nodiscard]] const SignedInUser& user() const { return m_user; }
    [[nodiscard]] const QString& userName() const { return m_userName; }
    // A new name needs a store that carries it: the live store is released at once, or, while
    // screens open over the inbox show what became of it, kept until releaseRenamedStore().
    void setUser(const SignedInUser& user, bool keepStoreForOpenScreens);
    [[nodiscard]] bool isRenamePending() const { return m_renamePending; }
    void releaseRenamedStore();

    [[nodiscard]] std::optional<SharedSpace> selectedSpace() const;
    void selectSpace(const QString& spaceId);
    [[nodiscard]] bool isShowingSpaceSetup() const { return m_showingSpaceSetup; }
    void setShowingSpaceSetup(bool showing);
    // The retry of the load error and the setup page's reload after a space was made or joined.
    void reloadSpaces(std::optional<QString> preferredSpaceId);
    void retryLocalData();

    // The store of the shown inbox: the live one of the selected space, made now when the live
    // one belongs to another space, which then goes after the view's next frame.
    SpaceMemoStore* storeForSelectedSpace();
    [[nodiscard]] SpaceMemoStore* liveStore() const { return m_memoStore.get(); }
    // Raised to force a fresh inbox page.
    [[nodiscard]] int inboxGeneration() const { return m_inboxGeneration; }
    // The key of the inbox page that shows the live store: its space and the generation; none
    // while no store of the selected space is live.
    [[nodiscard]] std::optional<QString> inboxKey() const;
    // The tab the next inbox page opens on; a change redraws nothing.
    [[nodiscard]] int inboxTabIndex() const { return m_inboxTabIndex; }
    void setInboxTabIndex(int index) { m_inboxTabIndex = index; }

    [[nodiscard]] bool isClearingSpace(const QString& spaceId) const { return m_clearing.contains(spaceId); }
    [[nodiscard]] bool isDeletingAccount() const { return m_accountDeletion != nullptr; }

    [[nodiscard]] QList<MemoSpaceDestination> spaceDestinations() const;
    [[nodiscard]] QList<AccountDeletionOwnedSpace> ownedSpaces() const;

    // The operations behind the inbox's callbacks. Failures reach the caller.
    QCoro::Task<> handleNewMemoSeen();
    QCoro::Task<QList<MemoSpaceDestination>> refreshSpaceDestinations();
    QCoro::Task<> saveSharedMemo(SharedMemo memo);
    QCoro::Task<> blockMember(QString userId);
    QCoro::Task<> leaveSpace(QString spaceId);
    // False at once while another deletion runs.
    QCoro::Task<bool> deleteAccount(AccountSuccessors successors);

Q_SIGNALS:
    // What screen() gives, or what the shown screen draws, may have changed.
    void changed();
    // A fresh inbox is due: the screens pushed over the old one close with it.
    void inboxGenerationChanged();
    // The live store is about to be disposed: whatever shows it goes first.
    void storeAboutToBeReleased();

private:
    struct AccountDeletion {
        bool disposeFactoryAfterwards = false;
    };
    enum class LocalData { opening, open, failed };

    // No store is made before the user's local database has opened: a file that cannot be opened
    // (a damaged one above all) is told as a load error, never shown as an empty board.
    QCoro::Task<> openLocalData();
    SpaceMemoStore* storeForSpace(const QString& spaceId);
    [[nodiscard]] QMap<QString, QString> authorNamesForSpace(const QString& spaceId) const;
    // Raises the inbox generation and disposes the live store at once, after the view let go.
    void releaseStoreNow();
    void retireStore(std::unique_ptr<SpaceMemoStore> store, bool disposeNow);
    void onSpacesChanged();
    void onLifecycleChanged();
    void onPushNavigation();
    QCoro::Task<> openPushSpace(QString spaceId);
    // One clear per space at a time: every caller awaits the same run, the one in flight or else
    // a new one.
    QCoro::Task<> clearSpaceOnce(QString spaceId);
    // Awaits a clear of the space that is running or has run.
    QCoro::Task<> awaitClear(QString spaceId, std::shared_ptr<SharedRun> run);
    // Releases the store of a space among spaceIds, keeps a store from being made for those still
    // listed, and selects a space that is kept.
    void hideLeftSpaces(const QStringList& spaceIds);

    FrameScheduler m_afterViewFrame;
    // Watched only while they live: at the end of the process they may go first.
    QPointer<AppLifecycle> m_lifecycle;
    QPointer<PushNotificationCoordinator> m_coordinator;
    QPointer<ModerationController> m_moderation;
    std::function<QCoro::Task<bool>(AccountSuccessors)> m_onDeleteAccount;
    std::function<QCoro::Task<>()> m_onClearNotifications;
    SignedInUser m_user;
    QString m_userName;
    std::shared_ptr<SpaceMemoStoreFactory> m_factory;
    std::unique_ptr<SpaceController> m_spaceController;
    LocalData m_localData = LocalData::opening;
    bool m_localDataDamaged = false;
    bool m_showingSpaceSetup = false;
    std::unique_ptr<SpaceMemoStore> m_memoStore;
    // Replaced or released stores, disposed already or after the view's next frame and deleted
    // after whatever showed them.
    std::vector<QPointer<SpaceMemoStore>> m_retiredStores;
    int m_inboxGeneration = 0;
    int m_inboxTabIndex = InboxTabs::inbox;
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
};

}  // namespace orsel
