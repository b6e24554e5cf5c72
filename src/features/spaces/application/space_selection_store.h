#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace orsel {

// The last selected space of each user on this computer.
class SpaceSelectionStore {
public:
    virtual ~SpaceSelectionStore() = default;

    virtual QCoro::Task<std::optional<QString>> readSelectedSpaceId(QString userId) = 0;
    virtual QCoro::Task<> writeSelectedSpaceId(QString userId, QString spaceId) = 0;
};

}  // namespace orsel
