#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// The development ribbon of the application root.
struct DevBannerStyle {
    QRgb background = colors::kDevBanner;
    QRgb text = colors::kWhite;
    qreal textSize = 10.2;
    qreal ribbonHeight = 12;
    // Distance from the corner to the ribbon's middle line, along each edge: the ribbon stays
    // clear of the first tab's icon and label even in the narrowest window.
    qreal cornerOffset = 32;
};

inline const DevBannerStyle kDevBannerStyle{};

}  // namespace orsel
