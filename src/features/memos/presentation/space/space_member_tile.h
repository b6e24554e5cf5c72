#pragma once

#include "features/memos/domain/memo_space_member.h"
#include "features/memos/presentation/space/space_tile.h"

namespace orsel {

// One member of the space: a round person avatar (tinted for the user), the name, and below it
// who the member is ("나", "방장", both, or "멤버"). With an action it ends in a "more" mark.
class SpaceMemberTile final : public SpaceTile {
    Q_OBJECT

public:
    SpaceMemberTile(const MemoSpaceMember& member, std::function<void()> onTap, QWidget* parent = nullptr);

    [[nodiscard]] const MemoSpaceMember& member() const { return m_member; }

    // "나 · 방장", "나", "방장" or "멤버".
    [[nodiscard]] static QString marksOf(const MemoSpaceMember& member);

private:
    MemoSpaceMember m_member;
};

}  // namespace orsel
