#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the date and reminder sheet and the custom reminder sheet.
struct DateSheetStyle {
    int padding = 18;
    // Under the sheet's grip, which gives the space above the title.
    int sheetTopPadding = 4;
    int sectionGap = 12;
    qreal titleSize = 18;
    qreal dateLabelSize = 15;
    int quickButtonHeight = 38;
    int buttonRadius = 10;
    int reminderLabelWidth = 150;
    int confirmHeight = 46;
    int confirmMinWidth = 120;
    qreal choiceTextSize = 13.5;
    int reminderIconSize = 18;
    qreal reminderTitleSize = 14;
    int clearIconSize = 18;
    // Of the window's height, for the custom reminder sheet; the date and reminder sheet is as
    // high as its content.
    qreal customSheetFraction = 0.48;
    int dropdownHeight = 48;
    int dropdownPadding = 12;
    int dropdownRadius = 10;
    int dateIconSize = 20;
    int dateIconGap = 10;

    QRgb background = colors::kWhite;
    QRgb accent = colors::kPrimary;
    QRgb accentPale = colors::kAccentPale;
    QRgb border = colors::kOutlineVariant;
    QRgb text = colors::kOnSurface;
    QRgb muted = colors::kMutedText;
    QRgb disabledText = colors::kButtonDisabledText;
};

inline const DateSheetStyle kDateSheetStyle{};

}  // namespace orsel
