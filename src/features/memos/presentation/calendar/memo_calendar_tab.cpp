/*
 * Builds the calendar tab and keeps it in step with the page. A header with the today line,
 * composer and view switch stands over two scroll areas, the month grid and the grouped list, of
 * which one is visible at a time. User actions change the chosen day, the shown month or the view
 * mode and then call refresh, as do the signals of the store and the page state. refresh reads the
 * dated open memos once, places the header and fills only the visible view, so the hidden one
 * stays stale until a mode change refreshes it.
 */
#include "features/memos/presentation/calendar/memo_calendar_tab.h"

#include "core/async/after_next_frame.h"
#include "core/async/start_without_waiting.h"
#include "core/calendar/date_utils.h"
#include "core/presentation/keyed_children.h"
#include "features/memos/application/memo_store.h"
#include "features/memos/presentation/calendar/calendar_date_heading.h"
#include "features/memos/presentation/calendar/calendar_long_press_hint.h"
#include "features/memos/presentation/calendar/calendar_memo_days.h"
#include "features/memos/presentation/calendar/calendar_tab_style.h"
#include "features/memos/presentation/composer/memo_composer.h"
#include "features/memos/presentation/list/memo_list_view.h"
#include "features/memos/presentation/month/orsel_month_calendar.h"
#include "features/memos/presentation/page/memo_composer_flow.h"
#include "features/memos/presentation/page/memo_inbox_page_state.h"
#include "features/memos/presentation/shared/centered_empty_message.h"
#include "features/memos/presentation/shared/fixed_gap.h"
#include "features/memos/presentation/shared/pinned_header.h"
#include "features/memos/presentation/shared/today_line.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace orsel {

namespace {

// The scrolled column of a view. Its memo lists are as tall as their width makes them, and a
// layout reports its hints at its narrowest width, where every headline wraps: the scroll area
// would then offer a long empty stretch under the last row. The column reports the height it has
// at the width it was given instead.
class ViewColumn final : public QWidget {
public:
    using QWidget::QWidget;

    // The width of 0 asks for nothing: the resizable scroll area stretches the column to its
    // viewport, and the height then follows from the width it received.
    [[nodiscard]] QSize sizeHint() const override { return {0, heightForWidth(width())}; }
    // The same value serves as the minimum, so the scroll area scrolls a column that is too tall
    // instead of squeezing it.
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
};

QScrollArea* viewScroll(QWidget* parent, const QString& key)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(key);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// The end gap is the column's bottom margin, so it scrolls along under the last row instead of
// taking room from the view.
QVBoxLayout* viewColumn(QWidget* content)
{
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, kCalendarTabStyle.endGap);
    column->setSpacing(0);
    return column;
}

// The place at the top of a view's scrolled column where the header goes in a low tab.
QVBoxLayout* headerSlot(QWidget* content, QVBoxLayout* column)
{
    auto* slot = new QWidget(content);
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    column->addWidget(slot);
    return layout;
}

// Month and day are not zero padded; the hyphens keep them apart, so day 11 of month 1 ends in
// -1-11 and day 1 of month 11 in -11-1.
QString dayKey(const QString& prefix, const DateTime& day)
{
    return QStringLiteral("%1-%2-%3-%4").arg(prefix).arg(day.year()).arg(day.month()).arg(day.day());
}

// Drops the day and the time, so that a shown month has one form whichever of its days it came
// from.
DateTime firstOfMonth(const DateTime& day)
{
    return DateTime::local(day.year(), day.month(), 1);
}

}  // namespace

// refreshListView picks the widget type by testing how a key starts, so none of these may be the
// beginning of another. A key with neither of the first two prefixes is made into a gap.
const QString MemoCalendarTab::kListHeadingPrefix = QStringLiteral("calendarListHeading");
const QString MemoCalendarTab::kListMemosPrefix = QStringLiteral("calendarListMemos");
const QString MemoCalendarTab::kListGapPrefix = QStringLiteral("calendarListGap");

