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
    // The inbox tab's gaps, and the heights under which the compact window leaves out the today
    // line and the composer's third line.
    int todayGap = 14;
    int composerGap = 22;
    int compactComposerGap = 12;
    int compactTodayLineMinHeight = 330;
    int compactThreeLinesMinHeight = 300;
    // The least room the memo list keeps under the composer, for its heading and a row: below it
    // the today line gives way, then the composer scrolls with the list.
    int listRoom = 120;

    // The headings of the memo and done lists.
    int headingInset = 2;
    int headingTop = 4;
    int headingBottom = 4;
    int doneHeadingBottom = 8;
    int doneListTop = 8;
    int headingSpacing = 6;
    int headingIconSize = 18;
    qreal headingTitleSize = 15;
    qreal headingCountSize = 14;
    int headingSlotSide = 34;
    int headingActionIconSize = 20;
    int headingArrowSize = 22;
};

inline const InboxStyle kInboxStyle{};

}  // namespace orsel
