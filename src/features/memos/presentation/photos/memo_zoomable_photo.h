#pragma once

#include "features/memos/domain/memo_attachment.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QScrollArea>

namespace orsel {

class MemoAttachmentImage;

// One page of the photo viewer: the photo fitted into the page, zoomed with Ctrl and the wheel,
// the + and - keys or a double click, and panned by dragging once zoomed. It starts unzoomed and
// centred.
class MemoZoomablePhoto final : public QScrollArea {
    Q_OBJECT

public:
    // decodeSize: the most, in physical pixels, the photo is decoded to.
    MemoZoomablePhoto(MemoScreenServicesPtr services, const MemoAttachment& attachment, const QString& memoId,
                      QSize decodeSize, const QString& key, QWidget* parent = nullptr);

    [[nodiscard]] qreal zoom() const { return m_zoom; }
    // Zooms around the page's centre, within 1 and the style's largest zoom.
    void setZoom(qreal zoom);
    [[nodiscard]] MemoAttachmentImage* image() const { return m_image; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void applyZoom(QPointF focus);

    MemoAttachmentImage* m_image = nullptr;
    qreal m_zoom = 1;
    std::optional<QPoint> m_dragFrom;
};

}  // namespace orsel
