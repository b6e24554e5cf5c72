/*
 * Gathers sizes and colours as default member values behind one shared constant, so a changed
 * default reaches each view that reads it.
 */
#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// The terms page and the terms gate's loading view.
struct TermsStyle {
    QRgb pageBackground = colors::kWindowBackground;
    int columnMaxWidth = 420;
    int sidePadding = 24;
    int topPadding = 28;
    int bottomPadding = 32;
    int iconSize = 52;
    QRgb accent = colors::kPrimary;
    int iconGap = 18;
    qreal headlineSize = 21;
    QRgb headline = colors::kDialogTitle;
    int headlineGap = 12;
    qreal bodySize = 14;
    QRgb body = colors::kMutedText;
    int bodyGap = 24;
    int linkRowHeight = 52;
    qreal linkSize = 15;
    QRgb linkText = colors::kOnSurface;
    QRgb linkMark = colors::kMutedText;
    int consentGap = 16;
    qreal errorSize = 13;
    QRgb error = colors::kError;
    int buttonGap = 20;
    qreal loadingIndicatorSize = 24;
};

// Being inline, this is one object for the whole program, and const keeps one view from altering
// it for another.
inline const TermsStyle kTermsStyle{};

}  // namespace orsel
