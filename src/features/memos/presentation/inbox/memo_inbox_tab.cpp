/*
 * Builds the widgets of the inbox tab once and then redraws them in two separate halves.
 * refreshLayout fits the today line, composer and gaps to the height, while refreshSection
 * rebuilds the heading, the list and the empty message. The constructor wires signals of the
 * store, page state, seen reporter and reorder session to one half or the other, or to
 * onShownChanged, which picks between a full redraw and a new round of seen reports. m_visible
 * holds the memos in drawn order and turns the list's row numbers back into ids.
 */
#include "features/memos/presentation/inbox/memo_inbox_tab.h"

#include "core/async/start_without_waiting.h"
#include "core/platform/windows_shell.h"
#include "features/memos/application/memo_store.h"
#include "features/memos/domain/memo_order.h"
#include "features/memos/presentation/composer/memo_composer.h"
#include "features/memos/presentation/inbox/inbox_style.h"
#include "features/memos/presentation/inbox/section_heading.h"
#include "features/memos/presentation/list/memo_list_view.h"
#include "features/memos/presentation/list/memo_reorder_session.h"
#include "features/memos/presentation/page/memo_inbox_page_state.h"
#include "features/memos/presentation/page/memo_seen_reporter.h"
#include "features/memos/presentation/shared/centered_empty_message.h"
#include "features/memos/presentation/shared/fixed_gap.h"
#include "features/memos/presentation/shared/pinned_header.h"
#include "features/memos/presentation/shared/today_line.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orsel {

namespace {

QStringList idsOf(const QList<MemoPtr>& memos)
{
    QStringList ids;
    for (const MemoPtr& memo : memos)
        ids.append(memo->id());
    return ids;
}

// A move saved on a store that may be released meanwhile.
QCoro::Task<> reorderIn(QPointer<MemoStore> store, MemoMove move)
{
    // Both parameters are taken by value, so the coroutine keeps its own copies. A store already
    // destroyed reads as null here and the move is dropped.
    if (store)
        co_await store->reorderMemo(std::move(move));
}

}  // namespace

