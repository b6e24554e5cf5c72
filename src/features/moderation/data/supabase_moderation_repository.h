#pragma once

#include "core/json/json.h"
#include "core/time/clock.h"
#include "features/moderation/domain/moderation_repository.h"

namespace orsel {

class BackendClient;

// Reports, blocks and the terms acceptance over the backend client. Auth and database refusals
// become ModerationFailure with the service's message; other errors pass unchanged.
class SupabaseModerationRepository final : public ModerationRepository {
public:
    explicit SupabaseModerationRepository(BackendClient& client, Clock clock = systemLocalClock());

    QCoro::Task<> reportUser(UserReport report) override;
    QCoro::Task<> reportMemo(MemoReport report) override;
    QCoro::Task<> blockUser(QString userId) override;
    QCoro::Task<> unblockUser(QString userId) override;
    QCoro::Task<QList<BlockedUser>> loadBlockedUsers() override;
    // Read from the session's metadata; no backend call.
    QCoro::Task<bool> hasAcceptedCurrentTerms() override;
    QCoro::Task<> acceptCurrentTerms() override;

private:
    QCoro::Task<Json> call(QString procedure, std::optional<Json> params);

    BackendClient& m_client;
    Clock m_clock;
};

}  // namespace orsel
