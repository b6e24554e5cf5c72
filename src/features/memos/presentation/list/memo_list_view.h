#pragma once

#include "core/time/clock.h"
#include "features/memos/domain/memo.h"
#include "features/memos/presentation/row/memo_row_measure.h"
#include "features/memos/presentation/shared/memo_screen_services.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QScrollArea;

namespace orsel {

class MemoRow;
struct MemoRowData;

// The page's selection as every memo list shows it.
struct MemoListSelection {
    QSet<QString> selectedMemoIds;
    bool selectionMode = false;
};

// What one memo list shows: the inbox, done and calendar tabs fill it on every redraw.
struct MemoListConfig {
    QList<MemoPtr> memos;
    QString currentUserId;
    MemoListSelection selection;
    QSet<QString> newMemoIds;
    QSet<QString> updatedMemoIds;
    bool done = false;
    bool compactRows = false;
    bool reorderable = false;
};

// Memo rows with dividers inside the scroll area above it. Only the rows on screen exist as
// widgets (a row being dragged, or holding the focus, stays too): every memo is measured, which
// gives the list its height, and rows are built, or handed over from rows that left the screen,
// as they come into view. Rows keep their widgets by memo id while they stay in view, so focus
// and scroll survive a store notification. Emphasised rows report themselves once they are really
// on screen, after the frame in which they were drawn; a row that leaves the visible area reports
// afresh when it returns.
class MemoListView final : public QWidget {
    Q_OBJECT

public:
    explicit MemoListView(MemoScreenServicesPtr services, QWidget* parent = nullptr);
    ~MemoListView() override;

    void setConfig(MemoListConfig config);
    [[nodiscard]] const MemoListConfig& config() const { return m_config; }
    // Seen reporting: asked once an emphasised row is really on screen, true when the report was
    // taken. A list without one reports nothing (the calendar and done tabs).
    void setExposureReport(std::function<bool(const MemoPtr&)> report);
    // The row of a memo while it is built (on screen), else null.
    [[nodiscard]] MemoRow* rowFor(const QString& memoId) const;
    // The memo ids of the rows built now, top to bottom.
    [[nodiscard]] QStringList builtMemoIds() const;
    // Where the row of the memo at index lies in the list (built or not).
    [[nodiscard]] QRect itemRect(int index) const;
    // Offers every emphasised row a report (scroll, redraw, window state changes).
    void scheduleReports();

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    // The list takes the width it is given: demanding the width it has now would keep a scroll
    // area that shows its bar from narrowing it, and the bar would cover the rows' right ends.
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

Q_SIGNALS:
    // A row's actions, each with the memo as the list holds it now.
    void openRequested(const orsel::MemoPtr& memo);
    void selectionToggleRequested(const orsel::MemoPtr& memo);
    void selectionStartRequested(const orsel::MemoPtr& memo);
    void completeRequested(const orsel::MemoPtr& memo);
    // A drag ended elsewhere: the old position and the new one, counted with the dragged memo taken
    // out.
    void reorderRequested(int from, int to);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Item;
    struct Reporter {
        bool reported = false;
        bool scheduled = false;
    };
    // One memo of the list: its measure and its height at the last two widths asked for.
    struct Entry {
        MemoRowMeasurePtr measure;
        std::array<int, 2> widths{-1, -1};
        std::array<int, 2> heights{0, 0};
    };

    [[nodiscard]] int heightAt(std::size_t index, int width) const;
    void layOutOffsets();
    void updateBuiltRows();
    [[nodiscard]] std::pair<std::size_t, std::size_t> visibleRange() const;
    // Shapes the headlines of rows [first, end); true when one of them changed its height.
    bool shapeHeadlines(std::size_t first, std::size_t end);
    void fillItem(Item* item, std::size_t index);
    [[nodiscard]] MemoRowData rowData(const MemoPtr& memo);
    [[nodiscard]] Item* takeItem();
    // Forgets what the item showed.
    void clearItem(Item* item);
    [[nodiscard]] QRect visibleArea() const;
    void runReport(const QString& memoId);
    void attachScrollArea();
    void onDragStarted(const QString& memoId, QPointF globalPosition);
    void onDragMoved(QPointF globalPosition);
    void onDragFinished(QPointF globalPosition);
    [[nodiscard]] int dropIndexAt(QPointF globalPosition) const;
    [[nodiscard]] bool isOnScreen(const QWidget* widget) const;

    MemoScreenServicesPtr m_services;
    MemoListConfig m_config;
    std::function<bool(const MemoPtr&)> m_exposureReport;
    mutable std::vector<Entry> m_entries;
    QHash<QString, int> m_indexById;
    // Top of each row at the list's width, and the list's height there.
    std::vector<int> m_offsets;
    int m_offsetsWidth = -1;
    std::map<QString, Item*> m_built;
    QList<Item*> m_spare;
    // Per row key: a row whose emphasis changes gets a fresh reporter.
    std::map<QString, Reporter> m_reporters;
    QPointer<QScrollArea> m_scrollArea;
    std::optional<int> m_dragFrom;
    std::optional<int> m_dropIndex;
    QString m_draggedId;
};

}  // namespace orsel
