#pragma once

#include <QColor>
#include <QString>

namespace orsel {

// The named colours of the application. Style headers of the screen areas build on these, so a
// widget never carries a colour literal of its own.
namespace colors {
inline constexpr QRgb kPrimary = 0xFF18A39D;
inline constexpr QRgb kOnPrimary = 0xFFFFFFFF;
inline constexpr QRgb kSecondary = 0xFF245C73;
inline constexpr QRgb kOnSecondary = 0xFFFFFFFF;
inline constexpr QRgb kError = 0xFFBA1A1A;
inline constexpr QRgb kOnError = 0xFFFFFFFF;
inline constexpr QRgb kSurface = 0xFFFCFDFD;
inline constexpr QRgb kOnSurface = 0xFF172126;
inline constexpr QRgb kSurfaceContainerLow = 0xFFF3F5F5;
inline constexpr QRgb kSurfaceContainerHighest = 0xFFE5E9EA;
inline constexpr QRgb kOutline = 0xFFB7C0C3;
inline constexpr QRgb kOutlineVariant = 0xFFD7DDDF;
inline constexpr QRgb kScreenBackground = 0xFFF7F8F8;
inline constexpr QRgb kSelection = 0x4020AAA3;
inline constexpr QRgb kWhite = 0xFFFFFFFF;

inline constexpr QRgb kDialogTitle = 0xFF26343B;
inline constexpr QRgb kDialogContent = 0xFF7D8C93;
inline constexpr QRgb kDivider = 0xFFD7DDDF;

inline constexpr QRgb kInputBorder = 0xFFDCE4E5;
inline constexpr QRgb kInputBorderDisabled = 0xFFE8ECEC;
inline constexpr QRgb kInputError = 0xFFC45252;
inline constexpr QRgb kInputLabel = 0xFF68777D;
inline constexpr QRgb kInputHint = 0xFF87959A;

inline constexpr QRgb kButtonDisabled = 0xFFE2E7E7;
inline constexpr QRgb kButtonDisabledText = 0xFF9AA6AA;

inline constexpr QRgb kMessageBarBackground = 0xFF26343B;
inline constexpr QRgb kMessageBarAction = 0xFF6ED4CF;

// The desktop frame: window ground, title bar line and window buttons.
inline constexpr QRgb kWindowBackground = 0xFFFBFCFC;
inline constexpr QRgb kTitleBarLine = 0xFFE7ECEC;
inline constexpr QRgb kWindowIcon = 0xFF2B3741;
inline constexpr QRgb kWindowButtonHover = 0xFFEAF0F0;
inline constexpr QRgb kWindowCloseHover = 0xFFE25B55;

inline constexpr QRgb kMutedText = 0xFF7D8991;
inline constexpr QRgb kDevBanner = 0xFFD97706;

inline constexpr QRgb kDestructive = 0xFFD84A45;
inline constexpr QRgb kDestructivePale = 0xFFFBE9E8;
inline constexpr QRgb kAccentPale = 0xFFE3F4F3;
inline constexpr QRgb kDialogBorder = 0xFFE3E8E9;
inline constexpr QRgb kScrim = 0x66101A1E;
inline constexpr QRgb kBlack = 0xFF000000;
inline constexpr QRgb kTransparent = 0x00000000;
inline constexpr QRgb kPrimaryDisabled = 0xFFB6D8D5;
inline constexpr QRgb kAccentTint = 0xFFEAF7F6;
inline constexpr QRgb kSlate = 0xFF5B7183;
inline constexpr QRgb kSlateTint = 0xFFEBEFF3;

// The sign-in screens: their inputs and mode tabs.
inline constexpr QRgb kSignInFieldBorder = 0xFFDCE5E5;
inline constexpr QRgb kTabLine = 0xFFE1E7E8;
inline constexpr QRgb kInviteCodeBorder = 0xFFC9E8E5;

// The memo list and the photos of a memo being written or edited.
inline constexpr QRgb kMemoSelectedTint = 0xFFD6F0EE;
inline constexpr QRgb kPhotoGround = 0xFF1E2529;
inline constexpr QRgb kComposerPhotoBadge = 0xCC26343B;
inline constexpr QRgb kEditFormPhotoBadge = 0xCC101A1E;

// The photo viewer, on black.
inline constexpr QRgb kViewerPlaceholder = 0xFF111111;
inline constexpr QRgb kViewerPlaceholderIcon = 0x80FFFFFF;
inline constexpr QRgb kViewerButtonGround = 0x66000000;
inline constexpr QRgb kViewerButtonHover = 0x33FFFFFF;

// The calendar: its view switch and the month grid.
inline constexpr QRgb kSwitchTrack = 0xFFEBEFEF;
inline constexpr QRgb kSwitchShadow = 0x14000000;
inline constexpr QRgb kHoliday = 0xFFE0524D;
inline constexpr QRgb kTodayOutline = 0x8018A39D;
inline constexpr QRgb kOutsideMonthText = 0xFFC3CBCE;

// The members' marks, ground and letter, in the order the members are given them.
inline constexpr QRgb kMemberTealGround = 0xFFE0F1EF;
inline constexpr QRgb kMemberTealMark = 0xFF176B68;
inline constexpr QRgb kMemberBlueGround = 0xFFE8F0F6;
inline constexpr QRgb kMemberBlueMark = 0xFF4D708A;
inline constexpr QRgb kMemberOchreGround = 0xFFF7EFE1;
inline constexpr QRgb kMemberOchreMark = 0xFF86662E;
inline constexpr QRgb kMemberRoseGround = 0xFFF5E8EA;
inline constexpr QRgb kMemberRoseMark = 0xFF875B62;
inline constexpr QRgb kMemberSageGround = 0xFFEDF2E8;
inline constexpr QRgb kMemberSageMark = 0xFF5D7555;
inline constexpr QRgb kMemberVioletGround = 0xFFF0ECF5;
inline constexpr QRgb kMemberVioletMark = 0xFF6D5F7D;
}  // namespace colors

[[nodiscard]] inline QColor color(QRgb rgba)
{
    return QColor::fromRgba(rgba);
}

// "#rrggbb" for a style sheet; the alpha of the colour is left out.
[[nodiscard]] inline QString cssColor(QRgb rgba)
{
    return QStringLiteral("#%1").arg(rgba & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// "#aarrggbb" for a style sheet, for colours that are see-through.
[[nodiscard]] inline QString cssColorWithAlpha(QRgb rgba)
{
    return QStringLiteral("#%1").arg(rgba, 8, 16, QLatin1Char('0'));
}

}  // namespace orsel
