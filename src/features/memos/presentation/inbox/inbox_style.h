#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the inbox page frame.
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
};

inline const InboxStyle kInboxStyle{};

}  // namespace orsel
