#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// One window button: its box, icon and colours at rest and under the pointer.
struct WindowButtonStyle {
    int width = 44;
    int height = 36;
    QRgb icon = colors::kWindowIcon;
    QRgb hoverBackground = colors::kWindowButtonHover;
    QRgb hoverIcon = colors::kWindowIcon;
};

// The drawn window frame: resize border, title bar and the compact-mode controls.
struct TitleBarStyle {
    int resizeBorder = 7;
    int height = 36;
    QRgb background = colors::kWindowBackground;
    QRgb bottomLine = colors::kTitleBarLine;
    int brandLeft = 10;
    int brandSize = 20;
    int brandGap = 7;
    qreal nameSize = 12;

    WindowButtonStyle button;
    WindowButtonStyle closeButton{44, 36, colors::kWindowIcon, colors::kWindowCloseHover, colors::kWhite};
    qreal minimizeIconSize = 16;
    qreal maximizeIconSize = 14;
    qreal restoreIconSize = 13;
    qreal closeIconSize = 16;

    int compactHeight = 48;
    int compactRight = 8;
    WindowButtonStyle compactButton{36, 48, colors::kWindowIcon, colors::kWindowButtonHover, colors::kWindowIcon};
    qreal compactIconSize = 19;
    QRgb pinActive = colors::kPrimary;
};

inline const TitleBarStyle kTitleBarStyle{};

}  // namespace orsel
