#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the notes the memo lists show: the today line above them and the centred
// message in place of an empty one.
struct ListNoteStyle {
    QRgb mutedText = colors::kMutedText;

    qreal todayLineTextSize = 13;
    qreal todayLineIconSize = 15;
    int todayLineGap = 7;

    qreal emptyMessageSize = 13.5;
    int emptyMessageBottomSpace = 72;
};

inline const ListNoteStyle kListNoteStyle{};

}  // namespace orsel
