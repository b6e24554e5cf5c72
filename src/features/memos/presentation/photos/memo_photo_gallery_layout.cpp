/*
 * Computes tile rectangles and decode widths from the photo count, the width and the pixel ratio,
 * without touching a widget. The ratio affects only the decode widths, so the height is the same
 * on every screen.
 */
#include "features/memos/presentation/photos/memo_photo_gallery_layout.h"

#include "features/memos/presentation/photos/photo_style.h"

#include <QtGlobal>

#include <cmath>

namespace orsel {

namespace {

constexpr int kMaxDecodeWidth = 3072;

int galleryHeight(qreal width, const MemoPhotoStyle::GalleryHeight& height)
{
    return qRound(qBound(height.least, width * height.factor, height.most));
}

}  // namespace

int memoPhotoCacheWidth(qreal width, qreal devicePixelRatio)
{
    const qreal physical = std::ceil(width * devicePixelRatio);
    // Written as a negation so that NaN also ends here. The upper bound is compared before the
    // cast, since a huge value would not fit an int.
    if (!(physical >= 1))
        return 1;
    return physical >= kMaxDecodeWidth ? kMaxDecodeWidth : static_cast<int>(physical);
}

MemoPhotoGalleryLayout memoPhotoGalleryLayout(int photoCount, qreal width, qreal devicePixelRatio)
{
    MemoPhotoGalleryLayout layout;
    // No photos or no width gives height 0 and no tiles.
    if (photoCount <= 0 || width <= 0)
        return layout;
    const qreal gap = kMemoPhotoGap;
    if (photoCount == 1) {
        layout.height = galleryHeight(width, kMemoPhotoStyle.onePhotoHeight);
        layout.tiles.append({0, QRectF(0, 0, width, layout.height), memoPhotoCacheWidth(width, devicePixelRatio)});
        return layout;
    }
    if (photoCount == 2) {
        layout.height = galleryHeight(width, kMemoPhotoStyle.twoPhotosHeight);
        const qreal half = (width - gap) / 2;
        const int decode = memoPhotoCacheWidth(half, devicePixelRatio);
        layout.tiles.append({0, QRectF(0, 0, half, layout.height), decode});
        layout.tiles.append({1, QRectF(half + gap, 0, half, layout.height), decode});
        return layout;
    }
    layout.height = galleryHeight(width, kMemoPhotoStyle.threePhotosHeight);
    // A width of 400 leaves 392 beside the gap: 261.33 for the left tile and 130.67 for the right
    // ones, which start at 269.33. At ratio 2 they decode to 523 and 262 pixels.
    const qreal left = 2 * (width - gap) / 3;
    const qreal right = (width - gap) / 3;
    const qreal stacked = (layout.height - gap) / 2;
    const int rightDecode = memoPhotoCacheWidth(right, devicePixelRatio);
    layout.tiles.append({0, QRectF(0, 0, left, layout.height), memoPhotoCacheWidth(left, devicePixelRatio)});
    layout.tiles.append({1, QRectF(left + gap, 0, right, stacked), rightDecode});
    layout.tiles.append({2, QRectF(left + gap, stacked + gap, right, stacked), rightDecode});
    return layout;
}

}  // namespace orsel
