#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the dialog that shows a new invitation code.
struct InviteCodeDialogStyle {
    int maxWidth = 380;
    qreal radius = 20;
    int padding = 24;
    qreal titleSize = 19;
    QRgb title = colors::kDialogTitle;
    qreal messageSize = 14;
    QRgb message = colors::kDialogContent;
    QRgb codeBackground = colors::kAccentTint;
    QRgb codeBorder = colors::kInviteCodeBorder;
    qreal codeRadius = 12;
    qreal codeSize = 26;
    qreal codeLetterSpacing = 3;
    QRgb accent = colors::kPrimary;
    qreal noteSize = 12.5;
    QRgb note = colors::kMutedText;
    int buttonHeight = 44;
};

inline const InviteCodeDialogStyle kInviteCodeDialogStyle{};

}  // namespace orsel
