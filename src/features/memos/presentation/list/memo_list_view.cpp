#include "features/memos/presentation/list/memo_list_view.h"

#include "core/async/after_next_frame.h"
#include "features/memos/presentation/row/memo_row.h"
#include "features/memos/presentation/row/memo_row_style.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace orsel {

namespace {

QString itemKey(const QString& memoId)
{
    return QStringLiteral("memoListItem-") + memoId;
}

MemoRowEmphasis emphasisOf(const MemoListConfig& config, const QString& memoId)
{
    if (config.updatedMemoIds.contains(memoId))
        return MemoRowEmphasis::itemAdded;
    if (config.newMemoIds.contains(memoId))
        return MemoRowEmphasis::newMemo;
    return MemoRowEmphasis::none;
}

}  // namespace

// One list item: the row and the divider under it. What it was last filled with tells whether a
// refresh has anything to change.
class MemoListView::Item final : public QWidget {
public:
    Item(MemoScreenServicesPtr services, QWidget* parent) : QWidget(parent)
    {
        row = new MemoRow(std::move(services), this);
    }

    void place(const QRect& area, int rowHeight, bool withDivider)
    {
        setGeometry(area);
        row->setGeometry(0, 0, area.width(), rowHeight);
        m_divider = withDivider ? QRect(0, rowHeight, area.width(), kMemoRowStyle.dividerHeight) : QRect();
        update(QRect(0, rowHeight, area.width(), kMemoRowStyle.dividerHeight));
    }

    MemoRow* row = nullptr;
    MemoRowMeasurePtr measure;
    bool selected = false;
    bool selectionMode = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_divider.isNull())
            return;
        QPainter painter(this);
        painter.fillRect(m_divider, color(kMemoRowStyle.divider));
    }

private:
    QRect m_divider;
};

MemoListView::MemoListView(MemoScreenServicesPtr services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services))
{
    // Rows keep the height of their content: a list given more room (one done memo in a tall tab,
    // the rows left after one was completed) leaves it below them instead of stretching them.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

MemoListView::~MemoListView() = default;

MemoRow* MemoListView::rowFor(const QString& memoId) const
{
    const auto found = m_built.find(memoId);
    return found == m_built.end() ? nullptr : found->second->row;
}

QStringList MemoListView::builtMemoIds() const
{
    QStringList ids;
    for (const MemoPtr& memo : m_config.memos) {
        if (m_built.count(memo->id()))
            ids.append(memo->id());
    }
    return ids;
}

void MemoListView::setExposureReport(std::function<bool(const MemoPtr&)> report)
{
    m_exposureReport = std::move(report);
}

void MemoListView::setConfig(MemoListConfig config)
{
    const QList<MemoPtr> previousMemos = std::exchange(m_config.memos, {});
    m_config = std::move(config);
    attachScrollArea();
    const DateTime now = m_services->now();
    const QList<MemoPtr>& memos = m_config.memos;
    // A store notification mostly keeps every memo where it was: the ids keep their places.
    bool sameOrder = previousMemos.size() == memos.size() && m_entries.size() == std::size_t(memos.size());
    for (qsizetype i = 0; sameOrder && i < memos.size(); ++i)
        sameOrder = previousMemos.at(i) == memos.at(i) || previousMemos.at(i)->id() == memos.at(i)->id();
    std::vector<Entry> previous;
    QHash<QString, int> previousIndex;
    if (!sameOrder) {
        previous = std::exchange(m_entries, {});
        previousIndex = std::exchange(m_indexById, {});
        m_entries.resize(std::size_t(memos.size()));
        m_indexById.reserve(memos.size());
    }
    // A memo keeps its measure while its record, its shape and what its texts say stay the same.
    for (qsizetype i = 0; i < memos.size(); ++i) {
        const MemoPtr& memo = memos.at(i);
        const MemoRowShape shape{memo->authorId() == m_config.currentUserId, emphasisOf(m_config, memo->id()),
                                 m_config.done, m_config.compactRows, m_config.reorderable};
        Entry& entry = m_entries.at(std::size_t(i));
        if (!sameOrder) {
            if (const auto found = previousIndex.constFind(memo->id()); found != previousIndex.constEnd())
                entry = std::move(previous.at(std::size_t(*found)));
            m_indexById.insert(memo->id(), int(i));
        }
        if (!entry.measure || !entry.measure->holdsFor(memo, shape, now))
            entry = Entry{measureMemoRow(memo, shape, now)};
    }
    if (m_dragFrom && !m_indexById.contains(m_draggedId)) {
        m_dragFrom.reset();
        m_dropIndex.reset();
        m_draggedId.clear();
    }
    m_offsetsWidth = -1;
    updateGeometry();
    updateBuiltRows();
}

int MemoListView::heightAt(std::size_t index, int width) const
{
    Entry& entry = m_entries.at(index);
    for (std::size_t slot = 0; slot < entry.widths.size(); ++slot) {
        if (entry.widths.at(slot) == width)
            return entry.heights.at(slot);
    }
    // The older of the two widths makes room: a list switches between two widths at most (with
    // and without the scroll bar).
    entry.widths = {width, entry.widths.at(0)};
    entry.heights = {memoRowHeight(*entry.measure, width), entry.heights.at(0)};
    return entry.heights.at(0);
}

int MemoListView::heightForWidth(int width) const
{
    int total = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        total += heightAt(i, width);
    if (!m_entries.empty())
        total += static_cast<int>(m_entries.size() - 1) * kMemoRowStyle.dividerHeight;
    return total;
}

QSize MemoListView::sizeHint() const
{
    const int width = this->width() > 0 ? this->width() : kMemoRowStyle.unsizedWidth;
    return QSize(width, heightForWidth(width));
}

void MemoListView::layOutOffsets()
{
    if (m_offsetsWidth == width() && m_offsets.size() == m_entries.size() + 1)
        return;
    m_offsetsWidth = width();
    m_offsets.assign(m_entries.size() + 1, 0);
    int y = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_offsets.at(i) = y;
        y += heightAt(i, width()) + kMemoRowStyle.dividerHeight;
    }
    m_offsets.back() = m_entries.empty() ? 0 : y - kMemoRowStyle.dividerHeight;
}

