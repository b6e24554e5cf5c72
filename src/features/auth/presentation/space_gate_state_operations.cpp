// The operations behind the callbacks that the space gate hands to the memo inbox.
#include "features/auth/presentation/space_gate_state.h"

#include "core/async/shared_run.h"
#include "core/log/debug_log.h"
#include "core/util/app_failure.h"
#include "features/memos/application/memo_account_data_policy.h"
#include "features/moderation/application/moderation_controller.h"
#include "features/spaces/application/space_controller.h"

#include <algorithm>

namespace orsel {
namespace {

MemoSpaceDestination toSpaceDestination(const SharedSpace& space)
{
    return MemoSpaceDestination{space.id(), space.name(), space.newMemoCount(), space.isPersonal()};
}

// Lets a step that finishes synchronously be returned where a task is expected.
QCoro::Task<> completed()
{
    co_return;
}

// The weak pointer is a parameter by value, so it lives in the coroutine itself. A null or
// disposed store ends the task at once.
QCoro::Task<> resumeStore(QPointer<SpaceMemoStore> store)
{
    if (store && !store->isDisposed())
        co_await store->resumeSync();
}

}  // namespace

ModerationController* SpaceGateState::moderationController() const
{
    return m_moderation;
}

QList<MemoSpaceDestination> SpaceGateState::spaceDestinations() const
{
    QList<MemoSpaceDestination> destinations;
    if (const auto& spaces = m_spaceController->spaces()) {
        for (const SharedSpace& space : *spaces)
            destinations.append(toSpaceDestination(space));
    }
    return destinations;
}

// Lists just the spaces that need a successor: owned, not personal and with at least one other
// member. An owner who is alone in space A and shares space B with one member gets B alone, with
// that member as the candidate. The result is empty while the list is not loaded.
QList<AccountDeletionOwnedSpace> SpaceGateState::ownedSpaces() const
{
    QList<AccountDeletionOwnedSpace> owned;
    const auto& spaces = m_spaceController->spaces();
    if (!spaces)
        return owned;
    for (const SharedSpace& space : *spaces) {
        if (!space.isOwner() || space.isPersonal())
            continue;
        QList<AccountDeletionCandidate> candidates;
        for (const SpaceMember& member : space.members()) {
            if (member.userId() != m_user.id())
                candidates.append(AccountDeletionCandidate(member.userId(), member.displayName()));
        }
        if (!candidates.isEmpty())
            owned.append(AccountDeletionOwnedSpace(space.id(), space.name(), std::move(candidates)));
    }
    return owned;
}

QCoro::Task<> SpaceGateState::handleNewMemoSeen()
{
    if (m_memoStore)
        m_spaceController->acknowledgeNewMemo(m_memoStore->spaceId());
    // The function is copied into the coroutine, so it stays alive during the wait even if the
    // session and its member are destroyed. An empty function skips the step.
    if (const auto clear = m_onClearNotifications)
        co_await clear();
}

QCoro::Task<QList<MemoSpaceDestination>> SpaceGateState::refreshSpaceDestinations()
{
    QPointer<SpaceGateState> guard(this);
    QPointer<SpaceController> controller = m_spaceController.get();
    co_await controller->refresh();
    // The list belongs to the session's controller, so a session that ended during the refresh
    // gives an empty result instead of reading it.
    if (!guard)
        co_return {};
    co_return spaceDestinations();
}

QCoro::Task<> SpaceGateState::saveSharedMemo(SharedMemo memo)
{
    QPointer<SpaceGateState> guard(this);
    NewMemo newMemo{memo.content, memo.dueOn, memo.remindAt, {}};
    // A memo for the live store's space is added in place, without touching the selection, the
    // setup page or the shown inbox.
    if (m_memoStore && m_memoStore->spaceId() == memo.spaceId) {
        QPointer<SpaceMemoStore> store(m_memoStore.get());
        co_await store->addMemo(std::move(newMemo));
        co_return;
    }
    // The store is made before the selection changes, so the inbox drawn for the new selection
    // finds this same store live and reuses it.
    QPointer<SpaceMemoStore> store(storeForSpace(memo.spaceId));
    m_spaceController->selectSpace(memo.spaceId);
    m_showingSpaceSetup = false;
    Q_EMIT changed();
    // Slots of changed() may have released the store, so it is checked again before the memo is
    // added.
    if (!store)
        co_return;
    co_await store->addMemo(std::move(newMemo));
}

// The shared spaces are collected before the block, since the list may have dropped them by the
// time it returns. Personal spaces are left out. Without a moderation controller nothing is
// blocked or cleared.
QCoro::Task<> SpaceGateState::blockMember(QString userId)
{
    QPointer<SpaceGateState> guard(this);
    QPointer<ModerationController> moderation = m_moderation;
    QPointer<SpaceController> controller = m_spaceController.get();
    QStringList shared;
    if (const auto& spaces = m_spaceController->spaces()) {
        for (const SharedSpace& space : *spaces) {
            if (space.isPersonal())
                continue;
            if (std::any_of(space.members().cbegin(), space.members().cend(),
                            [&](const SpaceMember& member) { return member.userId() == userId; }))
                shared.append(space.id());
        }
    }
    if (!moderation)
        co_return;
    co_await moderation->blockUser(userId);
    if (!guard)
        co_return;
    // Blocking takes the user out of every space shared with the blocked member; the list may
    // still hold them until the membership stream says so.
    hideLeftSpaces(shared);
    // The spaces were hidden first so that no store opens on data being cleared. They are cleared
    // one after another, and a failure ends the loop, skips the refresh and reaches the caller.
    for (const QString& spaceId : shared) {
        co_await clearSpaceOnce(spaceId);
        if (!guard)
            co_return;
    }
    co_await controller->refresh();
}

QCoro::Task<> SpaceGateState::leaveSpace(QString spaceId)
{
    QPointer<SpaceGateState> guard(this);
    QPointer<SpaceController> controller = m_spaceController.get();
    // Remembered before the leave because a space that was left and joined again already has an
    // old clear on record. If that run is still the latest afterwards, the listener has started
    // nothing and a clear is due; a different run belongs to this leave and is awaited instead,
    // even if it has ended.
    const std::shared_ptr<SharedRun> earlierClear = m_lastClear.value(spaceId);
    co_await controller->leaveSpace(spaceId);
    if (!guard)
        co_return;
    // Usually released and being cleared already: the reload that follows the leave no longer
    // lists the space, and the listener of the list has started the clear, maybe even ended it.
    hideLeftSpaces({spaceId});
    const std::shared_ptr<SharedRun> latestClear = m_lastClear.value(spaceId);
    if (latestClear != earlierClear)
        co_await awaitClear(spaceId, latestClear);
    else
        co_await clearSpaceOnce(spaceId);
}

// The marker is set before the first wait, so a second call made while this one runs sees it and
// returns false.
QCoro::Task<bool> SpaceGateState::deleteAccount(AccountSuccessors successors)
{
    // A second deletion never overlaps the first.
    if (m_accountDeletion)
        co_return false;
    const auto deletion = std::make_shared<AccountDeletion>();
    m_accountDeletion = deletion;
    // Held here too: when the deletion signs the user out, the session goes before the deletion
    // ends and leaves the closing of the database to it.
    const std::shared_ptr<SpaceMemoStoreFactory> factory = m_factory;
    QPointer<SpaceGateState> guard(this);

    // The steps capture copies of the factory, the callback and the successors instead of this,
    // because signing out can destroy the session between two steps. The two store steps reach the
    // session through the guard and do nothing once it is gone.
    AccountDeletionSteps steps;
    steps.clearLocalData = [factory] { return factory->clearAllLocalData(); };
    steps.deleteAccount = [onDeleteAccount = m_onDeleteAccount, successors] { return onDeleteAccount(successors); };
    steps.onCleanupError = [](const std::exception& error) {
        debugLine(QStringLiteral("Local data cleanup after account deletion failed: ") + describeError(error));
    };
    steps.releaseLocalStore = [guard] {
        if (guard)
            guard->releaseStoreNow();
        return completed();
    };
    // The release step emptied m_memoStore, so there is something to resume only if the view has
    // asked for a store since.
    steps.resumeLocalStore = [guard] { return resumeStore(guard ? guard->m_memoStore.get() : nullptr); };

    bool deleted = false;
    // The exception is held back so that the marker and the factory are settled after a failure
    // too, and is thrown again at the end.
    std::exception_ptr failure;
    try {
        deleted = co_await deleteAccountPreservingLocalDataOnFailure(std::move(steps));
    } catch (...) {
        failure = std::current_exception();
    }
    // If the session lives on, it drops its marker and keeps the factory. If it was destroyed
    // midway, its destructor set disposeFactoryAfterwards and left the factory open, so it is
    // disposed here, after the last step that uses it.
    if (guard)
        m_accountDeletion.reset();
    if (deletion->disposeFactoryAfterwards)
        factory->dispose();
    if (failure)
        std::rethrow_exception(failure);
    co_return deleted;
}

}  // namespace orsel
