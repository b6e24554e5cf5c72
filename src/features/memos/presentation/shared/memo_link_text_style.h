#pragma once

#include <QColor>

namespace orsel {

// How a memo text that takes more than one line fades out towards its bottom.
struct MemoLinkTextStyle {
    // Where the fade starts, as a share of the text's height, and how opaque the last line ends.
    qreal fadeStart = 0.48;
    int fadeEndAlpha = 0x8C;
    // Only its alpha counts: the fade keeps the text where the mask is opaque.
    QRgb fadeMask = colors::kBlack;
};

inline const MemoLinkTextStyle kMemoLinkTextStyle{};

}  // namespace orsel