QRect MemoListView::itemRect(int index) const
{
    const_cast<MemoListView*>(this)->layOutOffsets();
    const auto i = static_cast<std::size_t>(index);
    if (index < 0 || i >= m_entries.size())
        return {};
    return QRect(0, m_offsets.at(i), width(), heightAt(i, width()));
}

QRect MemoListView::visibleArea() const
{
    if (!isVisible() || width() <= 0)
        return {};
    const QRect whole(0, 0, width(), m_offsets.empty() ? 0 : m_offsets.back());
    if (!m_scrollArea)
        return whole;
    const QWidget* viewport = m_scrollArea->viewport();
    return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()).intersected(whole);
}

MemoRowData MemoListView::rowData(const MemoPtr& memo)
{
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
    // Actions look the memo up again by id, so a row never acts on a memo the store replaced.
    auto emitting = [guard, id = memo->id()](void (MemoListView::*signal)(const MemoPtr&)) {
        return [guard, id, signal] {
            if (!guard)
                return;
            const int index = guard->m_indexById.value(id, -1);
            if (index < 0)
                return;
            // A copy: a slot may hand the list new memos.
            const MemoPtr current = guard->m_config.memos.at(index);
            Q_EMIT(guard->*signal)(current);
        };
    };
    data.onToggleSelection = emitting(&MemoListView::selectionToggleRequested);
    data.onStartSelection = emitting(&MemoListView::selectionStartRequested);
    data.onCompleteMemo = emitting(&MemoListView::completeRequested);
    data.onOpenMemo = emitting(&MemoListView::openRequested);
    return data;
}

MemoListView::Item* MemoListView::takeItem()
{
    if (!m_spare.isEmpty())
        return m_spare.takeLast();
    auto* item = new Item(m_services, this);
    MemoRow* row = item->row;
    connect(row, &MemoRow::dragStarted, this, [this, row](QPointF position) {
        if (row->data().memo)
            onDragStarted(row->data().memo->id(), position);
    });
    connect(row, &MemoRow::dragMoved, this, &MemoListView::onDragMoved);
    connect(row, &MemoRow::dragFinished, this, &MemoListView::onDragFinished);
    return item;
}

