#pragma once

#include "features/memos/domain/memo_attachment.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QList>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace orsel {

class MemoZoomablePhoto;

// A memo's photos full screen, one page per photo: a black page with the title "<n> / <count>"
// and a back button. Pages turn with the arrow, Page Up/Down, Home and End keys, the mouse wheel
// and the buttons at the sides. Each photo decodes to at most the size of the screen it is on.
class MemoPhotoViewer final : public QWidget {
    Q_OBJECT

public:
    MemoPhotoViewer(MemoScreenServicesPtr services, QList<MemoAttachment> attachments, QString memoId, int initialIndex,
                    QWidget* parent = nullptr);

    [[nodiscard]] int currentIndex() const { return m_index; }
    [[nodiscard]] int count() const { return static_cast<int>(m_attachments.size()); }
    // Shows page index (clamped); a page left behind is unzoomed again.
    void showPage(int index);
    [[nodiscard]] MemoZoomablePhoto* page(int index) const;
    // The most a photo is decoded to: the screen's size in physical pixels, within the decode cap.
    [[nodiscard]] QSize decodeSize() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void close();
    void refresh();
    void placePagerButtons();

    MemoScreenServicesPtr m_services;
    QList<MemoAttachment> m_attachments;
    QString m_memoId;
    int m_index = 0;
    int m_wheelRest = 0;
    QLabel* m_title = nullptr;
    QStackedWidget* m_pages = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
};

}  // namespace orsel
