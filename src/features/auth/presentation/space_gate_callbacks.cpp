// The fields and callbacks that the space gate hands to the memo inbox: everything the memo screens
// may do beyond their store goes through one of these, and on to the gate's state.
#include "features/auth/presentation/space_gate.h"

#include "core/async/start_without_waiting.h"
#include "core/json/json.h"
#include "core/util/app_failure.h"
#include "features/auth/presentation/auth_presentation_support.h"
#include "features/auth/presentation/invite_code_dialog.h"
#include "features/auth/presentation/space_gate_state.h"
#include "features/memos/application/space_memo_store_factory.h"
#include "features/moderation/application/moderation_controller.h"
#include "features/spaces/application/space_controller.h"

namespace orsel {
namespace {

// Reads one metadata entry as text. A missing or null entry gives an empty string. A string is
// taken by value because dump would keep its JSON quotes; other types are dumped, so 42 becomes
// "42" and true becomes "true".
QString metadataText(const Json& metadata, const char* key)
{
    const auto it = metadata.find(key);
    if (it == metadata.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// For callbacks that must return a task but have nothing to wait for.
QCoro::Task<> completed()
{
    co_return;
}

// Update and names are taken by value because they must live in the coroutine until the awaited
// call ends, even if the page and its callback are gone by then. The bool is wrapped on return, so
// the optional from here holds a value whenever the task succeeds.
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
    // Never reached, but it makes this function a coroutine. The exception is therefore kept in
    // the task and thrown where the task is awaited; without this line it would leave the call
    // itself.
    co_return;
}

QCoro::Task<QList<BlockedUser>> failedBlockedUsers()
{
    throw unavailable();
    co_return {};
}

}  // namespace

// Runs for a new inbox page and again, through showInbox, to refresh a kept one, so it must only
// read the state. The store, cache and picker are passed as plain pointers to objects the page
// does not own.
MemoInboxPageConfig SpaceGate::inboxConfig(const SharedSpace& space, SpaceMemoStore* store)
{
    MemoInboxPageConfig config;
    config.store = store;
    config.attachmentCache = &m_state->memoStoreFactory().userAttachmentCache();
    config.attachmentPicker = &m_state->memoStoreFactory().userAttachmentPicker();
    config.windowsShell = m_config.windowsShell;
    config.account = inboxAccount();
    config.moderation = inboxModeration();
    config.space = inboxSpace(space);
    config.onOpenNotificationSettings = m_config.onOpenNotificationSettings;
    // The tab index lives in the state, so a page that replaces another opens on the tab last
    // reported through onTabChanged.
    config.initialTabIndex = m_state->inboxTabIndex();
    config.onTabChanged = [this](int index) { m_state->setInboxTabIndex(index); };
    config.ports = m_config.ports;
    config.preferences = m_config.preferences;
    config.servicePages = m_config.servicePages;
    return config;
}

// The names and e-mail are copies taken now; a later change of the user reaches a page only
// through another inboxConfig.
MemoInboxAccount SpaceGate::inboxAccount()
{
    const SignedInUser& user = m_state->user();
    MemoInboxAccount account;
    account.email = user.email();
    account.fullName = metadataText(user.metadata(), "full_name");
    account.nickname = metadataText(user.metadata(), "nickname");
    account.onSignOut = [this] {
        // Returns at once: the screens learn the result from the gate chain rebuilding.
        signOut();
        return completed();
    };
    // Captures a copy of the callback and not the gate, so an update can still start and finish
    // after the gate is gone.
    account.onUpdateProfile = [update = m_config.onUpdateProfile](MemoProfileUpdate names) {
        return updateProfileThrough(update, std::move(names));
    };
    account.onDeleteAccount = [this](AccountSuccessors successors) {
        return m_state->deleteAccount(std::move(successors));
    };
    account.ownedSpaces = m_state->ownedSpaces();
    return account;
}

// The callbacks that use the controller hold it by QPointer and test it on each call. Once it is
// deleted they return a task that fails when awaited, which the caller can handle like any other
// failed action. Blocking a member goes through the gate's state instead.
MemoInboxModeration SpaceGate::inboxModeration()
{
    MemoInboxModeration moderation;
    const QPointer<ModerationController> controller = m_state->moderationController();
    moderation.onReportMemo = [controller](MemoReport report) {
        return controller ? controller->reportMemo(std::move(report)) : failedAction();
    };
    moderation.onReportMember = [controller](UserReport report) {
        return controller ? controller->reportUser(std::move(report)) : failedAction();
    };
    moderation.onBlockMember = [this](QString userId) { return m_state->blockMember(std::move(userId)); };
    moderation.loadBlockedUsers = [controller] {
        // Both branches must have the same task type, hence a separate failing coroutine for the
        // list.
        return controller ? controller->loadBlockedUsers() : failedBlockedUsers();
    };
    moderation.unblockUser = [controller](QString userId) {
        return controller ? controller->unblockUser(std::move(userId)) : failedAction();
    };
    return moderation;
}

MemoInboxSpace SpaceGate::inboxSpace(const SharedSpace& space)
{
    const QString userId = m_state->user().id();
    MemoInboxSpace shown;
    shown.id = space.id();
    shown.name = space.name();
    // The third field marks the signed-in user: with user "u2" and members "u1" and "u2", it is
    // false, then true.
    for (const SpaceMember& member : space.members())
        shown.members.append(
            MemoSpaceMember{member.userId(), member.displayName(), member.userId() == userId, member.isOwner()});
    shown.isOwner = space.isOwner();
    shown.isPersonal = space.isPersonal();

    shown.destinations = m_state->spaceDestinations();
    shown.refreshDestinations = [this] { return m_state->refreshSpaceDestinations(); };
    shown.onSelectSpace = [this](QString spaceId) { m_state->selectSpace(spaceId); };
    shown.onAddSpace = [this] { m_state->setShowingSpaceSetup(true); };
    // For a personal space the invite and leave callbacks stay empty. The id is copied because the
    // space reference need not outlive this call, while the callbacks run later.
    if (!space.isPersonal()) {
        const QString spaceId = space.id();
        shown.onInviteMembers = [this, spaceId] {
            // Started on its own, so the caller's task ends at once and does not stay open as long
            // as the invite dialog does.
            startWithoutWaiting(inviteMembers(spaceId), QStringLiteral("Member invitation failed: "));
            return completed();
        };
        shown.onLeaveSpace = [this, spaceId] { return leaveSpace(spaceId); };
    }
    // The seen reporter calls this after its own page is gone, so the gate may be gone as well.
    shown.onNewMemoSeen = [state = QPointer<SpaceGateState>(m_state.get())] {
        return state ? state->handleNewMemoSeen() : completed();
    };
    shown.onSaveSharedMemo = [this](SharedMemo memo) { return m_state->saveSharedMemo(std::move(memo)); };
    return shown;
}

// A failure is shown as a message and not passed on, so the returned task completes normally
// whether or not the space was left. The guard is needed because the gate can be destroyed during
// the wait.
QCoro::Task<> SpaceGate::leaveSpace(QString spaceId)
{
    QPointer<SpaceGate> guard(this);
    QPointer<SpaceGateState> state = m_state.get();
    try {
        co_await state->leaveSpace(spaceId);
    } catch (const std::exception& error) {
        if (guard)
            showMessage(friendlyAuthError(error));
    }
}

QCoro::Task<> SpaceGate::inviteMembers(QString spaceId)
{
    QPointer<SpaceGate> guard(this);
    QPointer<SpaceController> controller = &m_state->spaceController();
    try {
        const QString code = co_await controller->inviteTo(spaceId);
        // The code can arrive after the gate is gone; it is then not shown, since the dialog needs
        // the gate as its context and m_config for the clipboard.
        if (!guard)
            co_return;
        InviteCodeDialogOptions options{QStringLiteral("멤버 초대"),
                                        QStringLiteral("초대 코드를 함께 사용할 멤버에게 전달해주세요."), code,
                                        QStringLiteral("확인"), true};
        // The wait lasts until the dialog closes, and a failure while showing it reaches the same
        // catch as a failed invitation. After it, the gate is used only behind the guard.
        co_await showInviteCodeDialog(this, std::move(options), m_config.ports.clipboard);
    } catch (const std::exception& error) {
        if (guard)
            showMessage(friendlyAuthError(error));
    }
}

}  // namespace orsel