void MemoListView::clearItem(Item* item)
{
    item->setObjectName(QString());
    item->row->clearKeys();
    item->measure.reset();
}

void MemoListView::fillItem(Item* item, std::size_t index)
{
    const MemoPtr& memo = m_config.memos.at(static_cast<qsizetype>(index));
    const Entry& entry = m_entries.at(index);
    const bool selected = m_config.selection.selectedMemoIds.contains(memo->id());
    const bool selectionMode = m_config.selection.selectionMode;
    if (item->measure != entry.measure || item->selected != selected || item->selectionMode != selectionMode) {
        item->measure = entry.measure;
        item->selected = selected;
        item->selectionMode = selectionMode;
        item->setObjectName(itemKey(memo->id()));
        item->row->setData(rowData(memo), entry.measure);
    }
    const bool last = index + 1 == m_entries.size();
    const int height = heightAt(index, width());
    item->place(QRect(0, m_offsets.at(index), width(), height + (last ? 0 : kMemoRowStyle.dividerHeight)), height,
                !last);
    item->show();
}

std::pair<std::size_t, std::size_t> MemoListView::visibleRange() const
{
    const QRect area = visibleArea();
    if (area.isEmpty() || m_entries.empty())
        return {0, 0};
    // The rows whose space meets the visible area, found on the row tops.
    const auto tops = m_offsets.begin();
    const auto lastTop = m_offsets.end() - 1;
    auto first = static_cast<std::size_t>(std::upper_bound(tops, lastTop, area.top()) - tops);
    first = first > 0 ? first - 1 : 0;
    const auto end = static_cast<std::size_t>(std::upper_bound(tops, lastTop, area.bottom()) - tops);
    return {first, end};
}

bool MemoListView::shapeHeadlines(std::size_t first, std::size_t end)
{
    bool moved = false;
    for (std::size_t i = first; i < end; ++i) {
        Entry& entry = m_entries.at(i);
        const MemoRowMeasurePtr exact = exactMemoRowMeasure(entry.measure);
        if (exact == entry.measure)
            continue;
        const int before = heightAt(i, width());
        entry = Entry{exact};
        moved = moved || heightAt(i, width()) != before;
    }
    return moved;
}

void MemoListView::updateBuiltRows()
{
    if (width() <= 0)
        return;
    layOutOffsets();
    auto [first, end] = visibleRange();
    // Rows on screen are sized by their shaped headlines; one that turns out higher or lower than
    // its estimate moves the rows below it, so the range is looked for again.
    for (int pass = 0; pass < 3 && shapeHeadlines(first, end); ++pass) {
        m_offsetsWidth = -1;
        layOutOffsets();
        updateGeometry();
        std::tie(first, end) = visibleRange();
    }
    QSet<QString> wanted;
    for (std::size_t i = first; i < end; ++i)
        wanted.insert(m_config.memos.at(static_cast<qsizetype>(i))->id());
    // The dragged row holds the mouse until the drag ends, wherever the list has scrolled to.
    if (m_dragFrom)
        wanted.insert(m_draggedId);
    // So does the row holding the focus: put away, it would pass the focus to the next row, and the
    // scroll area would scroll back to that one.
    const Item* focusedItem = nullptr;
    if (const QWidget* focused = QApplication::focusWidget()) {
        for (const auto& [id, item] : m_built) {
            if (item->isAncestorOf(focused)) {
                focusedItem = item;
                if (m_indexById.contains(id))
                    wanted.insert(id);
                break;
            }
        }
    }
    // A row that leaves the view hands its item, shown as it is, to one that comes into view:
    // hiding it and showing it again would cost more than filling it. Items are hidden only once
    // the built rows are settled, since hiding can move the focus and scroll the list, which
    // comes back here.
    QList<Item*> handedOver;
    QList<Item*> putAway;
    for (auto it = m_built.begin(); it != m_built.end();) {
        if (wanted.contains(it->first)) {
            ++it;
            continue;
        }
        Item* item = it->second;
        it = m_built.erase(it);
        clearItem(item);
        // The focus never stays in a row that goes on to show another memo.
        (item == focusedItem ? putAway : handedOver).append(item);
    }
    for (const QString& id : std::as_const(wanted)) {
        Item*& item = m_built[id];
        if (!item)
            item = handedOver.isEmpty() ? takeItem() : handedOver.takeLast();
        fillItem(item, static_cast<std::size_t>(m_indexById.value(id)));
    }
    // Items out of use wait, hidden, for the next rows that come into view; never deleted here,
    // since this may run inside one of a row's own event handlers.
    putAway.append(handedOver);
    m_spare.append(putAway);
    for (Item* item : std::as_const(putAway))
        item->hide();
    // Reporters of rows that are gone, or whose key changed, are forgotten.
    std::map<QString, Reporter> kept;
    for (const auto& [id, item] : m_built) {
        if (auto found = m_reporters.find(item->row->objectName()); found != m_reporters.end())
            kept.insert(*found);
    }
    m_reporters = std::move(kept);
    scheduleReports();
}

