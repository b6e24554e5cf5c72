/*
 * Gathers the measures and palette colours of the space tab into one constant, so that tiles,
 * cards and the member sheet take shared values from one place. Widgets read the members while
 * they are built or painted, so a changed value reaches them all without further edits.
 */
#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the space tab: its section headings, member and action tiles, and the
// sheet of a member's actions.
struct SpaceManagementStyle {
    int topInset = 8;
    int bottomInset = 24;
    int sectionGap = 22;

    int headingIconSize = 18;
    qreal headingTitleSize = 15;
    qreal headingCountSize = 14;
    int headingSpacing = 6;
    int headingInset = 2;
    int headingTop = 4;
    int headingBottomGap = 8;

    int cardRadius = 14;
    // Space above the first tile and below the last: two action tiles and their divider come to 4
    // + 56 + 1 + 56 + 4 = 121.
    int cardVerticalPadding = 4;
    int tileHorizontalPadding = 16;
    int tileSpacing = 12;
    // The pressed ground of a tile sits inside the tile by these.
    int tileGroundSideInset = 4;
    int tileGroundVerticalInset = 2;
    qreal tileGroundRadius = 10;

    int memberTileHeight = 64;
    int avatarSide = 40;
    int avatarIconSize = 22;
    qreal memberNameSize = 15;
    qreal memberMarksSize = 12.5;
    int memberTextGap = 2;
    int moreIconSize = 20;

    int actionTileHeight = 56;
    int actionIconSize = 22;
    qreal actionLabelSize = 15;
    int chevronSize = 20;
    // Must not exceed actionIconSize, because the loading mark sits in a fixed box of that size.
    int loadingIndicatorSize = 18;

    int dividerHeight = 1;

    int sheetPadding = 20;
    int sheetBottomPadding = 16;
    qreal sheetTitleSize = 17;
    qreal sheetSubtitleSize = 13;
    int sheetHeadingGap = 12;
    int sheetTopPadding = 4;
    int sheetHeadingSpacing = 2;

    QRgb card = colors::kWhite;
    QRgb cardBorder = colors::kDialogBorder;
    QRgb tilePressed = colors::kSurfaceContainerLow;
    QRgb text = colors::kOnSurface;
    QRgb muted = colors::kMutedText;
    QRgb accent = colors::kPrimary;
    QRgb destructive = colors::kDestructive;
    QRgb divider = colors::kDivider;
    QRgb ownAvatarGround = colors::kAccentPale;
    QRgb ownAvatarIcon = colors::kPrimary;
    QRgb avatarGround = colors::kSurfaceContainerHighest;
    QRgb avatarIcon = colors::kMutedText;
    QRgb trailingMark = colors::kOutline;
};

// Being inline, this is one object shared by all the sources that include the header.
inline const SpaceManagementStyle kSpaceManagementStyle{};

}  // namespace orsel
