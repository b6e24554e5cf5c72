#pragma once

#include "features/moderation/domain/moderation_repository.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

namespace orsel {

// The reports and blocks the memo screens offer, as the gates hand them over. An empty callback
// means the operation is not offered.
struct MemoInboxModeration {
    std::function<QCoro::Task<>(MemoReport)> onReportMemo;
    std::function<QCoro::Task<>(UserReport)> onReportMember;
    std::function<QCoro::Task<>(QString userId)> onBlockMember;
    std::function<QCoro::Task<QList<BlockedUser>>()> loadBlockedUsers;
    std::function<QCoro::Task<>(QString userId)> unblockUser;
};

}  // namespace orsel
