#pragma once

#include "features/memos/domain/memo_attachment.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace orsel {

class MemoAttachmentImage;

// A memo's photos on the detail page in one of three arrangements (see memoPhotoGalleryLayout);
// a tap opens the full-screen viewer at that photo. Tiles decode to the size they are shown at.
class MemoPhotoGallery final : public QWidget {
    Q_OBJECT

public:
    MemoPhotoGallery(MemoScreenServicesPtr services, QList<MemoAttachment> attachments, QString memoId,
                     QWidget* parent = nullptr);

    // Keeps the tiles whose photos stay; a changed list lays the gallery out again.
    void setAttachments(QList<MemoAttachment> attachments);
    [[nodiscard]] const QList<MemoAttachment>& attachments() const { return m_attachments; }
    // Pushes the viewer at index over the page, with the gallery's services and photo cache.
    void openPhoto(int index);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeTiles();

    MemoScreenServicesPtr m_services;
    QList<MemoAttachment> m_attachments;
    QString m_memoId;
    struct Tile {
        QPointer<QWidget> frame;
        QPointer<MemoAttachmentImage> image;
        int decodeWidth = 0;
    };
    QList<Tile> m_tiles;
};

}  // namespace orsel
