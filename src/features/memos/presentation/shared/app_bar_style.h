/*
 * Keeps the measurements and colours as member defaults of one struct, read through the constant
 * kAppBarStyle. Several numbers depend on each other, so a change to one calls for a look at its
 * neighbours. The mark palette has six pairs, so an index into it must stay between 0 and 5.
 */
#pragma once

#include "core/presentation/app_colors.h"

#include <array>
#include <utility>

namespace orsel {

// Sizes and colours of the inbox app bar, the space switcher, the member marks and the tabs.
struct AppBarStyle {
    int height = 64;
    int compactHeight = 48;
    int titleInset = 18;
    int titleIconGap = 6;
    int titleIconSize = 20;
    // Between the title and its switcher arrow.
    int titleArrowGap = 4;
    qreal titleSize = 20;
    qreal compactTitleSize = 18;
    qreal selectionTitleSize = 18;
    int compactControlsSpace = 108;
    int compactSelectionSpace = 116;
    int trailingSpace = 8;
    int controlsSpacing = 6;
    // An icon of 22 leaves 8 on each side of the button, and the button leaves 5 above and below
    // in the compact height of 48.
    int barButtonSide = 38;
    int barIconSize = 22;

    int markRadius = 13;
    // Smaller than a mark's width of 2 × 13 = 26, so marks set one step apart overlap by 5.
    int markStep = 21;
    qreal markInitialSize = 11;
    qreal markCountSize = 9.5;
    QRgb markCountGround = colors::kSurfaceContainerHighest;
    QRgb markCountText = colors::kMutedText;
    QRgb markRing = colors::kWhite;
    qreal markRingWidth = 1.5;
    int markIconSize = 15;
    // The background and foreground of each member's mark.
    std::array<std::pair<QRgb, QRgb>, 6> markPalette{{
        {colors::kMemberTealGround, colors::kMemberTealMark},
        {colors::kMemberBlueGround, colors::kMemberBlueMark},
        {colors::kMemberOchreGround, colors::kMemberOchreMark},
        {colors::kMemberRoseGround, colors::kMemberRoseMark},
        {colors::kMemberSageGround, colors::kMemberSageMark},
        {colors::kMemberVioletGround, colors::kMemberVioletMark},
    }};

    int menuWidth = 260;
    // The menu's width less the side padding twice: 260 - 2 × 15 = 230.
    int menuItemWidth = 230;
    int menuItemHeight = 54;
    int menuRadius = 12;
    int menuAnchorGap = 4;
    int menuIconGap = 11;
    int menuSidePadding = 15;
    int menuVerticalPadding = 6;
    int menuIconSize = 20;
    qreal menuNameSize = 14.5;
    qreal menuCountSize = 13;
    // Between a space's new-memo count and the mark after it.
    int menuCountGap = 10;

    int navigationHeight = 62;
    int navigationIconSize = 23;
    qreal navigationLabelSize = 11;
    // Top space, icon, gap and label take 9 + 23 + 3 + 16 = 51 of the height of 62, which leaves
    // 11 below.
    int navigationIconTop = 9;
    int navigationLabelGap = 3;
    int navigationLabelHeight = 16;

    QRgb accent = colors::kPrimary;
    QRgb text = colors::kOnSurface;
    QRgb muted = colors::kMutedText;
    QRgb destructive = colors::kDestructive;
    QRgb line = colors::kDivider;
    QRgb ground = colors::kScreenBackground;
    QRgb menuGround = colors::kWhite;
    QRgb menuBorder = colors::kOutlineVariant;
};

// Being inline, it is one object for the whole program however many files include the header.
inline const AppBarStyle kAppBarStyle{};

}  // namespace orsel
