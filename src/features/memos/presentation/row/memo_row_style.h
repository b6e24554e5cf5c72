/*
 * Holds the numbers and colours of the memo list in one constant object, which the checkbox
 * painting and the row layout read directly. Several values work together, so changing one can
 * shift the height of each row.
 */
#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the memo list and its rows.
struct MemoRowStyle {
    int surfaceRadius = 6;
    int verticalPadding = 9;
    int compactVerticalPadding = 5;
    int horizontalPadding = 6;
    int contentGap = 7;
    // Equal to thumbnailSide, so a photo fills the block exactly when the text needs no more
    // height.
    int photoBlockHeight = 66;
    int photoGap = 10;
    int thumbnailSide = 66;
    int thumbnailRadius = 8;
    int thumbnailDecode = 256;
    int dotGap = 8;
    // Gives a dot of 7 pixels, which the layout reserves together with dotGap.
    qreal dotRadius = 3.5;
    int checkboxSide = 22;
    qreal checkboxScale = 0.84;
    // The column reserved for the checkbox, wider than the 18 pixels it asks for itself.
    int checkboxBox = 32;
    int dragHandleWidth = 32;
    int dragHandleHeight = 40;
    int backgroundAnimationMs = 200;
    int headlineGap = 4;
    qreal headlineSize = 15;
    qreal headlineLineHeight = 1.3;
    // The arithmetic in headlineHeight assumes at most two lines, whatever larger number stands
    // here.
    int headlineMaxLines = 2;
    qreal metadataSize = 12.5;
    int metadataSpacing = 8;
    int metadataLineSpacing = 3;
    int bellGap = 2;
    int bellSide = 13;
    qreal veilOpacity = 0.4;
    QRgb veil = colors::kBlack;
    QRgb veilText = colors::kWhite;
    qreal veilTextSize = 15;
    int dragIconSize = 22;
    // The width a row or the list measures at before it is laid out.
    int unsizedWidth = 420;
    int dividerHeight = 1;
    int autoScrollMargin = 40;
    int autoScrollStep = 12;

    QRgb selectionTint = colors::kMemoSelectedTint;
    QRgb newMemoTint = colors::kAccentTint;
    QRgb itemAddedTint = colors::kSlateTint;
    QRgb accent = colors::kPrimary;
    QRgb slate = colors::kSlate;
    QRgb headline = colors::kOnSurface;
    QRgb muted = colors::kMutedText;
    QRgb checkboxBorder = colors::kOutline;
    QRgb checkboxDisabled = colors::kOutlineVariant;
    QRgb divider = colors::kDivider;
    QRgb placeholder = colors::kSurfaceContainerHighest;
    QRgb placeholderIcon = colors::kOutline;
    QRgb onAccent = colors::kWhite;
    QRgb dropIndicator = colors::kPrimary;
};

// Being inline, it is one object for the whole program however many sources include it.
inline const MemoRowStyle kMemoRowStyle{};

}  // namespace orsel
