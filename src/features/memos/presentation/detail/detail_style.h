#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the memo detail page, its checklist and the item dialog.
struct MemoDetailStyle {
    int headerSidePadding = 8;
    int headerVerticalPadding = 8;
    int headerButton = 40;
    int headerIcon = 22;
    qreal titleSize = 17;
    qreal authorSize = 12.5;
    qreal metaSize = 12.5;
    int metaIcon = 14;
    int metaSpacing = 12;

    int contentPadding = 20;
    int contentTopPadding = 18;
    int contentBottomPadding = 24;
    qreal textSize = 16;
    int galleryGap = 16;
    int sectionGap = 18;
    qreal sectionTitleSize = 14;
    qreal progressSize = 13;

    int rowMinHeight = 46;
    int checkCircle = 16;
    int checkAreaWidth = 28;
    int checkAreaHeight = 40;
    int checkAnimationMs = 140;
    qreal itemTextSize = 15;
    int itemButtonsWidth = 68;
    int itemButton = 32;
    int itemButtonIcon = 18;

    int actionHeight = 44;
    int actionRadius = 10;
    int actionIcon = 20;
    int pinnedPadding = 12;
    int scrollToEndMs = 180;

    int dialogMaxWidth = 360;
    int dialogPadding = 20;
    qreal dialogTitleSize = 17;

    qreal missingSize = 15;

    QRgb ground = colors::kWindowBackground;
    QRgb text = colors::kOnSurface;
    QRgb muted = colors::kMutedText;
    QRgb accent = colors::kPrimary;
    QRgb onAccent = colors::kWhite;
    QRgb icon = colors::kWindowIcon;
    QRgb hover = colors::kWindowButtonHover;
    QRgb divider = colors::kDivider;
    QRgb ring = colors::kOutline;
    QRgb doneText = colors::kOutline;
    QRgb link = colors::kSecondary;
    QRgb inputGround = colors::kWhite;
    QRgb inputBorder = colors::kInputBorder;
    QRgb hint = colors::kInputHint;
    QRgb destructive = colors::kDestructive;
    QRgb dialogTitle = colors::kDialogTitle;
    QRgb buttonDisabled = colors::kButtonDisabled;
    QRgb buttonDisabledText = colors::kButtonDisabledText;
};

inline const MemoDetailStyle kMemoDetailStyle{};

}  // namespace orsel
