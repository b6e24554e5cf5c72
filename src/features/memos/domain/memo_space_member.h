#pragma once

#include <QString>

namespace orsel {

// A member of the current space as the memo screens show it.
struct MemoSpaceMember {
    QString userId;
    QString displayName;
    bool isCurrentUser = false;
    bool isOwner = false;

    friend bool operator==(const MemoSpaceMember&, const MemoSpaceMember&) = default;
};

}  // namespace orsel
