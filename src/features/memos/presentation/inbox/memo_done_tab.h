#pragma once

#include "features/memos/domain/memo.h"
#include "features/memos/presentation/list/memo_list_view.h"

#include <QSet>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;

namespace orsel {

class CenteredEmptyMessage;
class MemoListView;

struct MemoDoneTabConfig {
    QList<MemoPtr> memos;
    QString currentUserId;
    MemoListSelection selection;
    std::function<void(const MemoPtr&)> onReopenMemo;
};

// The third tab: the memos done for the user, newest first, each reopened by its ticked checkbox.
class MemoDoneTab final : public QWidget {
    Q_OBJECT

public:
    explicit MemoDoneTab(MemoScreenServicesPtr services, QWidget* parent = nullptr);

    void setConfig(MemoDoneTabConfig config);
    [[nodiscard]] MemoListView* list() const { return m_list; }

private:
    MemoDoneTabConfig m_config;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_count = nullptr;
    MemoListView* m_list = nullptr;
    CenteredEmptyMessage* m_empty = nullptr;
};

}  // namespace orsel