void MemoListView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateBuiltRows();
}

void MemoListView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    updateBuiltRows();
}

void MemoListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateBuiltRows();
}

void MemoListView::attachScrollArea()
{
    if (m_scrollArea)
        return;
    for (QWidget* each = parentWidget(); each; each = each->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(each)) {
            m_scrollArea = area;
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateBuiltRows(); });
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
    const QRect inViewport(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
    return inViewport.intersects(viewport->rect());
}

void MemoListView::scheduleReports()
{
    if (!m_exposureReport)
        return;
    for (const auto& [id, item] : m_built) {
        MemoRow* row = item->row;
        if (row->data().emphasis == MemoRowEmphasis::none)
            continue;
        Reporter& reporter = m_reporters[row->objectName()];
        // A row out of view counts as not built: it may report afresh when it comes back.
        if (!isOnScreen(row) && !reporter.scheduled) {
            reporter.reported = false;
            continue;
        }
        if (reporter.reported || reporter.scheduled)
            continue;
        reporter.scheduled = true;
        afterNextFrame(this, [this, id = id] { runReport(id); });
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
    reporter.scheduled = false;
    if (reporter.reported || !isOnScreen(row) || !m_exposureReport)
        return;
    const QString key = row->objectName();
    // Marked first: the report may redraw this list (a store that answers at once) before it returns.
    reporter.reported = true;
    const auto report = m_exposureReport;
    const bool taken = report(row->data().memo);
    if (!taken) {
        if (auto again = m_reporters.find(key); again != m_reporters.end())
            again->second.reported = false;
    }
}

int MemoListView::dropIndexAt(QPointF globalPosition) const
{
    const int y = mapFromGlobal(globalPosition.toPoint()).y();
    int index = 0;
    for (int i = 0; i < m_config.memos.size(); ++i) {
        if (m_dragFrom && i == *m_dragFrom)
            continue;
        if (itemRect(i).center().y() < y)
            ++index;
    }
    return index;
}

void MemoListView::onDragStarted(const QString& memoId, QPointF globalPosition)
{
    if (!m_config.reorderable || !m_indexById.contains(memoId))
        return;
    m_dragFrom = m_indexById.value(memoId);
    m_draggedId = memoId;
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
    const int to = dropIndexAt(globalPosition);
    m_dragFrom.reset();
    m_dropIndex.reset();
    m_draggedId.clear();
    update();
    // The dragged row may have scrolled out of view meanwhile; it goes once the drag is over.
    QPointer<MemoListView> guard(this);
    if (from != to)
        Q_EMIT reorderRequested(from, to);
    if (guard)
        updateBuiltRows();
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
        const QRect item = itemRect(i);
        if (counted == *m_dropIndex) {
            y = item.top();
            break;
        }
        y = item.bottom();
        ++counted;
    }
    QPainter painter(this);
    painter.fillRect(QRect(0, y - 1, width(), 3), color(kMemoRowStyle.dropIndicator));
}

bool MemoListView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scrollArea && watched == m_scrollArea->viewport() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        updateBuiltRows();
    return QWidget::eventFilter(watched, event);
}

}  // namespace orsel
