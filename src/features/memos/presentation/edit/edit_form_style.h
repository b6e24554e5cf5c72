#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the memo edit form.
struct EditFormStyle {
    int padding = 16;
    int headerHeight = 56;
    qreal titleSize = 18;
    qreal textSize = 15;
    int fieldRadius = 14;
    int stripHeight = 116;
    int tileSide = 112;
    int tileRadius = 12;
    int tileSpacing = 8;
    int removeSide = 24;
    int dateRowHeight = 48;
    int dateRowRadius = 12;
    int gapAboveDateWithStrip = 10;
    int bottomGap = 16;

    QRgb ground = 0xFFF7F8F8;
    QRgb field = colors::kWhite;
    QRgb border = colors::kOutlineVariant;
    QRgb text = colors::kOnSurface;
    QRgb muted = colors::kMutedText;
    QRgb accent = colors::kPrimary;
    QRgb photoGround = 0xFF1E2529;
    QRgb removeGround = 0xCC101A1E;
    QRgb placeholder = colors::kSurfaceContainerHighest;
    QRgb placeholderIcon = colors::kOutline;
};

inline const EditFormStyle kEditFormStyle{};

}  // namespace orsel
