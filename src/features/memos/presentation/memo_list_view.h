#pragma once

#include "core/time/clock.h"
#include "features/memos/domain/memo.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace orsel {

class KeyedChildren;
class MemoRow;

// The page's selection and the row actions every memo list shares.
struct MemoListSelection {
    QSet<QString> selectedMemoIds;
    bool selectionMode = false;
    std::function<void(const MemoPtr&)> onToggleSelection;
    std::function<void(const MemoPtr&)> onStartSelection;
    std::function<void(const MemoPtr&)> onOpenMemo;
};

// The fields of one memo list: the inbox, done and calendar tabs fill it.
struct MemoListConfig {
    QList<MemoPtr> memos;
    QString currentUserId;
    MemoListSelection selection;
    // Seen reporting; none in the calendar and done tabs.
    std::function<bool(const MemoPtr&)> recordExposure;
    std::function<void(const MemoPtr&)> onCompleteMemo;
    QSet<QString> newMemoIds;
    QSet<QString> updatedMemoIds;
    bool done = false;
    bool compactRows = false;
    bool reorderable = false;
    // The drag result: the old position and the new one, counted with the dragged memo taken out.
    std::function<void(int from, int to)> onReorder;
};

// Memo rows with dividers, refreshed in place by memo id so that focus and scroll survive a store
// notification. Emphasised rows report themselves once they are really on screen, after the frame
// in which they were drawn; a row that leaves the visible area may report again when it returns.
class MemoListView final : public QWidget {
    Q_OBJECT

public:
    explicit MemoListView(QWidget* parent = nullptr);
    ~MemoListView() override;

    void setConfig(MemoListConfig config);
    [[nodiscard]] const MemoListConfig& config() const { return m_config; }
    [[nodiscard]] MemoRow* rowFor(const QString& memoId) const;
    // Offers every emphasised row a report (scroll, redraw, window state changes).
    void scheduleReports();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Reporter {
        bool reported = false;
        bool scheduled = false;
    };

    void refreshItem(QWidget* item, const MemoPtr& memo, int index, const DateTime& now);
    void runReport(const QString& memoId);
    void attachScrollArea();
    void onDragStarted(const QString& memoId, QPointF globalPosition);
    void onDragMoved(QPointF globalPosition);
    void onDragFinished(QPointF globalPosition);
    [[nodiscard]] int dropIndexAt(QPointF globalPosition) const;
    [[nodiscard]] bool isOnScreen(const QWidget* widget) const;

    MemoListConfig m_config;
    QVBoxLayout* m_layout = nullptr;
    std::unique_ptr<KeyedChildren> m_items;
    // Per row key: a row whose emphasis changes gets a fresh reporter.
    std::map<QString, Reporter> m_reporters;
    QPointer<QScrollArea> m_scrollArea;
    std::optional<int> m_dragFrom;
    std::optional<int> m_dropIndex;
};

}  // namespace orsel
