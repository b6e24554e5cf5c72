#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the top bar of a full-screen route.
struct ScreenAppBarStyle {
    int height = 56;
    int sidePadding = 8;
    int titleInset = 16;
    qreal titleSize = 18;
    QRgb title = colors::kOnSurface;
    int button = 40;
    int iconSize = 22;
    QRgb icon = colors::kWindowIcon;
    QRgb hover = colors::kWindowButtonHover;
    qreal actionSize = 16;
    QRgb action = colors::kPrimary;
    QRgb actionDisabled = colors::kButtonDisabledText;
    int actionPadding = 12;
};

inline const ScreenAppBarStyle kScreenAppBarStyle{};

}  // namespace orsel
