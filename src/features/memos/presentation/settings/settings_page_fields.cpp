#include "features/memos/presentation/settings/settings_page_fields.h"

#include "features/memos/application/memo_store.h"

namespace orsel {

QCoro::Task<> runHeld(std::function<QCoro::Task<>()> callback)
{
    co_await callback();
}

SettingsPageFields settingsPageFieldsOf(const MemoInboxPageConfig& config, const MemoStore& store,
                                        std::function<void(QString path)> openServicePage)
{
    SettingsPageFields fields;
    fields.canInvite = !config.isPersonalSpace && static_cast<bool>(config.onInviteMembers);
    fields.onInviteMembers = config.onInviteMembers;
    fields.onOpenNotificationSettings = config.onOpenNotificationSettings;

    AccountPageFields& account = fields.account;
    account.fullName = config.fullName.trimmed();
    account.nickname = config.nickname.trimmed();
    account.displayName = !account.nickname.isEmpty()   ? account.nickname
                          : !account.fullName.isEmpty() ? account.fullName
                                                        : store.currentUserName();
    account.email = config.email.value_or(QString());
    account.onUpdateProfile = config.onUpdateProfile;
    account.onSignOut = config.onSignOut;
    account.onDeleteAccount = config.onDeleteAccount;
    account.ownedSpaces = config.ownedSpaces;

    fields.blocked.loadBlockedUsers = config.loadBlockedUsers;
    fields.blocked.unblockUser = config.unblockUser;
    fields.onOpenServicePage = std::move(openServicePage);
    return fields;
}

}  // namespace orsel
