/*
 * Holds the sizes and colours of the confirmation dialogs in one constant, which the dialog code
 * reads when it builds its widgets.
 */
#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// The shared confirmation dialog of the memo screens.
struct ConfirmDialogStyle {
    int maxWidth = 360;
    int paddingTop = 20;
    int paddingSide = 20;
    int paddingBottom = 18;

    int iconBox = 36;
    qreal iconBoxRadius = 10;
    qreal iconSize = 20;
    int iconGap = 12;
    // The confirm button is filled with this colour when the dialog is marked destructive, and
    // with accent otherwise.
    QRgb destructive = colors::kDestructive;
    QRgb destructivePale = colors::kDestructivePale;
    QRgb accent = colors::kPrimary;
    QRgb accentPale = colors::kAccentPale;

    qreal titleSize = 18;
    QRgb title = colors::kDialogTitle;
    int messageGap = 14;
    qreal messageSize = 14;
    QRgb message = colors::kDialogContent;
    int buttonGap = 22;
    int buttonHeight = 44;
    // Written into the button style sheets as pixels, hence a whole number.
    int buttonRadius = 10;
    int buttonSpacing = 10;
    QRgb cancelBorder = colors::kOutlineVariant;
    QRgb cancelText = colors::kDialogTitle;
};

inline const ConfirmDialogStyle kConfirmDialogStyle{};

}  // namespace orsel
