#pragma once

#include "core/time/date_time.h"
#include "features/memos/domain/memo_space_destination.h"
#include "features/memos/domain/memo_space_member.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace orsel {

struct SharedMemo {
    QString spaceId;
    QString content;
    OptionalDateTime dueOn;
    OptionalDateTime remindAt;
};

// The space an inbox shows, the user's other spaces and what the screens may do with them, as
// the gates hand them over. Without a gate (the demonstration inbox) all is empty. An empty
// callback means the operation is not offered.
struct MemoInboxSpace {
    std::optional<QString> id;
    std::optional<QString> name;
    QList<MemoSpaceMember> members;
    bool isOwner = false;
    bool isPersonal = false;

    // Every space of the user, for the switcher and the share page.
    QList<MemoSpaceDestination> destinations;
    std::function<QCoro::Task<QList<MemoSpaceDestination>>()> refreshDestinations;
    std::function<void(QString spaceId)> onSelectSpace;
    std::function<void()> onAddSpace;

    std::function<QCoro::Task<>()> onInviteMembers;
    std::function<QCoro::Task<>()> onLeaveSpace;
    std::function<QCoro::Task<>()> onNewMemoSeen;
    // Saves text shared from another application into the chosen space.
    std::function<QCoro::Task<>(SharedMemo)> onSaveSharedMemo;
};

}  // namespace orsel
