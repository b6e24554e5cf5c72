#pragma once

#include "core/json/json.h"
#include "features/spaces/domain/space_repository.h"

#include <QHash>

#include <vector>

namespace orsel {

class BackendClient;

// The user's spaces over the backend client. Database refusals of create, join, leave, invite and
// the personal space become SpaceFailure with the service's message; the list load reports the
// client's own errors, while its member and new-memo-count calls fall back instead of failing it.
class SupabaseSpaceRepository final : public SpaceRepository {
public:
    explicit SupabaseSpaceRepository(BackendClient& client);

    QCoro::Task<QList<SharedSpace>> loadSpaces(SpaceListRequest request) override;
    QCoro::Task<CreatedSpace> createSpace(QString name) override;
    QCoro::Task<QString> joinSpace(QString inviteCode) override;
    QCoro::Task<> leaveSpace(QString spaceId) override;
    QCoro::Task<QString> rotateInviteCode(QString spaceId) override;
    QCoro::Task<> ensurePersonalSpace() override;
    [[nodiscard]] std::unique_ptr<QObject> watchMemberships(QString userId, std::function<void()> onChange,
                                                            std::function<void(const QString&)> onError) override;

private:
    struct Membership {
        QString spaceId;
        QString role;
    };

    QCoro::Task<Json> call(QString procedure, std::optional<Json> params);
    QCoro::Task<QHash<QString, int>> loadNewMemoCounts();
    QCoro::Task<QHash<QString, QList<SpaceMember>>> loadMembers(std::vector<Membership> memberships,
                                                                SpaceListRequest request);

    BackendClient& m_client;
};

}  // namespace orsel
