#pragma once

#include "call_latch.h"
#include "features/spaces/domain/space_repository.h"

#include <QPointer>
#include <QStringList>

#include <deque>
#include <exception>
#include <memory>

namespace orsel::test {

[[nodiscard]] SharedSpace spaceOf(const QString& id, int newMemoCount = 0, bool isPersonal = false,
                                  const QString& role = QStringLiteral("member"));

// A space repository whose answers a test scripts. Loads take their answers from a queue (the
// standing list when it is empty); a queued answer may wait for a latch, so tests decide the
// order in which overlapping loads finish.
class FakeSpaceRepository final : public SpaceRepository {
public:
    struct LoadAnswer {
        QList<SharedSpace> spaces;
        std::exception_ptr failure;
        std::shared_ptr<CallLatch> latch;
    };

    QCoro::Task<QList<SharedSpace>> loadSpaces(SpaceListRequest request) override;
    QCoro::Task<CreatedSpace> createSpace(QString name) override;
    QCoro::Task<QString> joinSpace(QString inviteCode) override;
    QCoro::Task<> leaveSpace(QString spaceId) override;
    QCoro::Task<QString> rotateInviteCode(QString spaceId) override;
    QCoro::Task<> ensurePersonalSpace() override;
    [[nodiscard]] std::unique_ptr<QObject> watchMemberships(QString userId, std::function<void()> onChange,
                                                            std::function<void(const QString&)> onError) override;

    // A queued answer for the next load; the returned latch holds it until opened.
    std::shared_ptr<CallLatch> queueLoad(QList<SharedSpace> spaces);
    void queueLoadFailure(std::exception_ptr failure);
    [[nodiscard]] bool isWatching() const { return !m_watchHandle.isNull(); }
    void emitMembershipChange();
    void emitMembershipError(const QString& error);

    QList<SharedSpace> spaces;
    std::deque<LoadAnswer> loads;
    std::exception_ptr ensureFailure;
    std::exception_ptr operationFailure;
    // When set, creating a space waits for it.
    std::shared_ptr<CallLatch> createLatch;
    CreatedSpace created{QStringLiteral("space-new"), QStringLiteral("ABCD2345")};
    QString joinedSpaceId = QStringLiteral("space-joined");
    QStringList calls;
    QStringList loadNames;
    QString watchedUserId;

private:
    QPointer<QObject> m_watchHandle;
    std::function<void()> m_onChange;
    std::function<void(const QString&)> m_onError;
};

}  // namespace orsel::test
