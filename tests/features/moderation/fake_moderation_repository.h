#pragma once

#include "call_latch.h"
#include "features/moderation/domain/moderation_repository.h"

#include <QStringList>

#include <exception>
#include <memory>
#include <optional>

namespace orsel::test {

// A moderation repository that records its calls; a latch holds the terms calls, a failure makes
// the next call throw.
class FakeModerationRepository final : public ModerationRepository {
public:
    QCoro::Task<> reportUser(UserReport report) override;
    QCoro::Task<> reportMemo(MemoReport report) override;
    QCoro::Task<> blockUser(QString userId) override;
    QCoro::Task<> unblockUser(QString userId) override;
    QCoro::Task<QList<BlockedUser>> loadBlockedUsers() override;
    QCoro::Task<bool> hasAcceptedCurrentTerms() override;
    QCoro::Task<> acceptCurrentTerms() override;

    std::shared_ptr<CallLatch> holdTerms();

    bool accepted = false;
    std::exception_ptr failure;
    QList<BlockedUser> blocked;
    QStringList calls;
    std::optional<UserReport> lastUserReport;
    std::optional<MemoReport> lastMemoReport;

private:
    QCoro::Task<> step(QString call);

    std::shared_ptr<CallLatch> m_termsLatch;
};

}  // namespace orsel::test
