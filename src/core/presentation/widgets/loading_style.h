#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// The loading indicator and the full-screen loading page.
struct LoadingStyle {
    int periodMs = 900;
    qreal spacingDivisor = 3.5;  // dot spacing is the width over this
    qreal radiusDivisor = 10;    // radius base is the shorter side over this
    qreal minOpacity = 0.4;
    qreal opacitySpan = 0.6;
    qreal minRadiusFactor = 0.8;
    qreal radiusFactorSpan = 0.35;

    QRgb pageBackground = colors::kWindowBackground;
    int brandSize = 88;
    int brandGap = 16;
    qreal titleSize = 22;
    qreal titleLetterSpacing = -0.6;
    int titleGap = 8;
    qreal messageSize = 14;
    QRgb messageColor = colors::kMutedText;
    int messageGap = 22;
    qreal indicatorSize = 30;
    QRgb indicatorColor = colors::kPrimary;
};

inline const LoadingStyle kLoadingStyle{};

}  // namespace orsel
