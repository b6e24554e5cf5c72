/*
 * Holds the measures and colours that the report sheet and its reason tiles share. Both read the
 * one constant instance below while laying out and painting, so a change here reaches all of them
 * without touching their code.
 */
#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the report sheet.
struct ReportSheetStyle {
    int paddingSide = 20;
    // Under the sheet's grip, which gives the space above the title.
    int paddingTop = 8;
    int paddingBottom = 20;
    qreal titleSize = 18;
    int promptGap = 6;
    qreal promptSize = 14;
    int reasonsGap = 16;
    int tileSpacing = 8;
    // Must stay above markSide, as the mark is centred in this height.
    int tileHeight = 52;
    qreal tileRadius = 12;
    int tilePadding = 14;
    int markSide = 20;
    int markGap = 12;
    qreal labelSize = 15;
    int detailsGap = 18;
    qreal detailsLabelSize = 14;
    int detailsLabelGap = 8;
    qreal detailsTextSize = 14;
    // The two limits bound the visible lines of the details input, so the minimum must not exceed
    // the maximum. Text beyond the maximum scrolls.
    int detailsMinLines = 3;
    int detailsMaxLines = 5;
    qreal counterSize = 12;
    int buttonsGap = 18;
    int buttonHeight = 48;
    int buttonSpacing = 10;

    QRgb text = colors::kOnSurface;
    QRgb muted = colors::kMutedText;
    QRgb accent = colors::kPrimary;
    QRgb accentPale = colors::kAccentPale;
    QRgb tileGround = colors::kWhite;
    QRgb tileBorder = colors::kOutlineVariant;
    QRgb markBorder = colors::kOutline;
    QRgb check = colors::kWhite;
    QRgb cancelBorder = colors::kOutlineVariant;
    QRgb cancelText = colors::kDialogTitle;
};

inline const ReportSheetStyle kReportSheetStyle{};

}  // namespace orsel
