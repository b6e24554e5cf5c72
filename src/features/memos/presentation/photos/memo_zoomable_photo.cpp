/*
 * Shows one photo in a scroll area with hidden bars, so the zoom is just the size of the image
 * widget and the pan just the two scroll values. Zooming by setZoom, double click or Ctrl with the
 * wheel first sets m_zoom, between 1 and the style's maxZoom, and then calls applyZoom, which
 * resizes the image and scrolls it. A drag is under way exactly while m_dragFrom holds a point.
 */
#include "features/memos/presentation/photos/memo_zoomable_photo.h"

#include "core/presentation/app_theme.h"
#include "features/memos/presentation/photos/photo_style.h"
#include "features/memos/presentation/shared/memo_attachment_image.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace orsel {

MemoZoomablePhoto::MemoZoomablePhoto(MemoScreenServicesPtr services, const MemoAttachment& attachment,
                                     const QString& memoId, QSize decodeSize, const QString& key, QWidget* parent)
    : QScrollArea(parent)
{
    const MemoPhotoStyle& style = kMemoPhotoStyle;
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignCenter);
    // The image's size is set in applyZoom; a resizable widget would be fitted to the viewport by
    // the scroll area, which would undo the zoom.
    setWidgetResizable(false);
    // A palette ground does not reach the viewport under the screen's style sheet (the style-sheet
    // style fills it with the window ground), so the ground is a rule of the view's own.
    setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget#qt_scrollarea_viewport { background: %1; border: none; }")
            .arg(cssColor(style.viewerGround)));

    MemoAttachmentImage::Look look;
    look.fit = MemoAttachmentImage::Fit::contain;
    look.decodeWidth = decodeSize.width();
    look.decodeHeight = decodeSize.height();
    look.placeholder = color(style.viewerPlaceholder);
    look.placeholderIcon = color(style.viewerPlaceholderIcon);
    m_image = new MemoAttachmentImage(std::move(services), attachment, memoId, look);
    m_image->setObjectName(key);
    // The image is made without a parent; setWidget takes ownership of it.
    setWidget(m_image);
}

void MemoZoomablePhoto::setZoom(qreal zoom)
{
    m_zoom = qBound<qreal>(1, zoom, kMemoPhotoStyle.maxZoom);
    applyZoom(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void MemoZoomablePhoto::applyZoom(QPointF focus)
{
    const QSize view = viewport()->size();
    // The point under focus as a part of the image, with qMax keeping an empty image from dividing
    // by zero. From zoom 1 to 2 in an 800 wide view with focus at x 200: 200 / 800 = 0.25, the
    // image grows to 1600, and the bar goes to 400 - 200 = 200.
    const QPointF before((horizontalScrollBar()->value() + focus.x()) / qMax(1, m_image->width()),
                         (verticalScrollBar()->value() + focus.y()) / qMax(1, m_image->height()));
    m_image->resize((QSizeF(view) * m_zoom).toSize());
    // Keeps the point under focus where it was.
    horizontalScrollBar()->setValue(qRound(before.x() * m_image->width() - focus.x()));
    verticalScrollBar()->setValue(qRound(before.y() * m_image->height() - focus.y()));
}

void MemoZoomablePhoto::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // The image is sized from the viewport, so a new page size needs a new fit; the zoom factor
    // stays.
    applyZoom(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void MemoZoomablePhoto::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_zoom > 1) {
        m_dragFrom = event->position().toPoint();
        viewport()->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QScrollArea::mousePressEvent(event);
}

void MemoZoomablePhoto::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragFrom) {
        QScrollArea::mouseMoveEvent(event);
        return;
    }
    const QPoint now = event->position().toPoint();
    const QPoint moved = now - *m_dragFrom;
    // Moving the start along makes each step relative to the last one.
    m_dragFrom = now;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
    event->accept();
}

void MemoZoomablePhoto::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragFrom) {
        m_dragFrom.reset();
        viewport()->unsetCursor();
        event->accept();
        return;
    }
    QScrollArea::mouseReleaseEvent(event);
}

void MemoZoomablePhoto::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_zoom = m_zoom > 1 ? 1 : kMemoPhotoStyle.doubleClickZoom;
    applyZoom(event->position());
    event->accept();
}

void MemoZoomablePhoto::wheelEvent(QWheelEvent* event)
{
    // A plain wheel turns the viewer's pages; only Ctrl with the wheel zooms.
    if (!(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    // One step per event, however large its delta. From 1, six steps reach about 3.81 and the
    // seventh is cut to 4.
    const qreal step = delta > 0 ? kMemoPhotoStyle.wheelZoomStep : 1 / kMemoPhotoStyle.wheelZoomStep;
    m_zoom = qBound<qreal>(1, m_zoom * step, kMemoPhotoStyle.maxZoom);
    applyZoom(event->position());
    event->accept();
}

}  // namespace orsel