// The preferences are read from m_context, not from the moved parameter, so m_context has to stay
// declared before m_preferences. The constructor builds the widgets but leaves the headings and
// lists unfilled; the first refresh() does that.
MemoCalendarTab::MemoCalendarTab(MemoInboxTabContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_preferences(m_context.state.config().preferences)
{
    const CalendarTabStyle& style = kCalendarTabStyle;
    setObjectName(QStringLiteral("memoCalendarTab"));
    // The clock's time is turned to local time before the day is cut out of it, since the day in
    // another zone can differ around midnight.
    const DateTime today = dateOnly(m_context.services->now().toLocal());
    m_focusedDate = today;
    m_visibleMonth = firstOfMonth(today);

    // The today line, composer and view switch stand above the view while the tab has room for
    // them and the view's least height. A lower tab leaves the today line out, and one lower still
    // scrolls them with the view's content rather than squeezing the composer's input.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new PinnedHeader(layout, 0, this);
    QVBoxLayout* header = m_header->column();
    m_todayLine = new TodayLine(today, m_header);
    header->addWidget(m_todayLine);
    m_todayGap = fixedGap(m_header, style.todayGap);
    header->addWidget(m_todayGap);
    m_composer = new MemoComposer(m_context.state, m_context.composerFlow, m_context.services, m_header);
    header->addWidget(m_composer);
    header->addWidget(fixedGap(m_header, style.composerGap));
    // The switch only reports the tap; setViewMode stores the mode, and refresh passes it back to
    // the switch.
    m_switch = new CalendarViewSwitch([this](CalendarViewMode mode) { setViewMode(mode); }, m_header);
    header->addWidget(m_switch);
    header->addWidget(fixedGap(m_header, style.switchGap));
    buildMonthView(this);
    layout->addWidget(m_monthScroll, 1);
    buildListView(this);
    layout->addWidget(m_listScroll, 1);
    // Both scroll areas sit in the layout with the same stretch. A hidden one takes no room, so
    // the visible one fills everything under the header.
    m_listScroll->hide();

    // The draft's due day is marked on the grid, and the composer's height places the header.
    connect(&m_context.store, &ChangeNotifier::changed, this, &MemoCalendarTab::refresh);
    connect(&m_context.state, &MemoInboxPageState::selectionChanged, this, &MemoCalendarTab::refresh);
    // The composer connected to this signal in its own constructor, and Qt calls slots in the
    // order they were connected. It therefore shows the new draft before the tab places the header
    // and redraws the grid.
    connect(&m_context.state, &MemoInboxPageState::memoDraftChanged, this, &MemoCalendarTab::refresh);

    if (CalendarLongPressHint::claimCheck(m_preferences)) {
        // The tab may be gone by the next frame. The guard is null then, and the preferences and
        // message bars are read only after it was tested.
        QPointer<MemoCalendarTab> guard(this);
        afterNextFrame(this, [guard] {
            if (guard)
                startWithoutWaiting(CalendarLongPressHint::showOnce(guard->m_preferences, guard.data(),
                                                                    guard->m_context.services->messageBars),
                                    QString::fromLatin1(CalendarLongPressHint::kFailurePrefix));
        });
    }
}

// Defined here because KeyedChildren is only declared in the header, and destroying the unique_ptr
// needs the complete type.
MemoCalendarTab::~MemoCalendarTab() = default;

void MemoCalendarTab::buildMonthView(QWidget* tab)
{
    const CalendarTabStyle& style = kCalendarTabStyle;
    m_monthScroll = viewScroll(tab, QStringLiteral("calendarMonthScroll"));
    auto* content = new ViewColumn(m_monthScroll);
    QVBoxLayout* column = viewColumn(content);
    m_monthHeaderSlot = headerSlot(content, column);
    // Paging to another month moves only m_visibleMonth, so the chosen day and the list under the
    // grid stay as they were, even when that day is no longer in the month shown.
    m_calendar = new OrselMonthCalendar(OrselMonthCalendar::Callbacks{[this](DateTime month) {
                                                                          m_visibleMonth = firstOfMonth(month);
                                                                          refresh();
                                                                      },
                                                                      [this](DateTime day) { selectDate(day); },
                                                                      [this](DateTime day) { useDateForMemo(day); }},
                                        m_context.services->ports.clock, content);
    m_calendar->setObjectName(QStringLiteral("calendarTabMonth"));
    column->addWidget(m_calendar);
    column->addWidget(fixedGap(content, style.headingGapAbove));
    m_dayHeading = new CalendarDateHeading(content);
    m_dayHeading->setObjectName(QStringLiteral("calendarDayHeading"));
    column->addWidget(m_dayHeading);
    column->addWidget(fixedGap(content, style.headingGapBelow));
    m_dayList = new MemoListView(m_context.services, content);
    m_dayList->setObjectName(QStringLiteral("calendarDayMemoList"));
    connectMemoListActions(m_dayList, m_context, MemoListCheckbox::completes);
    column->addWidget(m_dayList);
    m_dayEmpty = new CenteredEmptyMessage(QStringLiteral("이 날짜에 남은 메모가 없습니다."), content);
    m_dayEmpty->setObjectName(QStringLiteral("calendarDayEmpty"));
    // While visible, the message takes the spare height through its stretch of 1; while it is
    // hidden, the closing spacer can take it and keep the rows at the top.
    column->addWidget(m_dayEmpty, 1);
    column->addStretch(0);
    // Comes last because QScrollArea wants the widget's layout in place by then; the scroll area
    // owns the content from here on.
    m_monthScroll->setWidget(content);
}

void MemoCalendarTab::buildListView(QWidget* tab)
{
    m_listScroll = viewScroll(tab, QStringLiteral("calendarListScroll"));
    m_listContent = new ViewColumn(m_listScroll);
    QVBoxLayout* column = viewColumn(m_listContent);
    m_listHeaderSlot = headerSlot(m_listContent, column);
    m_listEmpty = new CenteredEmptyMessage(QStringLiteral("날짜가 지정된 메모가 없습니다."), m_listContent);
    m_listEmpty->setObjectName(QStringLiteral("calendarListEmpty"));
    column->addWidget(m_listEmpty, 1);
    column->addStretch(0);
    // The groups go after the header's slot, before the empty message and the closing stretch.
    m_groups = std::make_unique<KeyedChildren>(column, 1);
    m_listScroll->setWidget(m_listContent);
}

// Takes a time of any hour and keeps only its day. The shown month follows, so the grid turns to a
// day picked outside it.
void MemoCalendarTab::selectDate(const DateTime& day)
{
    m_focusedDate = dateOnly(day);
    m_visibleMonth = firstOfMonth(m_focusedDate);
    refresh();
}

// The day is selected first, so the grid and list already stand on it when the composer flow
// receives the date.
void MemoCalendarTab::useDateForMemo(const DateTime& day)
{
    const DateTime date = dateOnly(day);
    selectDate(date);
    m_context.composerFlow.useCalendarDateForMemo(date);
}

// The chosen day and the month are left alone, so going to the list and back returns to the same
// place.
void MemoCalendarTab::setViewMode(CalendarViewMode mode)
{
    m_viewMode = mode;
    refresh();
}

MemoListConfig MemoCalendarTab::listConfig(QList<MemoPtr> memos, bool compactRows) const
{
    MemoListConfig list = memoListConfig(m_context, std::move(memos));
    list.compactRows = compactRows;
    return list;
}

// Only the header's place depends on the height here, so a resize does not read the memos again.
void MemoCalendarTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHeader();
}

