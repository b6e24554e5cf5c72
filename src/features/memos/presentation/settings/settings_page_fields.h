#pragma once

#include "features/auth/domain/account_deletion_owned_space.h"
#include "features/memos/presentation/shared/memo_inbox_account.h"
#include "features/memos/presentation/shared/memo_inbox_moderation.h"
#include "features/moderation/domain/blocked_user.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace orsel {

class MemoStore;

// What the account page shows and may do: who is signed in and the account operations of the
// gates. An empty callback means the operation is not offered.
struct AccountPageFields {
    QString displayName;
    QString email;
    QString fullName;
    QString nickname;
    std::function<QCoro::Task<std::optional<bool>>(MemoProfileUpdate)> onUpdateProfile;
    std::function<QCoro::Task<>()> onSignOut;
    std::function<QCoro::Task<bool>(AccountSuccessors)> onDeleteAccount;
    QList<AccountDeletionOwnedSpace> ownedSpaces;
};

// The blocked users and their unblocking; the page is offered only with both.
struct BlockedUsersFields {
    std::function<QCoro::Task<QList<BlockedUser>>()> loadBlockedUsers;
    std::function<QCoro::Task<>(QString userId)> unblockUser;
};

// Awaits callback while holding a copy of it, so that a callback that is a coroutine itself keeps
// its captures until it ends.
QCoro::Task<> runHeld(std::function<QCoro::Task<>()> callback);

// Whether the inbox's account or moderation part offers the account page or the blocked users.
[[nodiscard]] bool offersAccountPage(const MemoInboxAccount& account);
[[nodiscard]] bool offersBlockedUsers(const MemoInboxModeration& moderation);

// The account page's fields of an inbox's account and store: names trimmed, the display name
// falling back from the nickname to the full name to the store's user name.
[[nodiscard]] AccountPageFields accountPageFieldsOf(const MemoInboxAccount& account, const MemoStore& store);

}  // namespace orsel
