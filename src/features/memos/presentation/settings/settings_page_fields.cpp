#include "features/memos/presentation/settings/settings_page_fields.h"

#include "features/memos/application/memo_store.h"

namespace orsel {

QCoro::Task<> runHeld(std::function<QCoro::Task<>()> callback)
{
    co_await callback();
}

SettingsPageFields settingsPageFieldsOf(const MemoInboxAccount& account, const MemoInboxModeration& moderation,
                                        const MemoInboxSpace& space, const MemoStore& store,
                                        std::function<void()> openNotificationSettings,
                                        std::function<void(QString path)> openServicePage)
{
    SettingsPageFields fields;
    fields.canInvite = !space.isPersonal && static_cast<bool>(space.onInviteMembers);
    fields.onInviteMembers = space.onInviteMembers;
    fields.onOpenNotificationSettings = std::move(openNotificationSettings);

    AccountPageFields& shown = fields.account;
    shown.fullName = account.fullName.trimmed();
    shown.nickname = account.nickname.trimmed();
    shown.displayName = !shown.nickname.isEmpty()   ? shown.nickname
                        : !shown.fullName.isEmpty() ? shown.fullName
                                                    : store.currentUserName();
    shown.email = account.email.value_or(QString());
    shown.onUpdateProfile = account.onUpdateProfile;
    shown.onSignOut = account.onSignOut;
    shown.onDeleteAccount = account.onDeleteAccount;
    shown.ownedSpaces = account.ownedSpaces;

    fields.blocked.loadBlockedUsers = moderation.loadBlockedUsers;
    fields.blocked.unblockUser = moderation.unblockUser;
    fields.onOpenServicePage = std::move(openServicePage);
    return fields;
}

}  // namespace orsel
