/*
 * Defines the report data and the asynchronous interface that keeps callers independent of the
 * backend.
 */
#pragma once

#include "features/moderation/domain/blocked_user.h"
#include "features/moderation/domain/moderation_report_reason.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace orsel {

struct UserReport {
    // Optional free text; std::nullopt means none was given.
    std::optional<QString> details;
    ModerationReportReason reason = ModerationReportReason::other;
    QString spaceId;
    QString userId;
};

// The field order differs from UserReport, with memoId before reason, which matters for positional
// initialisation.
struct MemoReport {
    std::optional<QString> details;
    QString memoId;
    ModerationReportReason reason = ModerationReportReason::other;
};

// Reports, blocks and the service terms. Refusals arrive as ModerationFailure.
class ModerationRepository {
public:
    virtual ~ModerationRepository() = default;

    // Arguments are taken by value, so a coroutine implementation owns them across its
    // suspensions.
    virtual QCoro::Task<> reportUser(UserReport report) = 0;
    virtual QCoro::Task<> reportMemo(MemoReport report) = 0;
    virtual QCoro::Task<> blockUser(QString userId) = 0;
    virtual QCoro::Task<> unblockUser(QString userId) = 0;
    virtual QCoro::Task<QList<BlockedUser>> loadBlockedUsers() = 0;
    virtual QCoro::Task<bool> hasAcceptedCurrentTerms() = 0;
    virtual QCoro::Task<> acceptCurrentTerms() = 0;
};

}  // namespace orsel
