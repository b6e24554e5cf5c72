#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Drop-down choices, drawn like the theme's input fields.
struct ChoiceBoxStyle {
    int radius = 10;
    int sidePadding = 12;
    qreal textSize = 14;
    // The room at the end that holds the drop-down mark.
    int markRoom = 36;
    qreal markSize = 24;
    // Rows the open list shows at most; a longer list scrolls inside it.
    int visibleRows = 6;

    QRgb ground = colors::kWhite;
    QRgb border = colors::kInputBorder;
    QRgb focusedBorder = colors::kPrimary;
    QRgb disabledBorder = colors::kInputBorderDisabled;
    QRgb mark = colors::kInputLabel;
    QRgb disabledMark = colors::kButtonDisabledText;
    QRgb listBorder = colors::kOutlineVariant;
    QRgb listSelection = colors::kAccentPale;
    QRgb listSelectionText = colors::kOnSurface;
};

inline const ChoiceBoxStyle kChoiceBoxStyle{};

}  // namespace orsel
