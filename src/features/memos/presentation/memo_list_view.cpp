/*
 * Builds one item per memo, keyed by memo id, and keeps it across setConfig calls; the row inside
 * is updated in place or replaced when its own key changes. Row callbacks look up the memo and the
 * action in m_config at the moment of the call. Emphasised rows go through scheduleReports, which
 * waits a frame, and runReport, which checks again and calls recordExposure. A drag runs from
 * onDragStarted through onDragMoved to onDragFinished, sharing m_dragFrom and m_dropIndex with
 * paintEvent.
 */
#include "features/memos/presentation/memo_list_view.h"

#include "core/async/after_next_frame.h"
#include "core/presentation/keyed_children.h"
#include "features/memos/presentation/memo_row.h"
#include "features/memos/presentation/memo_row_style.h"
#include "features/memos/presentation/memo_screen_services.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orsel {

namespace {

QString itemKey(const QString& memoId)
{
    return QStringLiteral("memoListItem-") + memoId;
}

MemoRowEmphasis emphasisOf(const MemoListConfig& config, const QString& memoId)
{
    // A memo in both sets counts as updated, as this test comes first.
    if (config.updatedMemoIds.contains(memoId))
        return MemoRowEmphasis::itemAdded;
    if (config.newMemoIds.contains(memoId))
        return MemoRowEmphasis::newMemo;
    return MemoRowEmphasis::none;
}

// One list item: the row and the divider under it.
class MemoListItem final : public QWidget {
public:
    explicit MemoListItem(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_divider = new QWidget(this);
        m_divider->setFixedHeight(kMemoRowStyle.dividerHeight);
        m_divider->setAutoFillBackground(true);
        QPalette palette = m_divider->palette();
        palette.setColor(QPalette::Window, color(kMemoRowStyle.divider));
        m_divider->setPalette(palette);
        layout->addWidget(m_divider);
    }

    MemoRow* row() const { return m_row; }
    void setRow(MemoRow* row)
    {
        // The item holds one row at a time; deleting the old one also takes it out of the layout,
        // so the new row lands above the divider.
        delete m_row;
        m_row = row;
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, row);
    }
    void setDividerShown(bool shown) { m_divider->setVisible(shown); }

private:
    MemoRow* m_row = nullptr;
    QWidget* m_divider = nullptr;
};

}  // namespace

MemoListView::MemoListView(QWidget* parent) : QWidget(parent)
{
    // Rows keep the height of their content: a list given more room (one done memo in a tall tab,
    // the rows left after one was completed) leaves it below them instead of stretching them.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_items = std::make_unique<KeyedChildren>(m_layout);
}

// Defined here because unique_ptr needs the full KeyedChildren type, which the header only
// declares.
MemoListView::~MemoListView() = default;

MemoRow* MemoListView::rowFor(const QString& memoId) const
{
    auto* item = static_cast<MemoListItem*>(m_items->find(itemKey(memoId)));
    return item ? item->row() : nullptr;
}

void MemoListView::setConfig(MemoListConfig config)
{
    m_config = std::move(config);
    // Tried on each call, since the list may be placed in a scroll area after it was built.
    attachScrollArea();
    // One time for the whole pass, so that all rows are filled against the same moment.
    const DateTime now = MemoScreenServices::clockOf(this)();
    QStringList keys;
    QHash<QString, int> indexes;
    for (int i = 0; i < m_config.memos.size(); ++i) {
        keys.append(itemKey(m_config.memos.at(i)->id()));
        indexes.insert(keys.last(), i);
    }
    auto fill = [&](QWidget* child, const QString& key) {
        const int index = indexes.value(key);
        refreshItem(child, m_config.memos.at(index), index, now);
    };
    // New items are filled at once; the update refreshes only the ones it keeps.
    m_items->update(
        keys,
        [&](const QString& key) -> QWidget* {
            auto* item = new MemoListItem(this);
            fill(item, key);
            return item;
        },
        fill);
    // Reporters of rows that are gone, or whose key changed, are forgotten.
    std::map<QString, Reporter> kept;
    for (const MemoPtr& memo : m_config.memos) {
        if (MemoRow* row = rowFor(memo->id())) {
            if (auto found = m_reporters.find(row->objectName()); found != m_reporters.end())
                kept.insert(*found);
        }
    }
    m_reporters = std::move(kept);
    scheduleReports();
}

