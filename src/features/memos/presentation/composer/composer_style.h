/*
 * Gathers the composer's measures and colours as defaults of one struct, read through a single
 * shared constant, so a change here reaches both layout and painting.
 */
#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the memo composer.
struct ComposerStyle {
    int radius = 14;
    int padding = 10;
    qreal textSize = 15;
    int accessoryHeight = 44;
    int photoButtonSide = 32;
    int stripHeight = 42;
    // Must fit the strip height with a pixel below: 42 - 40 - 1 puts the photo at y 1.
    int photoSide = 40;
    int photoRadius = 8;
    int photoSpacing = 3;
    int removeBadgeSide = 16;
    int removeBadgeIcon = 11;
    int photoButtonIcon = 20;
    int accessorySpacing = 6;
    int clearDateSide = 24;
    int clearDateGap = 2;
    int clearDateIcon = 14;
    // The corner radius is half of this, 16, which makes the button round.
    int sendSide = 32;
    int sendIcon = 18;
    int chipHeight = 32;
    int stackedChipHeight = 42;
    int chipRadius = 16;
    // Compared with the accessory row's width, and only once three photos are staged.
    int stackedBreakpoint = 360;
    qreal chipTextSize = 12.5;
    int chipIconSize = 15;
    int chipEmptyIconSize = 18;
    int chipPadding = 10;
    // Between the date and the reminder when they share one line.
    int chipLineGap = 6;
    qreal focusBorderOpacity = 0.28;

    QRgb background = colors::kWhite;
    QRgb border = colors::kInputBorder;
    QRgb accent = colors::kPrimary;
    QRgb onAccent = colors::kWhite;
    QRgb text = colors::kOnSurface;
    QRgb muted = colors::kMutedText;
    QRgb chipGround = colors::kSurfaceContainerLow;
    QRgb badgeGround = colors::kComposerPhotoBadge;
    QRgb disabled = colors::kOutlineVariant;
    QRgb placeholder = colors::kSurfaceContainerHighest;
};

// Inline, so every source file including this header shares one object.
inline const ComposerStyle kComposerStyle{};

}  // namespace orsel
