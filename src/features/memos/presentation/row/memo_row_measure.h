#pragma once

#include "core/time/date_time.h"
#include "features/memos/domain/memo.h"
#include "features/memos/presentation/shared/memo_link_text.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QString>

#include <memory>

namespace orsel {

enum class MemoRowEmphasis { none, newMemo, itemAdded };

// What of a row's fields changes its look beyond the memo itself.
struct MemoRowShape {
    bool isMine = false;
    MemoRowEmphasis emphasis = MemoRowEmphasis::none;
    bool done = false;
    bool compactRows = false;
    bool reorderable = false;

    friend bool operator==(const MemoRowShape&, const MemoRowShape&) = default;
};

// One piece of a row's metadata line: author and time, due date, reminder or checklist progress.
struct MemoRowPiece {
    enum class Kind { authorTime, dueDate, reminder, checklist };
    Kind kind = Kind::authorTime;
    QString text;
    QRgb tone = 0;
    QFont font;
    bool withBell = false;
    QSize size;
};

// Everything of a row that does not depend on its width: the metadata pieces with their sizes and
// the headline's natural width. Measured once per memo record and shape, and good until the first
// moment at which a relative time, a due label or a passed reminder would read differently.
struct MemoRowMeasure {
    MemoPtr memo;
    MemoRowShape shape;
    DateTime measuredAt;
    DateTime validUntil;
    QList<MemoRowPiece> pieces;
    // The headline on one line: shaped (exact), or added up from its characters where they are of
    // the kinds whose sum stays within a small margin of the shaped width.
    qreal headlineWidth = 0;
    bool headlineExact = false;
    bool headlineHasBreaks = false;

    [[nodiscard]] bool holdsFor(const MemoPtr& other, const MemoRowShape& otherShape, const DateTime& now) const;
};

using MemoRowMeasurePtr = std::shared_ptr<const MemoRowMeasure>;

// The headline's look: dark, or grey and struck through in the done list.
[[nodiscard]] MemoLinkText::Look memoHeadlineLook(bool done);

[[nodiscard]] MemoRowMeasurePtr measureMemoRow(const MemoPtr& memo, const MemoRowShape& shape, const DateTime& now);
// The same measure with the headline shaped: what a row on screen is sized by.
[[nodiscard]] MemoRowMeasurePtr exactMemoRowMeasure(const MemoRowMeasurePtr& measure);

// Where a row of the given width puts its parts. Content rectangles are in the row's coordinates,
// headline, metadata, thumbnail and dot in the content's, pieces in the metadata's.
struct MemoRowGeometry {
    int height = 0;
    QRect leading;
    QRect content;
    QRect headline;
    QRect metadata;
    QList<QRect> pieces;
    QRect thumbnail;
    QRect dot;
};

[[nodiscard]] MemoRowGeometry layoutMemoRow(const MemoRowMeasure& measure, int width);
// The height alone, without placing the pieces: what the list needs for every memo.
[[nodiscard]] int memoRowHeight(const MemoRowMeasure& measure, int width);

}  // namespace orsel