void MemoListView::refreshItem(QWidget* child, const MemoPtr& memo, int index, const DateTime& now)
{
    auto* item = static_cast<MemoListItem*>(child);
    MemoRowData data;
    data.memo = memo;
    data.isMine = memo->authorId() == m_config.currentUserId;
    data.emphasis = emphasisOf(m_config, memo->id());
    data.done = m_config.done;
    data.selectionMode = m_config.selection.selectionMode;
    data.selected = m_config.selection.selectedMemoIds.contains(memo->id());
    data.compactRows = m_config.compactRows;
    data.reorderable = m_config.reorderable;
    QPointer<MemoListView> guard(this);
    auto find = [guard, id = memo->id()]() -> MemoPtr {
        if (guard) {
            for (const MemoPtr& each : guard->m_config.memos) {
                if (each->id() == id)
                    return each;
            }
        }
        return nullptr;
    };
    // Actions look the memo up again by id, so a row never acts on a memo the store replaced.
    auto bind = [guard, find](auto pick) {
        // pick returns a copy of the action, so it stays alive even if calling it makes setConfig
        // replace m_config.
        return [guard, find, pick] {
            if (const MemoPtr memo = find(); memo && guard) {
                if (const auto& action = pick(guard->m_config))
                    action(memo);
            }
        };
    };
    data.onToggleSelection = bind([](const MemoListConfig& c) { return c.selection.onToggleSelection; });
    data.onStartSelection = bind([](const MemoListConfig& c) { return c.selection.onStartSelection; });
    data.onCompleteMemo = bind([](const MemoListConfig& c) { return c.onCompleteMemo; });
    data.onOpenMemo = bind([](const MemoListConfig& c) { return c.selection.onOpenMemo; });

    // The key holds state as well as id: when memo 7 goes from active-7 to new-7 the row is
    // rebuilt, while a changed text under the same key updates the existing one.
    const QString key = MemoRow::rowKey(data);
    if (!item->row() || item->row()->objectName() != key) {
        auto* row = new MemoRow(data, now, item);
        connect(row, &MemoRow::dragStarted, this,
                [this, id = memo->id()](QPointF position) { onDragStarted(id, position); });
        connect(row, &MemoRow::dragMoved, this, &MemoListView::onDragMoved);
        connect(row, &MemoRow::dragFinished, this, &MemoListView::onDragFinished);
        item->setRow(row);
    } else {
        item->row()->setData(data, now);
    }
    // With three memos, items 0 and 1 show a divider and item 2 does not.
    item->setDividerShown(index + 1 < m_config.memos.size());
}

void MemoListView::attachScrollArea()
{
    if (m_scrollArea)
        return;
    for (QWidget* each = parentWidget(); each; each = each->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(each)) {
            m_scrollArea = area;
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scheduleReports(); });
            area->viewport()->installEventFilter(this);
            return;
        }
    }
}

