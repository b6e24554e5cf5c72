#pragma once

#include "features/spaces/domain/shared_space.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace orsel {

// Whose spaces to load; displayName names the user when the member list cannot be loaded.
struct SpaceListRequest {
    QString userId;
    QString displayName;
};

// The signed-in user's spaces and the operations on them. Backend refusals of create, join, leave,
// invite and the personal space arrive as SpaceFailure.
class SpaceRepository {
public:
    virtual ~SpaceRepository() = default;

    virtual QCoro::Task<QList<SharedSpace>> loadSpaces(SpaceListRequest request) = 0;
    virtual QCoro::Task<CreatedSpace> createSpace(QString name) = 0;
    // The id of the joined space.
    virtual QCoro::Task<QString> joinSpace(QString inviteCode) = 0;
    virtual QCoro::Task<> leaveSpace(QString spaceId) = 0;
    // The space's new invite code.
    virtual QCoro::Task<QString> rotateInviteCode(QString spaceId) = 0;
    virtual QCoro::Task<> ensurePersonalSpace() = 0;
    // onChange runs on every change of the user's memberships, onError with the stream's error
    // text, until the returned object is deleted.
    [[nodiscard]] virtual std::unique_ptr<QObject> watchMemberships(QString userId, std::function<void()> onChange,
                                                                    std::function<void(const QString&)> onError) = 0;
};

}  // namespace orsel
