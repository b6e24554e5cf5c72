#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the calendar tab around the month grid.
struct CalendarTabStyle {
    int todayGap = 14;
    int composerGap = 16;
    int switchGap = 12;
    int headingGapAbove = 16;
    int headingGapBelow = 6;
    int groupGap = 8;
    int endGap = 24;
    // The least height of the month or list view under the header: below it the today line gives
    // way, then the header scrolls with the view.
    int viewMinimumHeight = 160;

    int switchHeight = 40;
    int switchPadding = 3;
    qreal switchRadius = 12;
    qreal buttonRadius = 9;
    int switchIconSize = 18;
    int switchIconGap = 6;
    int switchButtonSidePadding = 12;
    qreal switchLabelSize = 13.5;
    QRgb switchTrack = colors::kSwitchTrack;
    QRgb switchSelected = colors::kWhite;
    QRgb switchSelectedShadow = colors::kSwitchShadow;
    QRgb switchText = colors::kMutedText;
    QRgb switchSelectedText = colors::kOnSurface;
    QRgb accent = colors::kPrimary;

    qreal headingSize = 15;
    int headingInset = 2;
    qreal headingCountSize = 14;
    int headingCountGap = 6;
    QRgb headingText = colors::kOnSurface;
};

inline const CalendarTabStyle kCalendarTabStyle{};

}  // namespace orsel
