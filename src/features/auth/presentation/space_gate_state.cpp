/*
 * Keeps one signed-in user's session consistent while slow work (loading spaces, opening the local
 * database, clearing a space) ends in an unpredictable order. Events from the lifecycle, the
 * toasts and the space list change members here, and changed() then makes the view ask screen()
 * again. At most one store is live; it leaves m_memoStore through retireStore(), which either
 * disposes it at once or waits for the view's next frame. The coroutines hold a QPointer to the
 * session or its controller and check it after waiting, because the session may be destroyed
 * meanwhile.
 */
#include "features/auth/presentation/space_gate_state.h"

#include "core/async/shared_run.h"
#include "core/async/start_without_waiting.h"
#include "core/log/debug_log.h"
#include "core/util/app_failure.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/push_notification_coordinator.h"
#include "features/auth/presentation/auth_presentation_support.h"
#include "features/memos/application/local_memo_data_failure.h"
#include "features/moderation/application/moderation_controller.h"
#include "features/spaces/application/space_controller.h"

#include <algorithm>

namespace orsel {
namespace {

const QString kRefreshFailed = QStringLiteral("Space refresh failed: ");
const QString kLocalDataFailed = QStringLiteral("Local memo data could not be opened: ");

[[nodiscard]] bool lists(const QList<SharedSpace>& spaces, const QString& spaceId)
{
    return std::any_of(spaces.cbegin(), spaces.cend(), [&](const SharedSpace& space) { return space.id() == spaceId; });
}

}  // namespace

// The name is taken from m_user, not from the moved parameter, so m_user has to stay declared
// before m_userName.
SpaceGateState::SpaceGateState(const SpaceGateConfig& config, SignedInUser user, FrameScheduler afterViewFrame,
                               QObject* parent)
    : QObject(parent), m_afterViewFrame(std::move(afterViewFrame)), m_lifecycle(config.ports.lifecycle),
      m_coordinator(config.pushNotificationCoordinator), m_moderation(config.moderationController),
      m_onDeleteAccount(config.onDeleteAccount), m_onClearNotifications(config.onClearNotifications),
      m_user(std::move(user)), m_userName(userDisplayName(m_user))
{
    if (m_lifecycle)
        connect(m_lifecycle, &AppLifecycle::stateChanged, this, &SpaceGateState::onLifecycleChanged);
    m_factory = config.memoStoreFactoryBuilder(m_user.id());
    m_spaceController = std::make_unique<SpaceController>(config.spaceRepository, config.spaceSelectionStore,
                                                          m_user.id(), m_userName);
    connect(m_spaceController.get(), &ChangeNotifier::changed, this, &SpaceGateState::onSpacesChanged);
    // A toast space that is already waiting goes into the first load instead of through
    // onPushNavigation(), so the start makes one load with that space as its preference. Later
    // toasts arrive through the connection.
    std::optional<QString> pendingSpaceId;
    if (m_coordinator) {
        pendingSpaceId = m_coordinator->takePendingSpaceId();
        connect(m_coordinator, &ChangeNotifier::changed, this, &SpaceGateState::onPushNavigation);
    }
    // Neither start waits for the other. Whichever ends first, screen() ranks the list's state
    // above the local data's, so the order of completion does not matter.
    startWithoutWaiting(m_spaceController->initialize(pendingSpaceId), QStringLiteral("Spaces could not be loaded: "));
    startWithoutWaiting(openLocalData(), kLocalDataFailed);
}

// Observing stops first so that nothing disposed below can call back into a half-released session.
// The factory comes last because the stores were made by it.
SpaceGateState::~SpaceGateState()
{
    stopObserving();
    if (m_memoStore) {
        m_memoStore->dispose();
        m_memoStore.reset();
    }
    // A retired store may still be waiting for a frame that never comes once the view is gone, so
    // it is deleted here directly. Null entries were already deleted by the event loop. One
    // retired with disposeNow may be disposed a second time here.
    for (const QPointer<SpaceMemoStore>& store : std::exchange(m_retiredStores, {})) {
        if (!store)
            continue;
        store->dispose();
        delete store.data();
    }
    m_spaceController->dispose();
    m_spaceController.reset();
    // A running deleteAccount() shares this object and still needs the factory for its remaining
    // steps. It reads the flag when it ends and disposes the factory then.
    if (m_accountDeletion)
        m_accountDeletion->disposeFactoryAfterwards = true;
    else
        m_factory->dispose();
}

// Calling it twice is harmless, since the second disconnect finds no connections. It must run
// while m_spaceController still exists.
void SpaceGateState::stopObserving()
{
    if (m_lifecycle)
        disconnect(m_lifecycle, nullptr, this, nullptr);
    if (m_coordinator)
        disconnect(m_coordinator, nullptr, this, nullptr);
    disconnect(m_spaceController.get(), nullptr, this, nullptr);
}

// The outcome is carried in one optional: empty means the database opened, true that it is
// damaged, false that it failed for another reason. With false, for example, m_localData becomes
// failed and screen() gives localDataUnavailable.
QCoro::Task<> SpaceGateState::openLocalData()
{
    QPointer<SpaceGateState> guard(this);
    // The factory lives as long as this run, whatever becomes of the session meanwhile.
    const std::shared_ptr<SpaceMemoStoreFactory> factory = m_factory;
    std::optional<bool> damaged;
    try {
        co_await factory->openLocalData();
    } catch (const LocalMemoDataFailure& failure) {
        debugLine(kLocalDataFailed + failure.message());
        damaged = failure.isDamaged();
    } catch (const std::exception& error) {
        debugLine(kLocalDataFailed + describeError(error));
        damaged = false;
    }
    if (!guard)
        co_return;
    m_localData = damaged ? LocalData::failed : LocalData::open;
    m_localDataDamaged = damaged.value_or(false);
    Q_EMIT changed();
}

// The state goes back to opening before the signal, so the view replaces the error screen before
// the new attempt has an answer.
void SpaceGateState::retryLocalData()
{
    m_localData = LocalData::opening;
    Q_EMIT changed();
    startWithoutWaiting(openLocalData(), kLocalDataFailed);
}

// The first rule that matches wins. With one space listed and damaged local data, the result is
// localDataDamaged, but addingSpace while the setup is shown. The selection is dereferenced
// without a check, which relies on a non-empty list having a selected space.
SpaceGateState::Screen SpaceGateState::screen() const
{
    const std::optional<QList<SharedSpace>>& spaces = m_spaceController->spaces();
    // An error counts only while there is no list. Once spaces are loaded, a failed refresh does
    // not replace the shown screen as long as the list is kept.
    if (!spaces)
        return m_spaceController->error() ? Screen::spacesFailed : Screen::loadingSpaces;
    if (spaces->isEmpty())
        return Screen::firstSpaceSetup;
    if (m_showingSpaceSetup)
        return Screen::addingSpace;
    // Only the inbox needs the local data: the spaces' own error and the setup page come first.
    if (m_localData == LocalData::opening)
        return Screen::openingLocalData;
    if (m_localData == LocalData::failed)
        return m_localDataDamaged ? Screen::localDataDamaged : Screen::localDataUnavailable;
    // No store is made for a space whose local data is still being cleared.
    const QString selectedId = m_spaceController->selectedSpace()->id();
    // Both sets are needed: m_clearing covers a clear in progress, m_leftSpaces a space whose
    // clear has ended but which the list still holds.
    if (m_clearing.contains(selectedId) || m_leftSpaces.contains(selectedId))
        return Screen::clearingSpace;
    return Screen::inbox;
}

// A store gets the user's name when it is made, so only a changed display name costs the store; a
// new e-mail alone keeps it. Without a live store there is nothing to keep, and the next one is
// made with the new name.
void SpaceGateState::setUser(const SignedInUser& user, bool keepStoreForOpenScreens)
{
    const QString name = userDisplayName(user);
    const bool nameChanged = name != m_userName;
    m_user = user;
    m_userName = name;
    if (nameChanged) {
        if (m_memoStore && keepStoreForOpenScreens)
            m_renamePending = true;
        else
            releaseStoreNow();
        m_spaceController->updateUserName(name);
    }
    // A kept page takes the new e-mail and names when it is drawn again.
    Q_EMIT changed();
}

// Does nothing if a store for another space was made in the meantime, because storeForSpace() then
// cleared the flag and that store has the new name.
void SpaceGateState::releaseRenamedStore()
{
    if (!m_renamePending)
        return;
    m_renamePending = false;
    releaseStoreNow();
    Q_EMIT changed();
}

std::optional<SharedSpace> SpaceGateState::selectedSpace() const
{
    return m_spaceController->selectedSpace();
}

void SpaceGateState::selectSpace(const QString& spaceId)
{
    m_spaceController->selectSpace(spaceId);
}

void SpaceGateState::setShowingSpaceSetup(bool showing)
{
    if (showing == m_showingSpaceSetup)
        return;
    m_showingSpaceSetup = showing;
    Q_EMIT changed();
}

// The store goes before the reload starts, so even a reload that returns the same spaces ends in a
// fresh inbox page.
void SpaceGateState::reloadSpaces(std::optional<QString> preferredSpaceId)
{
    releaseStoreNow();
    m_showingSpaceSetup = false;
    Q_EMIT changed();
    startWithoutWaiting(m_spaceController->retry(std::move(preferredSpaceId)), kRefreshFailed);
}

// Needs a selected space, as when screen() gives inbox; an empty selection must not reach this
// call.
SpaceMemoStore* SpaceGateState::storeForSelectedSpace()
{
    return storeForSpace(m_spaceController->selectedSpace()->id());
}

// For space "s1" and generation 3 the key is "s1:3". After a release and a new store it is "s1:4",
// so the view can tell that the old page must not be reused although the space is the same.
std::optional<QString> SpaceGateState::inboxKey() const
{
    const std::optional<SharedSpace> selected = m_spaceController->selectedSpace();
    if (!m_memoStore || !selected || selected->id() != m_memoStore->spaceId())
        return std::nullopt;
    return m_memoStore->spaceId() + QLatin1Char(':') + QString::number(m_inboxGeneration);
}

// The session keeps ownership of the returned store. The pointer is good only until the store is
// replaced or released, so callers that wait hold it in a QPointer.
SpaceMemoStore* SpaceGateState::storeForSpace(const QString& spaceId)
{
    const QMap<QString, QString> names = authorNamesForSpace(spaceId);
    if (m_memoStore && m_memoStore->spaceId() == spaceId) {
        // Told after the frame: this may run while the view draws, inside one of its page's own
        // callbacks, and the store's change would redraw that page under it.
        QPointer<SpaceMemoStore> store(m_memoStore.get());
        // The store may be retired before the frame passes, so the callback holds a weak pointer
        // and its own copy of the names.
        m_afterViewFrame([store, names] {
            if (store && !store->isDisposed())
                store->updateAuthorNames(names);
        });
        return m_memoStore.get();
    }
    // A new store carries the current name.
    m_renamePending = false;
    MemoStoreRequest request{names, m_user.id(), m_userName, spaceId};
    // Made before the old store is retired: if creation throws, m_memoStore still holds the old
    // one.
    std::unique_ptr<SpaceMemoStore> fresh = m_factory->createSpaceStore(std::move(request));
    // The generation is not raised, because the new space id already changes the inbox key.
    if (m_memoStore)
        retireStore(std::move(m_memoStore), false);
    m_memoStore = std::move(fresh);
    return m_memoStore.get();
}

// Uses the members of the listed space. If the list is not loaded or lacks the space, the map
// holds just the signed-in user, so at least that user's memos have a name.
QMap<QString, QString> SpaceGateState::authorNamesForSpace(const QString& spaceId) const
{
    QMap<QString, QString> names;
    const std::optional<QList<SharedSpace>>& spaces = m_spaceController->spaces();
    if (spaces) {
        for (const SharedSpace& space : *spaces) {
            if (space.id() != spaceId)
                continue;
            for (const SpaceMember& member : space.members())
                names.insert(member.userId(), member.displayName());
            return names;
        }
    }
    names.insert(m_user.id(), m_userName);
    return names;
}

// The order matters: the generation is raised before the signals so that slots read the new value,
// and the store is still live during both so that the view can let go of it. Only then is it
// disposed. Without a live store no signal goes out and the generation stays. changed() is left to
// the callers.
void SpaceGateState::releaseStoreNow()
{
    m_renamePending = false;
    if (!m_memoStore)
        return;
    ++m_inboxGeneration;
    Q_EMIT inboxGenerationChanged();
    Q_EMIT storeAboutToBeReleased();
    retireStore(std::move(m_memoStore), true);
}

// Takes ownership from the unique_ptr and leaves the deletion to the event loop; the list of weak
// pointers lets the destructor find what is still undeleted. Entries already deleted are pruned on
// each call so the list does not grow. The store must not be null.
void SpaceGateState::retireStore(std::unique_ptr<SpaceMemoStore> store, bool disposeNow)
{
    std::erase_if(m_retiredStores, [](const QPointer<SpaceMemoStore>& each) { return each.isNull(); });
    SpaceMemoStore* retired = store.release();
    m_retiredStores.emplace_back(retired);
    // Deleted from the event loop after the page and the screens that showed it, whose
    // deletions were queued first.
    if (disposeNow) {
        retired->dispose();
        retired->deleteLater();
        return;
    }
    // The outgoing page may still draw it during this frame.
    QPointer<SpaceMemoStore> guard(retired);
    m_afterViewFrame([guard] {
        if (!guard)
            return;
        guard->dispose();
        guard->deleteLater();
    });
}

void SpaceGateState::onSpacesChanged()
{
    const std::optional<QList<SharedSpace>>& spaces = m_spaceController->spaces();
    // Once the list drops a left space its mark goes too, so a space that is joined again later
    // can get a store. A list that is not loaded proves nothing about membership and changes
    // nothing.
    if (spaces)
        m_leftSpaces.removeIf([&](const QString& left) { return !lists(*spaces, left); });
    // Copying the id comes before the release, which disposes the store it is read from. The clear
    // registers in m_clearing before it first waits, so the changed() below already finds it while
    // it runs.
    if (m_memoStore && spaces && !lists(*spaces, m_memoStore->spaceId())) {
        // Left, deleted, or the user was removed from it.
        const QString spaceId = m_memoStore->spaceId();
        releaseStoreNow();
        startWithoutWaiting(clearSpaceOnce(spaceId), QStringLiteral("Local data of a lost space could not be cleared: "));
    }
    Q_EMIT changed();
}

void SpaceGateState::onLifecycleChanged()
{
    if (m_lifecycle && m_lifecycle->state() == AppLifecycleState::resumed)
        startWithoutWaiting(m_spaceController->refresh(), kRefreshFailed);
}

void SpaceGateState::onPushNavigation()
{
    if (!m_coordinator)
        return;
    if (const std::optional<QString> spaceId = m_coordinator->takePendingSpaceId())
        startWithoutWaiting(openPushSpace(*spaceId), kRefreshFailed);
}

// The generation rises even if the space is already selected: "s1:3" becomes "s1:4", which gives a
// new page over the same store. Selecting before the refresh shows a space that is already listed
// without waiting for the load.
QCoro::Task<> SpaceGateState::openPushSpace(QString spaceId)
{
    QPointer<SpaceController> controller = m_spaceController.get();
    // A fresh inbox of that space on its first tab, with nothing pushed over it.
    m_showingSpaceSetup = false;
    ++m_inboxGeneration;
    m_inboxTabIndex = InboxTabs::inbox;
    Q_EMIT inboxGenerationChanged();
    m_spaceController->selectSpace(spaceId);
    Q_EMIT changed();
    // A slot of the signals above may have ended the session, so the local weak pointer is tested
    // rather than a member.
    if (controller)
        co_await controller->refresh(spaceId);
}

// If the space list's listener and a leave both ask while a clear is in flight, the factory is
// called once and both await that run. A finished run is gone from m_clearing but stays in
// m_lastClear.
QCoro::Task<> SpaceGateState::clearSpaceOnce(QString spaceId)
{
    std::shared_ptr<SharedRun> run = m_clearing.value(spaceId);
    if (!run) {
        run = std::make_shared<SharedRun>(m_factory->clearSpace(spaceId));
        m_clearing.insert(spaceId, run);
        m_lastClear.insert(spaceId, run);
    }
    co_await awaitClear(spaceId, run);
}

QCoro::Task<> SpaceGateState::awaitClear(QString spaceId, std::shared_ptr<SharedRun> run)
{
    QPointer<SpaceGateState> guard(this);
    std::exception_ptr failure;
    try {
        co_await run->wait();
    } catch (...) {
        failure = std::current_exception();
    }
    // Several callers may await one run. The first to resume removes it and signals; the others no
    // longer find it. Comparing the run also keeps a newer clear of the same space from being
    // removed. A failed clear is removed as well, or the screen would stay on clearingSpace.
    if (guard && m_clearing.value(spaceId) == run) {
        m_clearing.remove(spaceId);
        Q_EMIT changed();
    }
    if (failure)
        std::rethrow_exception(failure);
}

// With spaces a, b and c listed, a and b left and a selected, a and b are marked and c becomes
// selected. If every listed space was left, the selection stays and the mark keeps screen() from
// giving inbox.
void SpaceGateState::hideLeftSpaces(const QStringList& spaceIds)
{
    if (m_memoStore && spaceIds.contains(m_memoStore->spaceId()))
        releaseStoreNow();
    const auto& spaces = m_spaceController->spaces();
    if (!spaces)
        return;
    const auto left = [&](const SharedSpace& space) { return spaceIds.contains(space.id()); };
    if (std::none_of(spaces->cbegin(), spaces->cend(), left))
        return;
    // A space still listed gets no store again: its local data is being cleared for good.
    for (const SharedSpace& space : *spaces) {
        if (left(space))
            m_leftSpaces.insert(space.id());
    }
    const std::optional<SharedSpace> selected = m_spaceController->selectedSpace();
    if (selected && left(*selected)) {
        const auto kept = std::find_if_not(spaces->cbegin(), spaces->cend(), left);
        if (kept != spaces->cend())
            m_spaceController->selectSpace(kept->id());
    }
    Q_EMIT changed();
}

}  // namespace orsel