void MemoCalendarTab::placeHeader()
{
    const CalendarTabStyle& style = kCalendarTabStyle;
    // Counted with a one-line composer, so that typing never moves the header.
    const int todayNeeds = m_todayLine->sizeHint().height() + style.todayGap;
    // The two sums give two limits. If the today line needs 40 and the rest 500, a height of 540
    // shows everything, 539 drops the today line but keeps the header above the view, and 499
    // moves the header into the scrolled column.
    const int restNeeds = m_composer->leastHeight() + style.composerGap + m_switch->sizeHint().height() +
                          style.switchGap + style.viewMinimumHeight;
    const int available = height();
    // The sums come from size hints instead of current heights, so they count the today line even
    // while it is hidden and it can return once there is room.
    const bool showToday = available >= todayNeeds + restNeeds;
    m_todayLine->setVisible(showToday);
    m_todayGap->setVisible(showToday);
    const bool month = m_viewMode == CalendarViewMode::calendar;
    // A null slot stands for the place above the views. Otherwise the slot must belong to the
    // visible view, or the header would be hidden along with the other one.
    m_header->placeIn(showToday || available >= restNeeds ? nullptr : month ? m_monthHeaderSlot : m_listHeaderSlot);
}

void MemoCalendarTab::refresh()
{
    m_todayLine->setDate(m_context.services->now());
    m_switch->setMode(m_viewMode);
    const QList<MemoPtr> dated = datedOpenMemos(m_context.store.memos());
    const bool month = m_viewMode == CalendarViewMode::calendar;
    m_monthScroll->setVisible(month);
    m_listScroll->setVisible(!month);
    // Runs after a mode change has been stored, because the slot for a low tab is chosen by
    // m_viewMode.
    placeHeader();
    if (month)
        refreshMonthView(dated);
    else
        refreshListView(dated);
}

