#pragma once

#include "features/memos/presentation/page/memo_inbox_tab_context.h"

#include <QWidget>

class QLabel;
class QScrollArea;

namespace orsel {

class CenteredEmptyMessage;
class MemoListView;

// The third tab: the memos done for the user, newest first, each reopened by its ticked checkbox.
// It draws from the page's state and store and follows their changes itself.
class MemoDoneTab final : public QWidget {
    Q_OBJECT

public:
    explicit MemoDoneTab(MemoInboxTabContext context, QWidget* parent = nullptr);

    // Draws everything again: the page placed the tab, or the minute moved on.
    void refresh();
    [[nodiscard]] MemoListView* list() const { return m_list; }

private:
    MemoInboxTabContext m_context;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_count = nullptr;
    MemoListView* m_list = nullptr;
    CenteredEmptyMessage* m_empty = nullptr;
};

}  // namespace orsel
