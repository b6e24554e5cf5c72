#pragma once

#include <QList>
#include <QRectF>

namespace orsel {

// The decode width of a photo tile in physical pixels: ceil(width × devicePixelRatio), kept within
// 1 and 3072, so that a large photo never decodes at full resolution on the detail page.
[[nodiscard]] int memoPhotoCacheWidth(qreal width, qreal devicePixelRatio);

struct MemoPhotoTileLayout {
    int index = 0;
    QRectF rect;
    int decodeWidth = 1;
};

// Where the gallery puts a memo's photos in width: one over the whole width, two side by side, or
// the first on the left two thirds and the next two stacked on the right; further photos are not
// shown. The height follows the width within bounds for each arrangement.
struct MemoPhotoGalleryLayout {
    int height = 0;
    QList<MemoPhotoTileLayout> tiles;
};

inline constexpr int kMemoPhotoGap = 8;

[[nodiscard]] MemoPhotoGalleryLayout memoPhotoGalleryLayout(int photoCount, qreal width, qreal devicePixelRatio);

}  // namespace orsel
