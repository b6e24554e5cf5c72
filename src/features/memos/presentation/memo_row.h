#pragma once

#include "core/time/date_time.h"
#include "features/memos/domain/memo.h"

#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class QVariantAnimation;

namespace orsel {

class FlowLayout;
class LongPressDetector;
class MemoAttachmentImage;
class MemoLinkText;
class MemoRowCheckbox;

enum class MemoRowEmphasis { none, newMemo, itemAdded };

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
};

// One memo in a list: checkbox (or drag handle), two-line headline with links, author and time,
// due date, reminder, checklist progress, first photo and the emphasis of unread activity.
class MemoRow final : public QWidget {
    Q_OBJECT

public:
    MemoRow(MemoRowData data, DateTime now, QWidget* parent = nullptr);

    void setData(MemoRowData data, DateTime now);
    [[nodiscard]] const MemoRowData& data() const { return m_data; }

    // The row key: "updated", "new", "done" or "active", "-" and the memo id.
    [[nodiscard]] static QString rowKey(const MemoRowData& data);

Q_SIGNALS:
    // The drag handle was pressed, moved and released (global positions).
    void dragStarted(QPointF globalPosition);
    void dragMoved(QPointF globalPosition);
    void dragFinished(QPointF globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void refresh(const DateTime& now);
    void refreshMetadata(const DateTime& now);
    void refreshThumbnail();
    void onCheckbox();
    void onContentTap();
    void onContentLongPress();
    [[nodiscard]] QColor surfaceColor() const;

    MemoRowData m_data;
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
    FlowLayout* m_metadataLayout = nullptr;
    QWidget* m_thumbnail = nullptr;
    MemoAttachmentImage* m_thumbnailImage = nullptr;
    QLabel* m_extraCount = nullptr;
    QWidget* m_dot = nullptr;
    QWidget* m_textBlock = nullptr;
};

}  // namespace orsel
