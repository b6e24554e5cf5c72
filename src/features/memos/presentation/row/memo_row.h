#pragma once

#include "core/time/date_time.h"
#include "features/memos/domain/memo.h"
#include "features/memos/presentation/row/memo_row_measure.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QColor>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QVariantAnimation;

namespace orsel {

class LongPressDetector;
class MemoAttachmentImage;
class MemoLinkText;
class MemoRowCheckbox;

// Everything one memo row shows and does; the list fills it for each memo.
struct MemoRowData {
    MemoPtr memo;
    bool isMine = false;
    MemoRowEmphasis emphasis = MemoRowEmphasis::none;
    bool done = false;
    bool selectionMode = false;
    bool selected = false;
    bool compactRows = false;
    bool reorderable = false;
    std::function<void()> onToggleSelection;
    std::function<void()> onStartSelection;
    std::function<void()> onCompleteMemo;
    std::function<void()> onOpenMemo;

    [[nodiscard]] MemoRowShape shape() const { return {isMine, emphasis, done, compactRows, reorderable}; }
};

// One memo in a list: checkbox (or drag handle), two-line headline with links, author and time,
// due date, reminder, checklist progress, first photo and the emphasis of unread activity. Its
// parts are placed from the row's measure, the same one the list sizes the row by, so a row is
// exactly as high as the list made room for. A list may hand a row to another memo.
class MemoRow final : public QWidget {
    Q_OBJECT

public:
    explicit MemoRow(MemoScreenServicesPtr services, QWidget* parent = nullptr);

    // The measure belongs to data's memo and shape at the time the row shows.
    void setData(MemoRowData data, MemoRowMeasurePtr measure);
    [[nodiscard]] const MemoRowData& data() const { return m_data; }
    // Drops the row's keys while it waits to be handed to another memo.
    void clearKeys();

    // The row key: "updated", "new", "done" or "active", "-" and the memo id.
    [[nodiscard]] static QString rowKey(const MemoRowData& data);

    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    // The drag handle was pressed, moved and released (global positions).
    void dragStarted(QPointF globalPosition);
    void dragMoved(QPointF globalPosition);
    void dragFinished(QPointF globalPosition);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void refresh();
    void refreshMetadata();
    void refreshThumbnail();
    void placeParts();
    QLabel* pieceFor(const MemoRowPiece& piece);
    void onCheckbox();
    void onContentTap();
    void onContentLongPress();
    [[nodiscard]] QColor surfaceColor() const;

    MemoScreenServicesPtr m_services;
    MemoRowData m_data;
    MemoRowMeasurePtr m_measure;
    QColor m_surface;
    QVariantAnimation* m_surfaceAnimation = nullptr;
    QWidget* m_surfaceWidget = nullptr;
    QWidget* m_checkAlignment = nullptr;
    MemoRowCheckbox* m_checkbox = nullptr;
    QWidget* m_dragHandle = nullptr;
    QWidget* m_content = nullptr;
    LongPressDetector* m_longPress = nullptr;
    MemoLinkText* m_headline = nullptr;
    QWidget* m_metadata = nullptr;
    std::array<QLabel*, 4> m_pieces{};
    QWidget* m_thumbnail = nullptr;
    MemoAttachmentImage* m_thumbnailImage = nullptr;
    QLabel* m_extraCount = nullptr;
    // The emphasis dot is drawn on the content, where the measure put it.
    QRect m_dot;
    QColor m_dotTone;
    bool m_headlineDone = false;
};

}  // namespace orsel