MemoInboxTab::MemoInboxTab(MemoInboxTabContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context))
{
    // The context argument has been moved from by now, so the constructor body reads m_context
    // only.
    const MemoScreenServicesPtr& services = m_context.services;
    setObjectName(QStringLiteral("memoInboxTab"));
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("memoInboxLayout"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_todayLine = new TodayLine(services->now(), this);
    m_layout->addWidget(m_todayLine);
    m_todayGap = fixedGap(this, kInboxStyle.todayGap);
    m_layout->addWidget(m_todayGap);
    // The layout holds two items here, the today line and its gap, so the header is given index 2,
    // right below them. Creating it after the scroll area was added would pass a different index.
    m_header = new PinnedHeader(m_layout, m_layout->count(), this);
    m_composer = new MemoComposer(m_context.state, m_context.composerFlow, m_context.services, m_header);
    m_header->column()->addWidget(m_composer);
    m_composerGap = fixedGap(m_header, kInboxStyle.composerGap);
    m_header->column()->addWidget(m_composerGap);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("memoListScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    m_scrolledColumn = new QVBoxLayout(content);
    m_scrolledColumn->setContentsMargins(0, 0, 0, 0);
    m_scrolledColumn->setSpacing(0);
    m_heading = new SectionHeading(content);
    m_scrolledColumn->addWidget(m_heading);
    m_list = new MemoListView(services, content);
    m_scrolledColumn->addWidget(m_list);
    m_empty = new CenteredEmptyMessage(QStringLiteral("메모가 없습니다."), content);
    // With stretch 1 the message takes the spare height ahead of the trailing stretch of 0. While
    // it is hidden, the trailing stretch is there to take up that height below the list.
    m_scrolledColumn->addWidget(m_empty, 1);
    m_scrolledColumn->addStretch(0);
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_layout->addWidget(m_scroll, 1);

    // The lambda is not a coroutine itself: it passes the guarded pointer on by value, so the
    // running task does not depend on the lambda's captures staying alive.
    m_reorder = new MemoReorderSession(
        MemoReorderSession::Setup{[store = QPointer<MemoStore>(&m_context.store)](MemoMove move) {
                                      return reorderIn(store, std::move(move));
                                  },
                                  services->messageBars},
        this);
    connect(m_reorder, &MemoReorderSession::stateChanged, this, &MemoInboxTab::refreshSection);
    connect(m_heading, &SectionHeading::expansionToggled, this, [this] {
        m_sectionExpanded = !m_sectionExpanded;
        refreshSection();
    });
    connect(m_heading, &SectionHeading::reorderToggled, this, [this] {
        // The session gets the ids in the store's display order as they stand at the click. The
        // task runs unawaited, so the text is there to introduce a failure.
        startWithoutWaiting(m_reorder->toggle(idsOf(openMemos())), QStringLiteral("Memo order could not be saved: "));
    });

    MemoSeenReporter* reporter = &m_context.seenReporter;
    m_list->setExposureReport([reporter](const MemoPtr& memo) { return reporter->recordExposure(*memo); });
    connectMemoListActions(m_list, m_context, MemoListCheckbox::completes);
    // from and to are rows of the list as drawn, so they are paired with the ids of m_visible.
    // During reordering that order can differ from the one openMemos gives.
    connect(m_list, &MemoListView::reorderRequested, this,
            [this](int from, int to) { m_reorder->moveEntry(idsOf(m_visible), from, to); });

    const MemoInboxPageState& state = m_context.state;
    connect(&m_context.store, &ChangeNotifier::changed, this, &MemoInboxTab::refreshSection);
    connect(&state, &MemoInboxPageState::selectionChanged, this, &MemoInboxTab::refreshSection);
    connect(&state, &MemoInboxPageState::inboxSessionReset, this, &MemoInboxTab::refreshSection);
    connect(reporter, &MemoSeenReporter::acknowledged, this, &MemoInboxTab::refreshSection);
    // The composer redraws the draft itself; its height may have changed with it.
    connect(&state, &MemoInboxPageState::memoDraftChanged, this, &MemoInboxTab::refreshLayout);
    connect(&state, &MemoInboxPageState::lifecycleChanged, this, &MemoInboxTab::onShownChanged);
    connect(&state, &MemoInboxPageState::tabChanged, this, &MemoInboxTab::onShownChanged);
    // The shell is optional; without one, only lifecycle and tab changes reach onShownChanged.
    if (WindowsShell* shell = state.config().windowsShell)
        connect(shell, &ChangeNotifier::changed, this, &MemoInboxTab::onShownChanged);
}

MemoInboxTab::~MemoInboxTab() = default;

// A memo with a done time is left out, and the rest are sorted afresh on each call, so callers
// never depend on the store's own order.
QList<MemoPtr> MemoInboxTab::openMemos() const
{
    QList<MemoPtr> open;
    for (const MemoPtr& memo : m_context.store.memos()) {
        if (!memo->doneAt())
            open.append(memo);
    }
    return sortedForDisplay(open);
}

void MemoInboxTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshLayout();
}

void MemoInboxTab::onShownChanged()
{
    // m_drawnCompact is the form the section was last drawn in. If it still matches, nothing needs
    // redrawing, but the gate may have opened, so the list only schedules its seen reports again.
    if (m_context.state.isCompact() != m_drawnCompact)
        refresh();
    else
        m_list->scheduleReports();
}

void MemoInboxTab::refresh()
{
    refreshLayout();
    refreshSection();
}

void MemoInboxTab::refreshLayout()
{
    const int available = height();
    const bool compact = m_context.state.isCompact();
    m_composer->setMaxLines(compact ? (available >= kInboxStyle.compactThreeLinesMinHeight ? 3 : 2) : 5);
    // The list keeps room for its heading and a row under the composer. A window too low for that
    // with the today line leaves the line out and takes the compact gap, as the compact window
    // does; one too low even then scrolls the composer with the list, so that it is never cut.
    // The composer counts with one line, so that typing never moves it.
    const InboxStyle& style = kInboxStyle;
    // Suppose the today line needs 40, the composer with its list room 200, and the gaps are 16
    // normal and 8 compact. A normal window of 256 shows everything. At 255 it is low: the line
    // goes, the gap becomes 8, and the composer stays pinned down to 208. At 207 it scrolls with
    // the list.
    const int todayNeeds = m_todayLine->sizeHint().height() + style.todayGap;
    const int composerNeeds = m_composer->leastHeight() + style.listRoom;
    const bool low = !compact && available < todayNeeds + composerNeeds + style.composerGap;
    const bool showToday = compact ? available >= style.compactTodayLineMinHeight : !low;
    const int gap = compact || low ? style.compactComposerGap : style.composerGap;
    m_todayLine->setVisible(showToday);
    m_todayGap->setVisible(showToday);
    // Set on every pass, so the refresh that follows the minute also carries the line over
    // midnight.
    m_todayLine->setDate(m_context.services->now());
    m_composerGap->setFixedHeight(gap);
    // For a normal window that is not low this repeats the sum tested above and is always true. It
    // decides only for low and compact windows, the latter showing the line by a threshold of
    // their own.
    const bool pinned = available >= (showToday ? todayNeeds : 0) + composerNeeds + gap;
    m_header->placeIn(pinned ? nullptr : m_scrolledColumn);
}

void MemoInboxTab::refreshSection()
{
    const QList<MemoPtr> open = openMemos();
    if (m_reorder->isReordering()) {
        // The session orders the ids, and the map turns them back into the store's current memos.
        // Each id returned has to be one of those passed in, since value() yields an empty entry
        // for an unknown one.
        const QStringList order = m_reorder->visibleOrder(idsOf(open));
        QHash<QString, MemoPtr> byId;
        for (const MemoPtr& memo : open)
            byId.insert(memo->id(), memo);
        m_visible.clear();
        for (const QString& id : order)
            m_visible.append(byId.value(id));
    } else {
        m_visible = open;
    }

    const MemoInboxPageState& state = m_context.state;
    const bool compact = m_context.state.isCompact();
    // Recorded on every draw, because onShownChanged compares against it to notice a change of
    // form.
    m_drawnCompact = compact;
    const bool hasMemos = !m_visible.isEmpty();
    m_heading->setVisible(!(compact && !hasMemos));
    SectionHeading::State heading;
    heading.count = static_cast<int>(m_visible.size());
    heading.expanded = m_sectionExpanded;
    // Offering the mode takes two memos, as a single one has nowhere to move.
    heading.reordering = m_reorder->isReordering();
    // While reordering the button stays, so the mode can always be left.
    heading.reorderOffered = (!state.isSelectionMode() && m_visible.size() >= 2) || m_reorder->isReordering();
    m_heading->setState(heading);

    // Expanded, exactly one of list and empty message shows; collapsed, neither does.
    m_list->setVisible(m_sectionExpanded && hasMemos);
    m_empty->setVisible(m_sectionExpanded && !hasMemos);
    // A hidden list keeps its old configuration. Expanding the section comes back through this
    // method, so the list is brought up to date as it is shown.
    if (m_sectionExpanded && hasMemos) {
        MemoListConfig list = memoListConfig(m_context, m_visible);
        // The list only looks its memos up in them; the session's own sets serve as they are.
        list.newMemoIds = state.inboxSession().newMemoIds();
        list.updatedMemoIds = state.inboxSession().updatedMemoIds();
        list.reorderable = m_reorder->isReordering();
        m_list->setConfig(std::move(list));
    }
}

}  // namespace orsel
