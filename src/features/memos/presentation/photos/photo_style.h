#pragma once

#include "core/presentation/app_colors.h"

namespace orsel {

// Sizes and colours of the detail page's photo gallery and the full-screen viewer.
struct MemoPhotoStyle {
    // A gallery is this part of its width tall, kept between a least and a most height.
    struct GalleryHeight {
        qreal factor = 0;
        qreal least = 0;
        qreal most = 0;
    };
    GalleryHeight onePhotoHeight{0.72, 210, 380};
    GalleryHeight twoPhotosHeight{0.48, 145, 270};
    GalleryHeight threePhotosHeight{0.68, 190, 340};
    // The width the gallery measures at before it is laid out.
    int galleryUnsizedWidth = 360;

    int tileRadius = 10;
    QRgb tileGround = colors::kSurfaceContainerHighest;
    QRgb tilePlaceholderIcon = colors::kOutline;

    int barHeight = 56;
    int barButton = 40;
    int barIcon = 22;
    int barPadding = 8;
    int barSpacing = 8;
    QRgb barButtonGround = colors::kTransparent;
    qreal titleSize = 16;
    int pagerButton = 44;
    int pagerIcon = 28;
    int pagerInset = 12;
    QRgb viewerGround = colors::kBlack;
    QRgb viewerText = colors::kWhite;
    QRgb viewerPlaceholder = colors::kViewerPlaceholder;
    QRgb viewerPlaceholderIcon = colors::kViewerPlaceholderIcon;
    QRgb pagerButtonGround = colors::kViewerButtonGround;
    QRgb barButtonHover = colors::kViewerButtonHover;
    qreal maxZoom = 4;
    qreal doubleClickZoom = 2.5;
    qreal wheelZoomStep = 1.25;
    // One notch of a common mouse wheel.
    int wheelNotch = 120;
};

inline const MemoPhotoStyle kMemoPhotoStyle{};

}  // namespace orsel
