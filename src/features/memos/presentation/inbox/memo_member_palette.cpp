/*
 * Chooses which space members get a mark and in which colours. Indexes from memberPaletteIndexes
 * point into the list memberPalette returns; both take their size from the same style table, so
 * they stay in step.
 */
#include "features/memos/presentation/inbox/memo_member_palette.h"

#include "features/memos/presentation/shared/app_bar_style.h"

#include <QSet>

#include <algorithm>

namespace orsel {

const QList<MemberColors>& memberPalette()
{
    // Converted once, on the first call; callers share the one list by reference.
    static const QList<MemberColors> palette = [] {
        QList<MemberColors> pairs;
        for (const auto& [ground, text] : kAppBarStyle.markPalette)
            pairs.append({color(ground), color(text)});
        return pairs;
    }();
    return palette;
}

ShownMembers shownSpaceMembers(const QList<MemoSpaceMember>& members, bool personal)
{
    QList<MemoSpaceMember> ordered;
    for (const MemoSpaceMember& member : members) {
        if (member.isCurrentUser)
            ordered.append(member);
    }
    for (const MemoSpaceMember& member : members) {
        if (!member.isCurrentUser)
            ordered.append(member);
    }
    // Five members of a shared space give three shown and a hiddenCount of 2.
    const qsizetype limit = personal ? 1 : 3;
    ShownMembers result;
    result.shown = ordered.mid(0, limit);
    result.hiddenCount = static_cast<int>(ordered.size() - result.shown.size());
    return result;
}

QHash<QString, int> memberPaletteIndexes(const QStringList& userIds)
{
    constexpr int kSize = static_cast<int>(kAppBarStyle.markPalette.size());
    QStringList sorted = userIds;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    QHash<QString, int> indexes;
    QSet<int> taken;
    for (const QString& userId : sorted) {
        quint64 hash = 0;
        // The mask keeps the hash within 31 bits, so the multiplication cannot overflow.
        for (const QChar unit : userId)
            hash = (hash * 31 + unit.unicode()) & 0x7FFFFFFFu;
        const int start = static_cast<int>(hash % kSize);
        // With six pairs, "a" (97) starts at 1; "g" (103) does too, finds it taken and gets 2.
        // Once all are taken, the start index is reused.
        int chosen = start;
        for (int step = 0; step < kSize; ++step) {
            const int candidate = (start + step) % kSize;
            if (!taken.contains(candidate)) {
                chosen = candidate;
                break;
            }
        }
        taken.insert(chosen);
        indexes.insert(userId, chosen);
    }
    return indexes;
}

}  // namespace orsel
