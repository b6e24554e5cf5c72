#pragma once

#include "features/memos/domain/memo_space_member.h"

#include <QList>
#include <QWidget>

#include <optional>
#include <utility>

namespace orsel {

// The overlapping round marks of the space's members in the app bar: the user first, at most
// three (one in the personal space), then "+n" for the rest. Colours follow memberPaletteIndexes.
class MemberMarks final : public QWidget {
    Q_OBJECT

public:
    explicit MemberMarks(QWidget* parent = nullptr);

    void setMembers(const QList<MemoSpaceMember>& members, bool personal);

    // The first user-perceived character of the trimmed name, upper-cased; empty for no name.
    [[nodiscard]] static QString initialOf(const QString& displayName);

private:
    void clear();

    // What the marks show; the same again (every redraw of the inbox) builds nothing.
    std::optional<std::pair<QList<MemoSpaceMember>, bool>> m_shown;
};

}  // namespace orsel
