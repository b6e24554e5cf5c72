/*
 * Gathers the measures and colours of the memo edit form in one constant, kEditFormStyle, which
 * the form reads while building and redrawing its widgets.
 */
#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the memo edit form.
struct EditFormStyle {
    int padding = 16;
    int headerHeight = 56;
    int headerLeftPadding = 4;
    int headerRightPadding = 8;
    int bodySpacing = 10;
    qreal titleSize = 18;
    qreal textSize = 15;
    int fieldRadius = 14;
    int fieldPadding = 8;
    // The lines of text the field keeps in a low window, where the body scrolls instead.
    int editorLeastLines = 3;
    // Must stay at least as tall as tileSide, or the tiles are cut off: the strip does not scroll
    // vertically. The form adds 4 more, so 116 becomes a scroll area 120 high around tiles of 112.
    int stripHeight = 116;
    int tileSide = 112;
    int tileRadius = 12;
    int tileSpacing = 8;
    int removeSide = 24;
    int removeIcon = 14;
    int addIcon = 18;
    int addTileIcon = 22;
    int backButton = 40;
    int backIcon = 22;
    int dateIcon = 18;
    qreal dateTextSize = 14.5;
    int dateChevron = 20;
    int dateClearIcon = 18;
    int dateRowHeight = 48;
    int dateRowRadius = 12;
    int dateRowLeftPadding = 14;
    int dateRowRightPadding = 8;
    int bottomGap = 16;

    QRgb ground = colors::kScreenBackground;
    QRgb field = colors::kWhite;
    QRgb border = colors::kOutlineVariant;
    QRgb text = colors::kOnSurface;
    QRgb muted = colors::kMutedText;
    QRgb accent = colors::kPrimary;
    QRgb photoGround = colors::kPhotoGround;
    QRgb removeGround = colors::kEditFormPhotoBadge;
    QRgb removeIconColor = colors::kWhite;
    QRgb placeholder = colors::kSurfaceContainerHighest;
    QRgb placeholderIcon = colors::kOutline;
};

// Being inline, it is one object shared by all sources that include this header.
inline const EditFormStyle kEditFormStyle{};

}  // namespace orsel