bool MemoListView::isOnScreen(const QWidget* widget) const
{
    if (!widget || !widget->isVisible() || !window()->isVisible())
        return false;
    if (!m_scrollArea)
        return !widget->visibleRegion().isEmpty();
    const QWidget* viewport = m_scrollArea->viewport();
    // One shared pixel row is enough: in a viewport 600 high, a row starting at y 599 counts and
    // one starting at 600 does not.
    const QRect inViewport(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
    return inViewport.intersects(viewport->rect());
}

void MemoListView::scheduleReports()
{
    if (!m_config.recordExposure)
        return;
    for (const MemoPtr& memo : m_config.memos) {
        if (emphasisOf(m_config, memo->id()) == MemoRowEmphasis::none)
            continue;
        MemoRow* row = rowFor(memo->id());
        if (!row)
            continue;
        Reporter& reporter = m_reporters[row->objectName()];
        // A row out of view counts as not built: it may report afresh when it comes back.
        if (!isOnScreen(row) && !reporter.scheduled) {
            reporter.reported = false;
            continue;
        }
        // A pending report is left to runReport, which checks visibility itself, so a burst of
        // scroll events leads to one callback per row.
        if (reporter.reported || reporter.scheduled)
            continue;
        reporter.scheduled = true;
        // The id is captured rather than the row, which may be replaced before the frame comes.
        afterNextFrame(this, [this, id = memo->id()] { runReport(id); });
    }
}

void MemoListView::runReport(const QString& memoId)
{
    MemoRow* row = rowFor(memoId);
    if (!row)
        return;
    auto found = m_reporters.find(row->objectName());
    if (found == m_reporters.end())
        return;
    Reporter& reporter = found->second;
    // Cleared before the checks below, so that a row that fails them can be scheduled again.
    reporter.scheduled = false;
    if (reporter.reported || !isOnScreen(row) || !m_config.recordExposure)
        return;
    const QString key = row->objectName();
    // Marked first: the report may redraw this list (a store that answers at once) before it returns.
    reporter.reported = true;
    // The call may lead to setConfig, which replaces m_config, m_reporters and perhaps the row.
    // Hence the copied key and function, and the new lookup afterwards instead of the reference.
    const auto recordExposure = m_config.recordExposure;
    const bool taken = recordExposure(row->data().memo);
    if (!taken) {
        if (auto again = m_reporters.find(key); again != m_reporters.end())
            again->second.reported = false;
    }
}

// Counts the items whose middle lies above the pointer, leaving out the dragged one, so the result
// fits onReorder's counting. Four items of 60 pixels have middles at 29, 89, 149 and 209; dragging
// item 0 to y 160 counts items 1 and 2 and gives 2.
int MemoListView::dropIndexAt(QPointF globalPosition) const
{
    const int y = mapFromGlobal(globalPosition.toPoint()).y();
    int index = 0;
    for (int i = 0; i < m_config.memos.size(); ++i) {
        if (m_dragFrom && i == *m_dragFrom)
            continue;
        const QWidget* item = m_items->find(itemKey(m_config.memos.at(i)->id()));
        if (item && item->geometry().center().y() < y)
            ++index;
    }
    return index;
}

void MemoListView::onDragStarted(const QString& memoId, QPointF globalPosition)
{
    // Without m_dragFrom the later move and finish events are ignored.
    if (!m_config.reorderable)
        return;
    for (int i = 0; i < m_config.memos.size(); ++i) {
        if (m_config.memos.at(i)->id() == memoId)
            m_dragFrom = i;
    }
    // Needs m_dragFrom set first, because dropIndexAt skips that item.
    m_dropIndex = dropIndexAt(globalPosition);
    update();
}

void MemoListView::onDragMoved(QPointF globalPosition)
{
    if (!m_dragFrom)
        return;
    m_dropIndex = dropIndexAt(globalPosition);
    if (m_scrollArea) {
        const MemoRowStyle& style = kMemoRowStyle;
        const QPoint inViewport = m_scrollArea->viewport()->mapFromGlobal(globalPosition.toPoint());
        QScrollBar* bar = m_scrollArea->verticalScrollBar();
        // Scrolling advances one step per move event, so a pointer held still near the edge does
        // not go on scrolling.
        if (inViewport.y() < style.autoScrollMargin)
            bar->setValue(bar->value() - style.autoScrollStep);
        else if (inViewport.y() > m_scrollArea->viewport()->height() - style.autoScrollMargin)
            bar->setValue(bar->value() + style.autoScrollStep);
    }
    update();
}

void MemoListView::onDragFinished(QPointF globalPosition)
{
    if (!m_dragFrom)
        return;
    const int from = *m_dragFrom;
    // Must be taken before m_dragFrom is reset, or the dragged item would be counted too.
    const int to = dropIndexAt(globalPosition);
    m_dragFrom.reset();
    m_dropIndex.reset();
    update();
    // Equal numbers mean the memo landed in its old place. The drag state is already cleared, as
    // onReorder may call setConfig.
    if (from != to && m_config.onReorder)
        m_config.onReorder(from, to);
}

void MemoListView::paintEvent(QPaintEvent*)
{
    if (!m_dragFrom || !m_dropIndex)
        return;
    // The insertion line shows where the dragged memo lands.
    int y = 0;
    int counted = 0;
    for (int i = 0; i < m_config.memos.size(); ++i) {
        if (i == *m_dragFrom)
            continue;
        const QWidget* item = m_items->find(itemKey(m_config.memos.at(i)->id()));
        if (!item)
            continue;
        // The line goes on top of the item that will follow the dragged memo. If none follows, y
        // keeps the bottom of the last counted item.
        if (counted == *m_dropIndex) {
            y = item->geometry().top();
            break;
        }
        y = item->geometry().bottom();
        ++counted;
    }
    QPainter painter(this);
    painter.fillRect(QRect(0, y - 1, width(), 3), color(kMemoRowStyle.dropIndicator));
}

bool MemoListView::eventFilter(QObject* watched, QEvent* event)
{
    // A resized or newly shown viewport can bring rows into view without the scroll bar moving.
    // The event itself is passed on.
    if (m_scrollArea && watched == m_scrollArea->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        scheduleReports();
    return QWidget::eventFilter(watched, event);
}

}  // namespace orsel
