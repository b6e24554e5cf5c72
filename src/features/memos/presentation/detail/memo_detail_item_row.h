#pragma once

#include "features/memos/domain/memo_item.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace orsel {

class MemoDetailCheck;
class MemoLinkText;

// One checklist item on the detail page: its check, its linked text, and the author's edit and
// delete buttons. A callback left empty disables its control; the space for the two buttons is
// kept on every row so that the texts line up.
class MemoDetailItemRow final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> onToggle;
        std::function<void()> onEdit;
        std::function<void()> onDelete;
    };

    explicit MemoDetailItemRow(MemoScreenServicesPtr services, QWidget* parent = nullptr);

    void setItem(const MemoItem& item, Actions actions);
    [[nodiscard]] const MemoItem& item() const { return m_item; }

private:
    MemoItem m_item;
    std::optional<bool> m_shownDone;
    Actions m_actions;
    MemoDetailCheck* m_check = nullptr;
    MemoLinkText* m_text = nullptr;
    QWidget* m_buttons = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_delete = nullptr;
};

}  // namespace orsel
