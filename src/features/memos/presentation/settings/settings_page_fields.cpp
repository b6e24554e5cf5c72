/*
 * Decides from the inbox's callbacks which settings subpages are offered, and copies the account's
 * values into a struct that holds no reference back to the inbox.
 */
#include "features/memos/presentation/settings/settings_page_fields.h"

#include "features/memos/application/memo_store.h"

namespace orsel {

QCoro::Task<> runHeld(std::function<QCoro::Task<>()> callback)
{
    co_await callback();
}

bool offersAccountPage(const MemoInboxAccount& account)
{
    // One callback is enough, for instance signing out alone.
    return account.onUpdateProfile || account.onSignOut || account.onDeleteAccount;
}

bool offersBlockedUsers(const MemoInboxModeration& moderation)
{
    return moderation.loadBlockedUsers && moderation.unblockUser;
}

AccountPageFields accountPageFieldsOf(const MemoInboxAccount& account, const MemoStore& store)
{
    AccountPageFields shown;
    shown.fullName = account.fullName.trimmed();
    shown.nickname = account.nickname.trimmed();
    // The tests run on the trimmed names: a nickname of two spaces counts as empty, so with the
    // full name " Ann " the display name becomes "Ann".
    shown.displayName = !shown.nickname.isEmpty()   ? shown.nickname
                        : !shown.fullName.isEmpty() ? shown.fullName
                                                    : store.currentUserName();
    shown.email = account.email.value_or(QString());
    shown.onUpdateProfile = account.onUpdateProfile;
    shown.onSignOut = account.onSignOut;
    shown.onDeleteAccount = account.onDeleteAccount;
    shown.ownedSpaces = account.ownedSpaces;
    return shown;
}

}  // namespace orsel
