/*
 * Shows a memo's photos as clickable tiles, placed by memoPhotoGalleryLayout. The same layout
 * function gives both the widget's height and the tile positions, so the two agree for a given
 * width. A resize first corrects the height and then places the tiles; a changed photo list drops
 * the tiles so that placing builds them anew. A click reaches openPhoto with the tile's index and
 * pushes a viewer that gets the whole list, including photos without a tile.
 */
#include "features/memos/presentation/photos/memo_photo_gallery.h"

#include "core/presentation/navigator.h"
#include "features/memos/presentation/photos/memo_photo_gallery_layout.h"
#include "features/memos/presentation/photos/memo_photo_viewer.h"
#include "features/memos/presentation/photos/photo_style.h"
#include "features/memos/presentation/shared/memo_attachment_image.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace orsel {

namespace {

// The rounded frame of one tile; a click anywhere on it opens the photo.
class PhotoTileFrame final : public QWidget {
public:
    PhotoTileFrame(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kMemoPhotoStyle.tileRadius, kMemoPhotoStyle.tileRadius);
        // The mask clips the child image to the rounded corners too, which painting the frame's
        // background alone could not do. The frame has no layout, so the children are sized here.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setGeometry(rect());
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), color(kMemoPhotoStyle.tileGround));
    }

    // Accepting the press keeps it from passing to the parent, so the matching release comes to
    // this frame.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Releasing outside the frame cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// Compares position by position, so a reordered list counts as changed. Only the id and the three
// image locations matter; a difference in another field leaves the gallery as it is.
bool sameSources(const QList<MemoAttachment>& a, const QList<MemoAttachment>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.at(i).id != b.at(i).id || a.at(i).storagePath != b.at(i).storagePath ||
            a.at(i).localPath != b.at(i).localPath || a.at(i).downloadUrl != b.at(i).downloadUrl)
            return false;
    }
    return true;
}

}  // namespace

MemoPhotoGallery::MemoPhotoGallery(MemoScreenServicesPtr services, QList<MemoAttachment> attachments, QString memoId,
                                   QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_attachments(std::move(attachments)),
      m_memoId(std::move(memoId))
{
    setObjectName(QStringLiteral("memoDetailPhotos"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MemoPhotoGallery::setAttachments(QList<MemoAttachment> attachments)
{
    if (sameSources(attachments, m_attachments))
        return;
    m_attachments = std::move(attachments);
    // Each image was made for one attachment, so old tiles would go on showing old photos.
    // deleteLater lets a frame finish an event it may be handling.
    for (const Tile& tile : std::exchange(m_tiles, {})) {
        if (tile.frame)
            tile.frame->deleteLater();
    }
    setFixedHeight(heightForWidth(width()));
    // Needed even after the height was set: an unchanged height brings no resize event.
    placeTiles();
}

int MemoPhotoGallery::heightForWidth(int width) const
{
    return memoPhotoGalleryLayout(static_cast<int>(m_attachments.size()), width, devicePixelRatioF()).height;
}

QSize MemoPhotoGallery::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : kMemoPhotoStyle.galleryUnsizedWidth;
    return QSize(width, heightForWidth(width));
}

void MemoPhotoGallery::resizeEvent(QResizeEvent*)
{
    // The height follows the width; a box layout gives a fixed-height widget only its size hint.
    const int wanted = heightForWidth(width());
    // Setting the height causes another resize event; the comparison ends that chain once the
    // height fits.
    if (wanted != height())
        setFixedHeight(wanted);
    placeTiles();
}

void MemoPhotoGallery::placeTiles()
{
    if (width() <= 0)
        return;
    const MemoPhotoGalleryLayout layout =
        memoPhotoGalleryLayout(static_cast<int>(m_attachments.size()), width(), devicePixelRatioF());
    const MemoPhotoStyle& style = kMemoPhotoStyle;
    for (const MemoPhotoTileLayout& place : layout.tiles) {
        // Grows the list to the highest index placed, at most three tiles; new entries have no
        // frame yet and are filled below.
        if (place.index >= m_tiles.size())
            m_tiles.resize(place.index + 1);
        // With two photos at ratio 1, going from width 400 to 401 takes a tile from 196 to 196.5,
        // so its decode width rises to 197 and it is rebuilt. At 402 the width is 197, and the
        // tile is only moved.
        Tile& tile = m_tiles[place.index];
        // A tile decodes again only when the size it is shown at changed.
        if (!tile.frame || tile.decodeWidth != place.decodeWidth) {
            if (tile.frame)
                tile.frame->deleteLater();
            const int index = place.index;
            auto* frame = new PhotoTileFrame([this, index] { openPhoto(index); }, this);
            MemoAttachmentImage::Look look;
            look.fit = MemoAttachmentImage::Fit::contain;
            look.decodeWidth = place.decodeWidth;
            look.placeholder = color(style.tileGround);
            look.placeholderIcon = color(style.tilePlaceholderIcon);
            look.ground = color(style.tileGround);
            const MemoAttachment& attachment = m_attachments.at(index);
            auto* image = new MemoAttachmentImage(m_services, attachment, m_memoId, look, frame);
            image->setObjectName(QStringLiteral("memoDetailPhotoImage-") + attachment.id);
            tile = Tile{frame, image, place.decodeWidth};
        }
        // In a width of 301 two tiles span 0 to 146.5 and 154.5 to 301; the edges round to 147 and
        // 155, which leaves a gap of 8. The subtracted 1 is there because QRect counts its bottom
        // right point as inside.
        const QRectF& r = place.rect;
        // Rounding the edges, not the sizes, keeps the gaps between tiles even.
        tile.frame->setGeometry(
            QRect(QPoint(qRound(r.left()), qRound(r.top())), QPoint(qRound(r.right()) - 1, qRound(r.bottom()) - 1)));
        // A child added to a parent that is already visible stays hidden until it is shown.
        tile.frame->show();
    }
}

void MemoPhotoGallery::openPhoto(int index)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator || index < 0 || index >= m_attachments.size())
        return;
    auto* viewer = new MemoPhotoViewer(m_services, m_attachments, m_memoId, index);
    navigator->push(viewer);
}

}  // namespace orsel
