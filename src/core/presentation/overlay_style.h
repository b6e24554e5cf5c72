#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Scrims and surfaces of the overlay layers (dialogs, bottom sheets, anchored menus).
struct OverlayStyle {
    QRgb scrim = colors::kScrim;
    QRgb dialogBackground = colors::kWhite;
    QRgb dialogBorder = colors::kDialogBorder;
    qreal dialogRadius = 16;
    // A dialog keeps this far from the window's left and right edges, and that far from its top
    // and bottom.
    int dialogSideMargin = 28;
    int dialogEndMargin = 24;
    // The bar of a dialog that scrolls: thin, clear of the rounded corners.
    int dialogScrollBarWidth = 6;
    int dialogScrollBarInset = 3;
    QRgb dialogScrollHandle = colors::kOutlineVariant;
    QRgb sheetBackground = colors::kWhite;
    qreal sheetRadius = 20;
    QRgb sheetGrip = colors::kOutlineVariant;
    int sheetGripWidth = 36;
    int sheetGripHeight = 4;
    int sheetGripTop = 10;
    int sheetGripGap = 8;
    qreal menuRadius = 12;
    QRgb menuBorder = colors::kOutlineVariant;
    // A sheet dragged down by more than this share of its height closes.
    qreal sheetDismissShare = 0.3;
    int menuScreenMargin = 8;
};

inline const OverlayStyle kOverlayStyle{};

}  // namespace orsel
