#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the month grid and the year-month picker.
struct MonthCalendarStyle {
    int cardRadius = 14;
    int cardPadding = 10;
    int headerHeight = 40;
    int weekdayHeight = 26;
    int rowHeight = 43;
    qreal titleSize = 16;
    int titleVerticalPadding = 6;
    int titleSidePadding = 10;
    int chevronSide = 36;
    qreal chevronSize = 20;
    qreal weekdaySize = 12;
    qreal dayNumberSize = 14;
    qreal markerSize = 8;
    int markerHeight = 10;
    // Where the marker line starts, as a part of the day's box from its top.
    qreal markerTopFraction = 0.58;
    // How far the marker's ink stays inside its line's bottom and the focused circle's edge.
    qreal markerInkInset = 1;
    qreal dotDiameter = 4;
    qreal inputOutlineWidth = 1.5;
    qreal todayOutlineWidth = 1;
    int swipeSlop = 12;

    QRgb card = colors::kWhite;
    QRgb accent = colors::kPrimary;
    QRgb holiday = colors::kHoliday;
    QRgb todayOutline = colors::kTodayOutline;
    QRgb dayText = colors::kOnSurface;
    QRgb outsideText = colors::kOutsideMonthText;
    QRgb weekdayText = colors::kMutedText;
    QRgb onAccent = colors::kWhite;

    int pickerHeight = 360;
    int pickerSidePadding = 20;
    int pickerBottomPadding = 16;
    qreal pickerTitleSize = 17;
    qreal pickerCaptionSize = 13;
    int wheelItemHeight = 44;
    QRgb wheelSelected = colors::kOnSurface;
    QRgb wheelOther = colors::kMutedText;
    QRgb wheelBand = colors::kAccentPale;
    qreal wheelTextSize = 16;
};

inline const MonthCalendarStyle kMonthCalendarStyle{};

}  // namespace orsel
