#pragma once

#include "features/memos/domain/memo.h"
#include "features/memos/presentation/detail/memo_detail_item_row.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QPointer>
#include <QScrollArea>

#include <memory>

class QLabel;
class QVBoxLayout;

namespace orsel {

class KeyedChildren;
class MemoDetailText;
class MemoPhotoGallery;

// The scrolling part of the detail page: the memo's text, its photos, its checklist with the
// progress line, and at the end the item action while it is not pinned under the list.
class MemoDetailContent final : public QScrollArea {
    Q_OBJECT

public:
    struct Row {
        MemoItem item;
        MemoDetailItemRow::Actions actions;
    };

    explicit MemoDetailContent(MemoScreenServicesPtr services, QWidget* parent = nullptr);
    ~MemoDetailContent() override;

    // Rows whose items stay are kept, with their focus and hover.
    void setMemo(const Memo& memo, QList<Row> rows);
    // Puts action at the end of the list, or takes the one there out when action is null.
    void placeItemAction(QWidget* action);
    [[nodiscard]] QWidget* column() const { return m_column; }

private:
    MemoScreenServicesPtr m_services;
    QWidget* m_column = nullptr;
    QVBoxLayout* m_layout = nullptr;
    MemoDetailText* m_text = nullptr;
    QPointer<MemoPhotoGallery> m_gallery;
    QWidget* m_checklist = nullptr;
    QLabel* m_progress = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::unique_ptr<KeyedChildren> m_rows;
    QWidget* m_actionHolder = nullptr;
    QVBoxLayout* m_actionLayout = nullptr;
};

}  // namespace orsel
