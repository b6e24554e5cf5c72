/*
 * Gathers the page's measures and colours as default member values, read through the one constant
 * kMemoDetailStyle. Colours come from the shared palette under names for their role, so a palette
 * change reaches this page without an edit here. Several measures depend on each other without the
 * code computing them, so they have to be changed together.
 */
#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the memo detail page, its checklist and the item dialog.
struct MemoDetailStyle {
    int headerSidePadding = 8;
    int headerVerticalPadding = 8;
    int headerButton = 40;
    int headerIcon = 22;
    int headerSpacing = 4;
    int headerTitleInset = 4;
    int headerTitleTop = 2;
    int headerLineGap = 3;
    qreal titleSize = 17;
    qreal authorSize = 12.5;
    qreal metaSize = 12.5;
    int metaIcon = 14;
    int metaSpacing = 12;
    int metaLineGap = 2;
    int metaIconGap = 4;

    int contentPadding = 20;
    // The least height of the scrolled memo: in a low window the text scrolls in what the header
    // and the pinned action leave, rather than squeezing them.
    int scrollLeastHeight = 32;
    int contentTopPadding = 18;
    int contentBottomPadding = 24;
    qreal textSize = 16;
    int galleryGap = 16;
    int sectionGap = 18;
    int checklistHeadingTop = 14;
    int checklistHeadingBottom = 6;
    qreal sectionTitleSize = 14;
    qreal progressSize = 13;

    int rowMinHeight = 46;
    // The circle is smaller than the area around it: 28 by 40 leaves 6 pixels on either side and
    // 12 above and below when centred, and the area still fits the 46 of rowMinHeight.
    int checkCircle = 16;
    int checkAreaWidth = 28;
    int checkAreaHeight = 40;
    int checkAnimationMs = 140;
    qreal itemTextSize = 15;
    // A factor on the text size, not pixels: 15 * 1.35 = 20.25, which itemFirstLineHeight rounds
    // to 20. A new text size or factor calls for a new value there, or the check drifts off the
    // first line.
    qreal itemLineHeight = 1.35;
    // The first line of an item's text is centred on the check by this height.
    int itemFirstLineHeight = 20;
    int itemSpacing = 6;
    // Room for two buttons and the gap between them: 2 * 32 + 4 = 68. It is not computed, so it
    // must follow itemButton and itemButtonsGap.
    int itemButtonsWidth = 68;
    int itemButtonsGap = 4;
    int itemButton = 32;
    int itemButtonIcon = 18;

    int actionHeight = 44;
    int actionRadius = 10;
    int actionIcon = 20;
    int actionTop = 8;
    int actionInputLeftPadding = 10;
    int actionInputRightPadding = 4;
    int actionInputVerticalPadding = 2;
    int actionInputSpacing = 6;
    qreal actionLinkSize = 15;
    int actionLinkPadding = 4;
    int actionInputIcon = 18;
    qreal actionInputSize = 15;
    qreal actionAddSize = 14;
    int actionAddVerticalPadding = 6;
    int actionAddSidePadding = 10;
    int actionCloseButton = 32;
    int actionCloseIcon = 18;
    int pinnedPadding = 12;
    int scrollToEndMs = 180;

    // At this width the side padding of 20 leaves 320 for the dialog's content.
    int dialogMaxWidth = 360;
    int dialogPadding = 20;
    int dialogBottomPadding = 18;
    qreal dialogTitleSize = 17;
    int dialogSpacing = 14;
    qreal dialogInputSize = 15;
    int dialogInputVerticalPadding = 6;
    int dialogInputSidePadding = 8;
    int dialogControlRadius = 10;
    int dialogButtonHeight = 44;
    int dialogButtonSpacing = 10;

    qreal missingSize = 15;

    QRgb ground = colors::kWindowBackground;
    QRgb text = colors::kOnSurface;
    QRgb muted = colors::kMutedText;
    QRgb accent = colors::kPrimary;
    QRgb onAccent = colors::kWhite;
    QRgb icon = colors::kWindowIcon;
    QRgb hover = colors::kWindowButtonHover;
    QRgb divider = colors::kDivider;
    // Shares its colour with doneText; the two are separate fields so that either can change
    // alone.
    QRgb ring = colors::kOutline;
    QRgb doneText = colors::kOutline;
    QRgb link = colors::kSecondary;
    QRgb inputGround = colors::kWhite;
    QRgb inputBorder = colors::kInputBorder;
    QRgb destructive = colors::kDestructive;
    QRgb dialogTitle = colors::kDialogTitle;
    QRgb buttonDisabled = colors::kButtonDisabled;
    QRgb buttonDisabledText = colors::kButtonDisabledText;
};

// Being inline, it is one object for the whole program however many sources include it; being
// const, it cannot be adjusted at run time.
inline const MemoDetailStyle kMemoDetailStyle{};

}  // namespace orsel
