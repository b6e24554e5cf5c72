#pragma once

#include "features/memos/domain/memo_space_member.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>

namespace orsel {

struct MemberColors {
    QColor background;
    QColor foreground;
};

// The six colour pairs of member marks.
[[nodiscard]] const QList<MemberColors>& memberPalette();

// The members the app bar shows: the signed-in user first, then the others in list order; at most
// three (one in the personal space). hiddenCount is how many are left out.
struct ShownMembers {
    QList<MemoSpaceMember> shown;
    int hiddenCount = 0;
};

[[nodiscard]] ShownMembers shownSpaceMembers(const QList<MemoSpaceMember>& members, bool personal);

// The palette index of each user id. Indexes depend only on the set of ids: ids are taken in code
// unit order and each gets the first free index from its hash, so two shown members never share a
// colour while fewer than seven are shown.
[[nodiscard]] QHash<QString, int> memberPaletteIndexes(const QStringList& userIds);

}  // namespace orsel
