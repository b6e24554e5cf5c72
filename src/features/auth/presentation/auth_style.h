#pragma once

#include "core/presentation/app_colors.h"
#include "core/presentation/widgets/busy_button.h"

namespace orsel {

// Sizes and colours of the sign-in, password, account recovery and space setup screens.
struct AuthStyle {
    QRgb pageBackground = colors::kWindowBackground;
    int columnMaxWidth = 420;
    int columnSidePadding = 24;
    int columnTopPadding = 36;
    int columnBottomPadding = 32;

    int brandImage = 58;
    int brandGap = 12;
    qreal brandNameSize = 22;
    int brandToIntro = 28;
    qreal titleSize = 22;
    QRgb title = colors::kDialogTitle;
    int titleToSubtitle = 8;
    qreal subtitleSize = 14;
    QRgb subtitle = colors::kMutedText;
    int introToForm = 28;
    qreal sectionTitleSize = 18;
    int fieldGap = 14;
    int sectionGap = 20;

    // The inputs (authInputDecoration).
    QRgb fieldLabel = colors::kMutedText;
    QRgb fieldFloatingLabel = colors::kPrimary;
    QRgb fieldFill = colors::kWhite;
    QRgb fieldBorder = colors::kSignInFieldBorder;
    QRgb fieldFocusedBorder = colors::kPrimary;
    qreal fieldBorderWidth = 1;
    qreal fieldFocusedBorderWidth = 1.4;
    qreal fieldRadius = 12;
    int fieldBoxHeight = 54;
    // Room above the outline for the floating label, which sits on the top edge.
    int fieldLabelRoom = 8;
    qreal fieldTextSize = 15;
    qreal fieldLabelSize = 14;
    qreal fieldFloatingLabelSize = 12;
    int fieldSidePadding = 14;
    qreal codeTextSize = 24;
    qreal codeLetterSpacing = 6;
    QRgb fieldText = colors::kOnSurface;
    QRgb fieldHelper = colors::kMutedText;
    qreal fieldHelperSize = 12;

    // The mode tabs of the sign-in page.
    int tabHeight = 46;
    qreal tabTextSize = 15;
    QRgb tabSelected = colors::kPrimary;
    QRgb tabUnselected = colors::kMutedText;
    QRgb tabUnselectedLine = colors::kTabLine;
    qreal tabSelectedLine = 2;
    qreal tabUnselectedLineWidth = 1;

    // AuthMessage and the notice rows.
    int messageIcon = 18;
    int messageGap = 8;
    qreal messageTextSize = 12.5;
    QRgb error = colors::kError;
    QRgb notice = colors::kPrimary;

    // Grey text links under the forms.
    qreal linkSize = 13;
    QRgb link = colors::kMutedText;
    QRgb linkDivider = colors::kOutlineVariant;
    QRgb accentLink = colors::kPrimary;

    int outlinedButtonHeight = 56;
    int recoveryButtonHeight = 52;
    QRgb outlinedBorder = colors::kPrimary;
    QRgb outlinedDisabled = colors::kOutlineVariant;
};

inline const AuthStyle kAuthStyle{};

// The filled button of the sign-in screens (authPrimaryButtonStyle).
[[nodiscard]] inline const BusyButtonStyle& authPrimaryButtonStyle()
{
    return kPrimaryBusyButtonStyle;
}

}  // namespace orsel
