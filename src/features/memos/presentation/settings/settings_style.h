/*
 * Holds the measures and colours as default values of one shared constant, which the settings
 * widgets read when they are built or painted. A change here reaches each place that reads the
 * value, and some values work together: the divider's indent, for one, is the sum of the side
 * padding, the icon size and the icon gap.
 */
#pragma once

#include "core/presentation/app_colors.h"

#include <QColor>

namespace orsel {

// Sizes and colours of the settings, account, profile, blocked-user and deletion screens.
struct SettingsStyle {
    QRgb pageBackground = colors::kScreenBackground;
    QRgb rowHover = colors::kSurfaceContainerLow;
    int columnMaxWidth = 640;
    int sidePadding = 20;

    int tileHeight = 64;
    // Replaces tileHeight when a tile has a subtitle. The height is fixed, so title, gap and
    // subtitle have to fit into it.
    int tileWithSubtitleHeight = 72;
    int tileIconSize = 24;
    int tileIconGap = 16;
    int trailingMarkSize = 20;
    int tileTextGap = 2;
    qreal tileTitleSize = 15;
    qreal tileSubtitleSize = 12.5;
    QRgb accent = colors::kPrimary;
    // Also the title colour of a disabled tile.
    QRgb muted = colors::kMutedText;
    QRgb destructive = colors::kDestructive;
    QRgb title = colors::kOnSurface;
    QRgb subtitle = colors::kMutedText;
    // Also the icon colour of a disabled tile.
    QRgb trailingMark = colors::kOutline;

    qreal sectionLabelSize = 13;
    QRgb sectionLabel = colors::kMutedText;
    int sectionLabelTop = 22;
    int sectionLabelBottom = 6;
    QRgb divider = colors::kOutlineVariant;

    qreal introSize = 14;
    QRgb intro = colors::kMutedText;
    // Used above the settings list and also as the top margin of the form column.
    int introTop = 16;

    int avatarSize = 56;
    qreal avatarTextSize = 22;
    QRgb avatarBackground = colors::kAccentPale;
    QRgb avatarText = colors::kPrimary;
    qreal headerNameSize = 18;
    qreal headerEmailSize = 13.5;
    int headerPadding = 20;
    int headerGap = 16;
    int headerNameGap = 4;

    qreal formTitleSize = 18;
    qreal formBodySize = 13.5;
    qreal formLabelSize = 14;
    qreal counterSize = 12;
    int formGap = 8;
    int labelHintGap = 4;
    int fieldGap = 20;
    int inputHeight = 48;

    qreal emptySize = 14;
    int pageIndicatorSize = 24;
    int rowIndicatorSize = 18;
    int blockedAvatarSize = 40;
    int blockedRowHeight = 64;
    int blockedRowRightPadding = 12;
    QRgb blockedAvatarBackground = colors::kSurfaceContainerHighest;

    int buttonHeight = 52;
    int buttonRadius = 12;
    int textButtonRadius = 8;
    int textButtonVerticalPadding = 6;
    int textButtonSidePadding = 10;
    qreal buttonTextSize = 16;
    int bottomPadding = 16;
    int spaceGap = 18;
    int choiceHeight = 46;
};

// Inline, so that the files including this header share a single object.
inline const SettingsStyle kSettingsStyle{};

}  // namespace orsel
