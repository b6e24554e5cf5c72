/*
 * Plays a space service from memory. Each operation first logs itself in calls, then throws a
 * preset exception or hands back a preset answer. loadSpaces draws on the queue that queueLoad and
 * queueLoadFailure fill, while creating, joining, leaving and rotating share operationFailure.
 * watchMemberships keeps the two callbacks, and the emit methods run them while the returned
 * handle lives.
 */
#include "fake_space_repository.h"

namespace orsel::test {

SharedSpace spaceOf(const QString& id, int newMemoCount, bool isPersonal, const QString& role)
{
    return SharedSpace({id, QStringLiteral("공간 ") + id, role, newMemoCount, {}, isPersonal});
}

QCoro::Task<QList<SharedSpace>> FakeSpaceRepository::loadSpaces(SpaceListRequest request)
{
    calls << QStringLiteral("loadSpaces");
    loadNames << request.displayName;
    if (loads.empty())
        co_return QList<SharedSpace>(spaces);
    // The answer leaves the queue before the wait, so a load that starts meanwhile takes the next
    // one. With two queued, opening the second latch first lets the later load finish first.
    LoadAnswer answer = std::move(loads.front());
    loads.pop_front();
    if (answer.latch)
        co_await answer.latch->wait();
    if (answer.failure)
        std::rethrow_exception(answer.failure);
    co_return std::move(answer.spaces);
}

QCoro::Task<CreatedSpace> FakeSpaceRepository::createSpace(QString name)
{
    calls << QStringLiteral("createSpace:") + name;
    // The local copy keeps the latch alive during the wait even if the test resets createLatch.
    // The failure is read after it, so a test can set one while the call is held.
    if (const auto latch = createLatch)
        co_await latch->wait();
    if (operationFailure)
        std::rethrow_exception(operationFailure);
    co_return CreatedSpace(created);
}

QCoro::Task<QString> FakeSpaceRepository::joinSpace(QString inviteCode)
{
    calls << QStringLiteral("joinSpace:") + inviteCode;
    if (operationFailure)
        std::rethrow_exception(operationFailure);
    co_return QString(joinedSpaceId);
}

QCoro::Task<> FakeSpaceRepository::leaveSpace(QString spaceId)
{
    calls << QStringLiteral("leaveSpace:") + spaceId;
    if (operationFailure)
        std::rethrow_exception(operationFailure);
    co_return;
}

QCoro::Task<QString> FakeSpaceRepository::rotateInviteCode(QString spaceId)
{
    calls << QStringLiteral("rotateInviteCode:") + spaceId;
    if (operationFailure)
        std::rethrow_exception(operationFailure);
    co_return QStringLiteral("NEWCODE1");
}

QCoro::Task<> FakeSpaceRepository::ensurePersonalSpace()
{
    calls << QStringLiteral("ensurePersonalSpace");
    if (ensureFailure)
        std::rethrow_exception(ensureFailure);
    co_return;
}

std::unique_ptr<QObject> FakeSpaceRepository::watchMemberships(QString userId, std::function<void()> onChange,
                                                               std::function<void(const QString&)> onError)
{
    calls << QStringLiteral("watchMemberships:") + userId;
    watchedUserId = userId;
    auto handle = std::make_unique<QObject>();
    // This pointer does not own the handle: it turns null once the caller destroys it, and that
    // ends the watch.
    m_watchHandle = handle.get();
    m_onChange = std::move(onChange);
    m_onError = std::move(onError);
    return handle;
}

std::shared_ptr<CallLatch> FakeSpaceRepository::queueLoad(QList<SharedSpace> answer)
{
    auto latch = std::make_shared<CallLatch>();
    loads.push_back({std::move(answer), nullptr, latch});
    return latch;
}

void FakeSpaceRepository::queueLoadFailure(std::exception_ptr failure)
{
    loads.push_back({{}, failure, nullptr});
}

void FakeSpaceRepository::emitMembershipChange()
{
    if (m_watchHandle)
        m_onChange();
}

void FakeSpaceRepository::emitMembershipError(const QString& error)
{
    if (m_watchHandle)
        m_onError(error);
}

}  // namespace orsel::test
