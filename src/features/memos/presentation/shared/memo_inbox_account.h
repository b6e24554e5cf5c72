#pragma once

#include "features/auth/domain/account_deletion_owned_space.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace orsel {

struct MemoProfileUpdate {
    QString fullName;
    QString nickname;
};

// Who is signed in and what the account may do, as the gates hand it to the memo screens. An
// empty callback means the operation is not offered.
struct MemoInboxAccount {
    std::optional<QString> email;
    QString fullName;
    QString nickname;

    std::function<QCoro::Task<>()> onSignOut;
    std::function<QCoro::Task<std::optional<bool>>(MemoProfileUpdate)> onUpdateProfile;
    // Space id to the user id of the member who takes it over.
    std::function<QCoro::Task<bool>(AccountSuccessors)> onDeleteAccount;
    // Shared spaces the user owns that have other members: a deletion must hand them over.
    QList<AccountDeletionOwnedSpace> ownedSpaces;
};

}  // namespace orsel
