#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the check box in the accent colour.
struct AccentCheckBoxStyle {
    int box = 20;
    qreal radius = 4;
    qreal borderWidth = 2;
    int gap = 12;
    int height = 40;
    qreal textSize = 14;
    QRgb accent = colors::kPrimary;
    QRgb border = colors::kMutedText;
    QRgb disabled = colors::kOutline;
    QRgb text = colors::kOnSurface;
    QRgb disabledText = colors::kButtonDisabledText;
};

inline const AccentCheckBoxStyle kAccentCheckBoxStyle{};

}  // namespace orsel
