/*
 * Holds the colours and measures that MessageBarHost reads from kMessageBarStyle to build, paint
 * and place its bar.
 */
#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// The floating message bar of every screen.
struct MessageBarStyle {
    QRgb background = colors::kMessageBarBackground;
    QRgb text = colors::kWhite;
    QRgb action = colors::kMessageBarAction;
    QRgb closeIcon = colors::kWhite;
    qreal textSize = 14;
    qreal radius = 10;
    int horizontalPadding = 16;
    int verticalPadding = 12;
    int margin = 12;
    int closeSize = 20;
    int maxWidth = 560;
    // Gives the shadow's blur radius, 4 * 4 = 16, and its downward offset, 4 / 2 = 2.
    int elevation = 4;
};

inline const MessageBarStyle kMessageBarStyle{};

}  // namespace orsel
