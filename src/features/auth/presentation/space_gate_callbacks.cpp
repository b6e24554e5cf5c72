// The operations that the space gate hands to the memo inbox: everything the memo screens may do
// beyond their store goes through one of these.
#include "features/auth/presentation/space_gate.h"

#include "core/async/shared_run.h"
#include "core/async/start_without_waiting.h"
#include "core/json/json.h"
#include "core/log/debug_log.h"
#include "core/util/app_failure.h"
#include "features/auth/presentation/auth_presentation_support.h"
#include "features/auth/presentation/invite_code_dialog.h"
#include "features/memos/application/memo_account_data_policy.h"
#include "features/moderation/application/moderation_controller.h"
#include "features/spaces/application/space_controller.h"

namespace orsel {
namespace {

QString metadataText(const Json& metadata, const char* key)
{
    const auto it = metadata.find(key);
    if (it == metadata.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

MemoSpaceDestination toSpaceDestination(const SharedSpace& space)
{
    return MemoSpaceDestination{space.id(), space.name(), space.newMemoCount(), space.isPersonal()};
}

QCoro::Task<> completed()
{
    co_return;
}

QCoro::Task<> resumeStore(QPointer<SpaceMemoStore> store)
{
    if (store && !store->isDisposed())
        co_await store->resumeSync();
}

QCoro::Task<std::optional<bool>> updateProfileThrough(std::function<QCoro::Task<bool>(ProfileUpdate)> update,
                                                      MemoProfileUpdate names)
{
    ProfileUpdate profile{names.fullName, names.nickname};
    co_return co_await update(std::move(profile));
}

AppFailure unavailable()
{
    return AppFailure(QStringLiteral("The space is no longer shown"));
}

QCoro::Task<> failedAction()
{
    throw unavailable();
    co_return;
}

QCoro::Task<QList<BlockedUser>> failedBlockedUsers()
{
    throw unavailable();
    co_return {};
}

}  // namespace

MemoInboxPageConfig SpaceGate::inboxConfig(const SharedSpace& space, SpaceMemoStore* store)
{
    MemoInboxPageConfig config;
    config.store = store;
    config.attachmentCache = &m_factory->userAttachmentCache();
    config.attachmentPicker = &m_factory->userAttachmentPicker();
    config.windowsShell = m_config.windowsShell;
    config.account = inboxAccount();
    config.moderation = inboxModeration();
    config.space = inboxSpace(space);
    config.onOpenNotificationSettings = m_config.onOpenNotificationSettings;
    config.initialTabIndex = m_inboxTabIndex;
    config.onTabChanged = [this](int index) { m_inboxTabIndex = index; };
    config.ports = m_config.ports;
    config.preferences = m_config.preferences;
    config.servicePages = m_config.servicePages;
    return config;
}

MemoInboxAccount SpaceGate::inboxAccount()
{
    MemoInboxAccount account;
    account.email = m_user.email();
    account.fullName = metadataText(m_user.metadata(), "full_name");
    account.nickname = metadataText(m_user.metadata(), "nickname");
    account.onSignOut = [this] {
        // Returns at once: the screens learn the result from the gate chain rebuilding.
        startWithoutWaiting(m_config.onSignOut(), QStringLiteral("Sign-out failed: "));
        return completed();
    };
    account.onUpdateProfile = [update = m_config.onUpdateProfile](MemoProfileUpdate names) {
        return updateProfileThrough(update, std::move(names));
    };
    account.onDeleteAccount = [this](AccountSuccessors successors) { return deleteAccount(std::move(successors)); };
    account.ownedSpaces = ownedSpaces();
    return account;
}

MemoInboxModeration SpaceGate::inboxModeration()
{
    MemoInboxModeration moderation;
    const QPointer<ModerationController> controller = m_moderation;
    moderation.onReportMemo = [controller](MemoReport report) {
        return controller ? controller->reportMemo(std::move(report)) : failedAction();
    };
    moderation.onReportMember = [controller](UserReport report) {
        return controller ? controller->reportUser(std::move(report)) : failedAction();
    };
    moderation.onBlockMember = [this](QString userId) { return blockMember(std::move(userId)); };
    moderation.loadBlockedUsers = [controller] {
        return controller ? controller->loadBlockedUsers() : failedBlockedUsers();
    };
    moderation.unblockUser = [controller](QString userId) {
        return controller ? controller->unblockUser(std::move(userId)) : failedAction();
    };
    return moderation;
}

MemoInboxSpace SpaceGate::inboxSpace(const SharedSpace& space)
{
    MemoInboxSpace shown;
    shown.id = space.id();
    shown.name = space.name();
    for (const SpaceMember& member : space.members())
        shown.members.append(
            MemoSpaceMember{member.userId(), member.displayName(), member.userId() == m_user.id(), member.isOwner()});
    shown.isOwner = space.isOwner();
    shown.isPersonal = space.isPersonal();

    shown.destinations = spaceDestinations();
    shown.refreshDestinations = [this] { return refreshSpaceDestinations(); };
    shown.onSelectSpace = [this](QString spaceId) { m_spaceController->selectSpace(spaceId); };
    shown.onAddSpace = [this] {
        m_showingSpaceSetup = true;
        rebuild();
    };
    if (!space.isPersonal()) {
        const QString spaceId = space.id();
        shown.onInviteMembers = [this, spaceId] {
            startWithoutWaiting(inviteMembers(spaceId), QStringLiteral("Member invitation failed: "));
            return completed();
        };
        shown.onLeaveSpace = [this, spaceId] { return leaveSpace(spaceId); };
    }
    // The seen reporter calls this after its own page is gone, so the gate may be gone as well.
    shown.onNewMemoSeen = [gate = QPointer<SpaceGate>(this)] { return gate ? gate->handleNewMemoSeen() : completed(); };
    shown.onSaveSharedMemo = [this](SharedMemo memo) { return saveSharedMemo(std::move(memo)); };
    return shown;
}

QList<MemoSpaceDestination> SpaceGate::spaceDestinations() const
{
    QList<MemoSpaceDestination> destinations;
    if (const auto& spaces = m_spaceController->spaces()) {
        for (const SharedSpace& space : *spaces)
            destinations.append(toSpaceDestination(space));
    }
    return destinations;
}

QList<AccountDeletionOwnedSpace> SpaceGate::ownedSpaces() const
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

QCoro::Task<> SpaceGate::handleNewMemoSeen()
{
    if (m_memoStore)
        m_spaceController->acknowledgeNewMemo(m_memoStore->spaceId());
    if (const auto clear = m_config.onClearNotifications)
        co_await clear();
}

QCoro::Task<QList<MemoSpaceDestination>> SpaceGate::refreshSpaceDestinations()
{
    QPointer<SpaceGate> guard(this);
    QPointer<SpaceController> controller = m_spaceController.get();
    co_await controller->refresh();
    if (!guard)
        co_return {};
    co_return spaceDestinations();
}

QCoro::Task<> SpaceGate::saveSharedMemo(SharedMemo memo)
{
    QPointer<SpaceGate> guard(this);
    NewMemo newMemo{memo.content, memo.dueOn, memo.remindAt, {}};
    if (m_memoStore && m_memoStore->spaceId() == memo.spaceId) {
        QPointer<SpaceMemoStore> store(m_memoStore.get());
        co_await store->addMemo(std::move(newMemo));
        co_return;
    }
    QPointer<SpaceMemoStore> store(storeForSpace(memo.spaceId));
    m_spaceController->selectSpace(memo.spaceId);
    m_showingSpaceSetup = false;
    rebuild();
    if (!store)
        co_return;
    co_await store->addMemo(std::move(newMemo));
}

QCoro::Task<> SpaceGate::blockMember(QString userId)
{
    QPointer<SpaceGate> guard(this);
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
    for (const QString& spaceId : shared) {
        co_await clearSpaceOnce(spaceId);
        if (!guard)
            co_return;
    }
    co_await controller->refresh();
}

void SpaceGate::hideLeftSpaces(const QStringList& spaceIds)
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
    rebuild();
}

QCoro::Task<> SpaceGate::leaveSpace(QString spaceId)
{
    QPointer<SpaceGate> guard(this);
    QPointer<SpaceController> controller = m_spaceController.get();
    const std::shared_ptr<SharedRun> earlierClear = m_lastClear.value(spaceId);
    try {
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
    } catch (const std::exception& error) {
        if (guard)
            showMessage(friendlyAuthError(error));
    }
}

QCoro::Task<> SpaceGate::inviteMembers(QString spaceId)
{
    QPointer<SpaceGate> guard(this);
    QPointer<SpaceController> controller = m_spaceController.get();
    try {
        const QString code = co_await controller->inviteTo(spaceId);
        if (!guard)
            co_return;
        InviteCodeDialogOptions options{QStringLiteral("멤버 초대"),
                                        QStringLiteral("초대 코드를 함께 사용할 멤버에게 전달해주세요."), code,
                                        QStringLiteral("확인"), true};
        co_await showInviteCodeDialog(this, std::move(options), m_config.ports.clipboard);
    } catch (const std::exception& error) {
        if (guard)
            showMessage(friendlyAuthError(error));
    }
}

QCoro::Task<bool> SpaceGate::deleteAccount(AccountSuccessors successors)
{
    // A second deletion never overlaps the first.
    if (m_accountDeletion)
        co_return false;
    const auto deletion = std::make_shared<AccountDeletion>();
    m_accountDeletion = deletion;
    // Held here too: when the deletion signs the user out, the gate goes before the deletion ends
    // and leaves the closing of the database to it.
    const std::shared_ptr<SpaceMemoStoreFactory> factory = m_factory;
    QPointer<SpaceGate> guard(this);

    AccountDeletionSteps steps;
    steps.clearLocalData = [factory] { return factory->clearAllLocalData(); };
    steps.deleteAccount = [onDeleteAccount = m_config.onDeleteAccount, successors] {
        return onDeleteAccount(successors);
    };
    steps.onCleanupError = [](const std::exception& error) {
        debugLine(QStringLiteral("Local data cleanup after account deletion failed: ") + describeError(error));
    };
    steps.releaseLocalStore = [guard] {
        if (guard)
            guard->releaseStoreNow();
        return completed();
    };
    steps.resumeLocalStore = [guard] { return resumeStore(guard ? guard->m_memoStore.get() : nullptr); };

    bool deleted = false;
    std::exception_ptr failure;
    try {
        deleted = co_await deleteAccountPreservingLocalDataOnFailure(std::move(steps));
    } catch (...) {
        failure = std::current_exception();
    }
    if (guard)
        m_accountDeletion.reset();
    if (deletion->disposeFactoryAfterwards)
        factory->dispose();
    if (failure)
        std::rethrow_exception(failure);
    co_return deleted;
}

}  // namespace orsel