void MemoCalendarTab::refreshMonthView(const QList<MemoPtr>& dated)
{
    const OptionalDateTime& dueOn = m_context.state.memoDraft()->dueOn();
    // A draft without a due day gives no mark. The counts are taken over all dated memos, not just
    // those of the shown month.
    m_calendar->setState(OrselMonthCalendar::State{m_visibleMonth, m_focusedDate,
                                                   dueOn ? std::optional(dateOnly(*dueOn)) : std::nullopt,
                                                   memoCountsByDueDay(dated)});
    QList<MemoPtr> dayMemos = memosDueOn(dated, m_focusedDate);
    m_dayHeading->setDate(m_focusedDate, static_cast<int>(dayMemos.size()));
    const bool any = !dayMemos.isEmpty();
    m_dayList->setVisible(any);
    m_dayEmpty->setVisible(!any);
    // Comes last because it moves the list away; the heading's count and the empty test above
    // still need it.
    m_dayList->setConfig(listConfig(std::move(dayMemos), false));
}

void MemoCalendarTab::refreshListView(const QList<MemoPtr>& dated)
{
    const CalendarTabStyle& style = kCalendarTabStyle;
    // Each day's heading, memos and closing gap sit in the scrolled column itself: a list inside
    // a further box would tell the scroll area the height it has at that box's narrowest width.
    const QList<MemoDueDay> groups = groupByDueDay(dated);
    QStringList keys;
    QHash<QString, const MemoDueDay*> byKey;
    // Three keys per day, in the order the pieces stand in the column: two due days give six keys,
    // heading, memos and gap of the first, then those of the second.
    for (const MemoDueDay& group : groups) {
        for (const QString& prefix : {kListHeadingPrefix, kListMemosPrefix, kListGapPrefix}) {
            keys.append(dayKey(prefix, group.day));
            // Points into groups, which is not changed after this and lives until the function
            // returns.
            byKey.insert(keys.last(), &group);
        }
    }
    // Captures a local map by reference, so it is valid only during the update() call below. A gap
    // matches neither cast and is left as it is.
    auto fill = [this, &byKey](QWidget* child, const QString& key) {
        const MemoDueDay* group = byKey.value(key);
        if (auto* heading = qobject_cast<CalendarDateHeading*>(child))
            heading->setDate(group->day, static_cast<int>(group->memos.size()));
        else if (auto* list = qobject_cast<MemoListView*>(child))
            list->setConfig(listConfig(group->memos, true));
    };
    auto create = [this, &fill, &style](const QString& key) -> QWidget* {
        QWidget* child = nullptr;
        if (key.startsWith(kListHeadingPrefix)) {
            auto* heading = new CalendarDateHeading(m_listContent);
            // Here the gap below is the heading's own margin, so that heading and gap stay one
            // keyed child; the month view uses a separate gap widget.
            heading->setContentsMargins(0, 0, 0, style.headingGapBelow);
            child = heading;
        } else if (key.startsWith(kListMemosPrefix)) {
            auto* list = new MemoListView(m_context.services, m_listContent);
            // Connected where the list is made, not in fill, since filling the same list again
            // would connect its actions twice.
            connectMemoListActions(list, m_context, MemoListCheckbox::completes);
            child = list;
        } else {
            child = fixedGap(m_listContent, style.groupGap);
        }
        fill(child, key);
        // Qt leaves a child hidden when it is created under a parent that is already visible.
        child->show();
        return child;
    };
    m_groups->update(keys, create, fill);
    m_listEmpty->setVisible(groups.isEmpty());
}

}  // namespace orsel
