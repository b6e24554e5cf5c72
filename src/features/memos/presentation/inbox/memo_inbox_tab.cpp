#include "features/memos/presentation/inbox/memo_inbox_tab.h"

#include "core/async/start_without_waiting.h"
#include "features/memos/domain/memo_order.h"
#include "features/memos/presentation/shared/centered_empty_message.h"
#include "features/memos/presentation/inbox/inbox_style.h"
#include "features/memos/presentation/list/memo_list_view.h"
#include "features/memos/presentation/list/memo_reorder_session.h"
#include "features/memos/presentation/shared/memo_screen_services.h"
#include "features/memos/presentation/shared/pinned_header.h"
#include "features/memos/presentation/inbox/section_heading.h"
#include "features/memos/presentation/shared/today_line.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace orsel {

namespace {

QWidget* spacer(QWidget* parent, int height)
{
    auto* gap = new QWidget(parent);
    gap->setFixedHeight(height);
    return gap;
}

QStringList idsOf(const QList<MemoPtr>& memos)
{
    QStringList ids;
    for (const MemoPtr& memo : memos)
        ids.append(memo->id());
    return ids;
}

}  // namespace

MemoInboxTab::MemoInboxTab(MemoScreenServicesPtr services, QTextDocument* composerDocument, QWidget* parent)
    : QWidget(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("memoInboxTab"));
    m_layout = new QVBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("memoInboxLayout"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_todayLine = new TodayLine(m_services->now(), this);
    m_layout->addWidget(m_todayLine);
    m_todayGap = spacer(this, kInboxStyle.todayGap);
    m_layout->addWidget(m_todayGap);
    m_header = new PinnedHeader(m_layout, m_layout->count(), this);
    m_composer = new MemoComposer(composerDocument, m_header);
    m_header->column()->addWidget(m_composer);
    m_composerGap = spacer(m_header, kInboxStyle.composerGap);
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
    m_list = new MemoListView(m_services, content);
    m_scrolledColumn->addWidget(m_list);
    m_empty = new CenteredEmptyMessage(QStringLiteral("메모가 없습니다."), content);
    m_scrolledColumn->addWidget(m_empty, 1);
    m_scrolledColumn->addStretch(0);
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_layout->addWidget(m_scroll, 1);

    m_reorder = new MemoReorderSession(MemoReorderSession::Setup{[this](MemoMove move) -> QCoro::Task<> {
                                                                     const auto reorder = m_config.onReorderMemo;
                                                                     if (reorder)
                                                                         co_await reorder(std::move(move));
                                                                 },
                                                                 [this]() -> MessageBarModel* {
                                                                     return m_config.messageBars
                                                                                ? m_config.messageBars()
                                                                                : nullptr;
                                                                 }},
                                       this);
    connect(m_reorder, &MemoReorderSession::stateChanged, this, &MemoInboxTab::refresh);
}

MemoInboxTab::~MemoInboxTab() = default;

QList<MemoPtr> MemoInboxTab::openMemos() const
{
    QList<MemoPtr> open;
    if (!m_config.store)
        return open;
    for (const MemoPtr& memo : m_config.store->memos()) {
        if (!memo->doneAt())
            open.append(memo);
    }
    return sortedForDisplay(open);
}

void MemoInboxTab::setConfig(MemoInboxTabConfig config)
{
    m_config = std::move(config);
    refresh();
}

void MemoInboxTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_config.store)
        refresh();
}

void MemoInboxTab::refresh()
{
    if (!m_config.store || !m_config.inboxSession)
        return;
    const DateTime now = m_services->now();
    m_config.inboxSession->synchronize(m_config.store->memos());
    const QList<MemoPtr> open = openMemos();
    if (m_reorder->isReordering()) {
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

    const int available = height();
    const bool compact = m_config.compact;
    MemoComposerConfig composer = m_config.composer;
    composer.maxLines = compact ? (available >= kInboxStyle.compactThreeLinesMinHeight ? 3 : 2) : 5;
    m_composer->setConfig(composer);
    // The list keeps room for its heading and a row under the composer. A window too low for that
    // with the today line leaves the line out and takes the compact gap, as the compact window
    // does; one too low even then scrolls the composer with the list, so that it is never cut.
    // The composer counts with one line, so that typing never moves it.
    const InboxStyle& style = kInboxStyle;
    const int todayNeeds = m_todayLine->sizeHint().height() + style.todayGap;
    const int composerNeeds = m_composer->leastHeight() + style.listRoom;
    const bool low = !compact && available < todayNeeds + composerNeeds + style.composerGap;
    const bool showToday = compact ? available >= style.compactTodayLineMinHeight : !low;
    const int gap = compact || low ? style.compactComposerGap : style.composerGap;
    m_todayLine->setVisible(showToday);
    m_todayGap->setVisible(showToday);
    m_todayLine->setDate(now);
    m_composerGap->setFixedHeight(gap);
    const bool pinned = available >= (showToday ? todayNeeds : 0) + composerNeeds + gap;
    m_header->placeIn(pinned ? nullptr : m_scrolledColumn);

    const bool hasMemos = !m_visible.isEmpty();
    m_heading->setVisible(!(compact && !hasMemos));
    SectionHeading::State heading;
    heading.count = static_cast<int>(m_visible.size());
    heading.expanded = m_sectionExpanded;
    heading.reordering = m_reorder->isReordering();
    heading.onToggleExpanded = [this] {
        m_sectionExpanded = !m_sectionExpanded;
        refresh();
    };
    // While reordering the button stays, so the mode can always be left.
    if ((!m_config.selection.selectionMode && m_visible.size() >= 2) || m_reorder->isReordering()) {
        heading.onToggleReorder = [this] {
            startWithoutWaiting(m_reorder->toggle(idsOf(openMemos())),
                                QStringLiteral("Memo order could not be saved: "));
        };
    }
    m_heading->setState(heading);

    m_list->setVisible(m_sectionExpanded && hasMemos);
    m_empty->setVisible(m_sectionExpanded && !hasMemos);
    if (m_sectionExpanded && hasMemos) {
        MemoListConfig list;
        list.memos = m_visible;
        list.currentUserId = m_config.store->currentUserId();
        list.selection = m_config.selection;
        list.recordExposure = m_config.recordExposure;
        list.onCompleteMemo = m_config.onCompleteMemo;
        // The list only looks its memos up in them; the session's own sets serve as they are.
        list.newMemoIds = m_config.inboxSession->newMemoIds();
        list.updatedMemoIds = m_config.inboxSession->updatedMemoIds();
        list.reorderable = m_reorder->isReordering();
        list.onReorder = [this](int from, int to) { m_reorder->moveEntry(idsOf(m_visible), from, to); };
        m_list->setConfig(std::move(list));
    }
}

}  // namespace orsel
