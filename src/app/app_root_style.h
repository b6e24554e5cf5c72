#pragma once

#include "core/presentation/app_colors.h"

#include <QtMath>

namespace orsel {

// The development ribbon of the application root.
struct DevBannerStyle {
    QRgb background = colors::kDevBanner;
    QRgb text = colors::kWhite;
    qreal textSize = 10.2;
    qreal ribbonHeight = 12;
    // Distance from the corner to the ribbon's middle line, along each edge: the ribbon stays
    // inside the title bar and clear of the compact controls' icons.
    qreal cornerOffset = 22;

    // How far the ribbon reaches along each edge from the corner.
    [[nodiscard]] int cornerRoom() const { return qCeil(cornerOffset + ribbonHeight / M_SQRT2); }
};

inline const DevBannerStyle kDevBannerStyle{};

}  // namespace orsel
