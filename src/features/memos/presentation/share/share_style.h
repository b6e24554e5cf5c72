#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the share page and its space sheet.
struct ShareStyle {
    QRgb ground = colors::kScreenBackground;
    QRgb box = colors::kWhite;
    QRgb border = colors::kOutlineVariant;
    QRgb text = colors::kOnSurface;
    QRgb muted = colors::kMutedText;
    QRgb accent = colors::kPrimary;

    int bodySide = 20;
    int bodyTop = 18;
    int bodyBottom = 12;
    qreal spaceLabelSize = 13;
    int spaceLabelGap = 7;
    int textBoxGap = 14;
    qreal boxRadius = 12;
    int textInset = 14;
    // Lines of text the box keeps room for in a low window.
    int textBoxMinLines = 2;
    qreal textSize = 15;
    qreal textLineHeight = 1.45;
    int dateRowBottom = 16;

    int spaceButtonHeight = 52;
    int spaceButtonPadding = 14;
    int spaceIconSize = 20;
    int spaceNameGap = 10;
    qreal spaceNameSize = 14;
    int spaceChevronSize = 20;

    qreal sheetTitleSize = 18;
    int sheetSide = 20;
    int sheetTitleGap = 8;
    // Above the title, under the sheet's grip.
    int sheetTop = 4;
    QRgb sheetGround = colors::kWhite;
    int rowMinHeight = 58;
    int rowVerticalPadding = 8;
    int rowCheckGap = 12;
    int rowIconSize = 24;
    int rowIconGap = 20;
    qreal rowNameSize = 15;
    int rowDividerIndent = 64;
    int closeGap = 8;
    int closeHeight = 54;
    int closeRadius = 12;
    int sheetBottom = 12;
};

inline const ShareStyle kShareStyle{};

}  // namespace orsel
