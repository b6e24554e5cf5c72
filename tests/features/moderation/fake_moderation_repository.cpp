/*
 * Stands in for the moderation service in tests: each method passes a text label to step(), which
 * logs it, may wait on a latch and may throw a prepared failure. Results and state changes come
 * after step(), so a failed call has none.
 */
#include "fake_moderation_repository.h"

namespace orsel::test {

QCoro::Task<> FakeModerationRepository::step(QString call)
{
    calls << call;
    if (call.startsWith(QLatin1String("terms")) && m_termsLatch) {
        // Taken out of the member before waiting, so one latch holds one call and a later terms
        // call passes freely.
        const auto latch = std::exchange(m_termsLatch, nullptr);
        co_await latch->wait();
    }
    // Cleared as it is thrown, so it fails one call only.
    if (failure)
        std::rethrow_exception(std::exchange(failure, nullptr));
}

std::shared_ptr<CallLatch> FakeModerationRepository::holdTerms()
{
    m_termsLatch = std::make_shared<CallLatch>();
    return m_termsLatch;
}

QCoro::Task<> FakeModerationRepository::reportUser(UserReport report)
{
    lastUserReport = report;
    co_await step(QStringLiteral("reportUser:") + report.userId);
}

QCoro::Task<> FakeModerationRepository::reportMemo(MemoReport report)
{
    lastMemoReport = report;
    co_await step(QStringLiteral("reportMemo:") + report.memoId);
}

QCoro::Task<> FakeModerationRepository::blockUser(QString userId)
{
    co_await step(QStringLiteral("blockUser:") + userId);
}

QCoro::Task<> FakeModerationRepository::unblockUser(QString userId)
{
    co_await step(QStringLiteral("unblockUser:") + userId);
}

QCoro::Task<QList<BlockedUser>> FakeModerationRepository::loadBlockedUsers()
{
    co_await step(QStringLiteral("loadBlockedUsers"));
    co_return QList<BlockedUser>(blocked);
}

QCoro::Task<bool> FakeModerationRepository::hasAcceptedCurrentTerms()
{
    co_await step(QStringLiteral("termsCheck"));
    co_return bool(accepted);
}

QCoro::Task<> FakeModerationRepository::acceptCurrentTerms()
{
    co_await step(QStringLiteral("termsAccept"));
    accepted = true;
}

}  // namespace orsel::test
