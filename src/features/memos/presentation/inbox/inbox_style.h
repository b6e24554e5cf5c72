#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the inbox page frame and its shared list pieces.
struct InboxStyle {
    // Body: a centred column, 680 wide once the body is at least 720 wide.
    int wideBreakpoint = 720;
    int columnWidth = 680;
    int wideInset = 28;
    int narrowInset = 18;
    int bottomInset = 16;

    int appBarHeight = 64;
    int compactAppBarHeight = 48;
    int bottomNavigationHeight = 62;

    QRgb pageBackground = colors::kScreenBackground;
    QRgb mutedText = colors::kMutedText;

    qreal todayLineTextSize = 13;
    qreal todayLineIconSize = 15;
    int todayLineGap = 7;

    qreal emptyMessageSize = 13.5;
    int emptyMessageBottomSpace = 72;
};

inline const InboxStyle kInboxStyle{};

}  // namespace orsel
