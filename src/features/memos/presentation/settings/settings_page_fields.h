#pragma once

#include "features/auth/domain/account_deletion_owned_space.h"
#include "features/memos/presentation/shared/memo_inbox_account.h"
#include "features/memos/presentation/shared/memo_inbox_moderation.h"
#include "features/memos/presentation/shared/memo_inbox_space.h"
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

// Everything the settings page is rebuilt from, as the inbox fills it.
struct SettingsPageFields {
    bool canInvite = false;
    std::function<QCoro::Task<>()> onInviteMembers;
    std::function<void()> onOpenNotificationSettings;
    AccountPageFields account;
    BlockedUsersFields blocked;
    std::function<void(QString path)> onOpenServicePage;

    [[nodiscard]] bool offersAccount() const
    {
        return account.onUpdateProfile || account.onSignOut || account.onDeleteAccount;
    }
    [[nodiscard]] bool offersBlockedUsers() const { return blocked.loadBlockedUsers && blocked.unblockUser; }
};

// Awaits callback while holding a copy of it, so that a callback that is a coroutine itself keeps
// its captures until it ends.
QCoro::Task<> runHeld(std::function<QCoro::Task<>()> callback);

// The fields of an inbox with the parts of its config and its store: names trimmed, the display
// name falling back from the nickname to the full name to the store's user name.
[[nodiscard]] SettingsPageFields settingsPageFieldsOf(const MemoInboxAccount& account,
                                                      const MemoInboxModeration& moderation,
                                                      const MemoInboxSpace& space, const MemoStore& store,
                                                      std::function<void()> openNotificationSettings,
                                                      std::function<void(QString path)> openServicePage);

}  // namespace orsel
