#include "features/memos/presentation/calendar/memo_calendar_tab.h"

#include "core/async/after_next_frame.h"
#include "core/async/start_without_waiting.h"
#include "core/calendar/date_utils.h"
#include "core/presentation/keyed_children.h"
#include "features/memos/presentation/calendar/calendar_date_heading.h"
#include "features/memos/presentation/calendar/calendar_long_press_hint.h"
#include "features/memos/presentation/calendar/calendar_memo_days.h"
#include "features/memos/presentation/calendar/calendar_tab_style.h"
#include "features/memos/presentation/calendar/orsel_month_calendar.h"
#include "features/memos/presentation/shared/centered_empty_message.h"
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

// The scrolled column of a view. Its memo lists are as tall as their width makes them, and a
// layout reports its hints at its narrowest width, where every headline wraps: the scroll area
// would then offer a long empty stretch under the last row. The column reports the height it has
// at the width it was given instead.
class ViewColumn final : public QWidget {
public:
    using QWidget::QWidget;

    [[nodiscard]] QSize sizeHint() const override { return {0, heightForWidth(width())}; }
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

QVBoxLayout* viewColumn(QWidget* content)
{
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, kCalendarTabStyle.endGap);
    column->setSpacing(0);
    return column;
}

QString dayKey(const QString& prefix, const DateTime& day)
{
    return QStringLiteral("%1-%2-%3-%4").arg(prefix).arg(day.year()).arg(day.month()).arg(day.day());
}

DateTime firstOfMonth(const DateTime& day)
{
    return DateTime::local(day.year(), day.month(), 1);
}

}  // namespace

const QString MemoCalendarTab::kListHeadingPrefix = QStringLiteral("calendarListHeading");
const QString MemoCalendarTab::kListMemosPrefix = QStringLiteral("calendarListMemos");
const QString MemoCalendarTab::kListGapPrefix = QStringLiteral("calendarListGap");

MemoCalendarTab::MemoCalendarTab(MemoScreenServicesPtr services, Setup setup, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_setup(std::move(setup))
{
    const CalendarTabStyle& style = kCalendarTabStyle;
    setObjectName(QStringLiteral("memoCalendarTab"));
    const DateTime today = dateOnly(m_services->now().toLocal());
    m_focusedDate = today;
    m_visibleMonth = firstOfMonth(today);

    // The today line, composer and view switch stand above the view. In a low window they and
    // the view's least height need more than the tab has; the whole column then scrolls rather
    // than squeezing the composer's input. Where there is room the column fills the tab and only
    // the view scrolls.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_tabScroll = viewScroll(this, QStringLiteral("calendarTabScroll"));
    outer->addWidget(m_tabScroll);
    auto* column = new QWidget(m_tabScroll);
    column->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_todayLine = new TodayLine(today, column);
    layout->addWidget(m_todayLine);
    layout->addWidget(spacer(column, style.todayGap));
    m_composer = new MemoComposer(m_setup.composerDocument, column);
    layout->addWidget(m_composer);
    layout->addWidget(spacer(column, style.composerGap));
    m_switch = new CalendarViewSwitch([this](CalendarViewMode mode) { setViewMode(mode); }, column);
    layout->addWidget(m_switch);
    layout->addWidget(spacer(column, style.switchGap));
    buildMonthView(column);
    layout->addWidget(m_monthScroll, 1);
    buildListView(column);
    layout->addWidget(m_listScroll, 1);
    m_listScroll->hide();
    m_tabScroll->setWidget(column);

    if (CalendarLongPressHint::claimCheck(m_setup.preferences)) {
        QPointer<MemoCalendarTab> guard(this);
        afterNextFrame(this, [guard] {
            if (guard)
                startWithoutWaiting(CalendarLongPressHint::showOnce(guard->m_setup.preferences, guard.data(),
                                                                    guard->m_services->messageBars),
                                    QString::fromLatin1(CalendarLongPressHint::kFailurePrefix));
        });
    }
}

MemoCalendarTab::~MemoCalendarTab() = default;

void MemoCalendarTab::buildMonthView(QWidget* tabColumn)
{
    const CalendarTabStyle& style = kCalendarTabStyle;
    m_monthScroll = viewScroll(tabColumn, QStringLiteral("calendarMonthScroll"));
    m_monthScroll->setMinimumHeight(style.viewMinimumHeight);
    auto* content = new ViewColumn(m_monthScroll);
    QVBoxLayout* column = viewColumn(content);
    m_calendar = new OrselMonthCalendar(OrselMonthCalendar::Callbacks{[this](DateTime month) {
                                                                          m_visibleMonth = firstOfMonth(month);
                                                                          refresh();
                                                                      },
                                                                      [this](DateTime day) { selectDate(day); },
                                                                      [this](DateTime day) { useDateForMemo(day); }},
                                        m_services->ports.clock, content);
    m_calendar->setObjectName(QStringLiteral("calendarTabMonth"));
    column->addWidget(m_calendar);
    column->addWidget(spacer(content, style.headingGapAbove));
    m_dayHeading = new CalendarDateHeading(content);
    m_dayHeading->setObjectName(QStringLiteral("calendarDayHeading"));
    column->addWidget(m_dayHeading);
    column->addWidget(spacer(content, style.headingGapBelow));
    m_dayList = new MemoListView(m_services, content);
    m_dayList->setObjectName(QStringLiteral("calendarDayMemoList"));
    column->addWidget(m_dayList);
    m_dayEmpty = new CenteredEmptyMessage(QStringLiteral("이 날짜에 남은 메모가 없습니다."), content);
    m_dayEmpty->setObjectName(QStringLiteral("calendarDayEmpty"));
    column->addWidget(m_dayEmpty, 1);
    column->addStretch(0);
    m_monthScroll->setWidget(content);
}

void MemoCalendarTab::buildListView(QWidget* tabColumn)
{
    m_listScroll = viewScroll(tabColumn, QStringLiteral("calendarListScroll"));
    m_listScroll->setMinimumHeight(kCalendarTabStyle.viewMinimumHeight);
    m_listContent = new ViewColumn(m_listScroll);
    QVBoxLayout* column = viewColumn(m_listContent);
    m_listEmpty = new CenteredEmptyMessage(QStringLiteral("날짜가 지정된 메모가 없습니다."), m_listContent);
    m_listEmpty->setObjectName(QStringLiteral("calendarListEmpty"));
    column->addWidget(m_listEmpty, 1);
    column->addStretch(0);
    // The groups go before the empty message and the closing stretch.
    m_groups = std::make_unique<KeyedChildren>(column, 0);
    m_listScroll->setWidget(m_listContent);
}

void MemoCalendarTab::setConfig(MemoCalendarTabConfig config)
{
    m_config = std::move(config);
    refresh();
}

void MemoCalendarTab::selectDate(const DateTime& day)
{
    m_focusedDate = dateOnly(day);
    m_visibleMonth = firstOfMonth(m_focusedDate);
    refresh();
}

void MemoCalendarTab::useDateForMemo(const DateTime& day)
{
    const DateTime date = dateOnly(day);
    selectDate(date);
    if (m_config.onUseDateForMemo)
        m_config.onUseDateForMemo(date);
}

void MemoCalendarTab::setViewMode(CalendarViewMode mode)
{
    m_viewMode = mode;
    refresh();
}

MemoListConfig MemoCalendarTab::listConfig(QList<MemoPtr> memos, bool compactRows) const
{
    MemoListConfig list;
    list.memos = std::move(memos);
    list.currentUserId = m_config.currentUserId;
    list.selection = m_config.selection;
    list.onCompleteMemo = m_config.onCompleteMemo;
    list.compactRows = compactRows;
    return list;
}

void MemoCalendarTab::refresh()
{
    m_todayLine->setDate(m_services->now());
    m_composer->setConfig(m_config.composer);
    m_switch->setMode(m_viewMode);
    const QList<MemoPtr> dated = datedOpenMemos(m_config.memos);
    const bool month = m_viewMode == CalendarViewMode::calendar;
    m_monthScroll->setVisible(month);
    m_listScroll->setVisible(!month);
    if (month)
        refreshMonthView(dated);
    else
        refreshListView(dated);
}

void MemoCalendarTab::refreshMonthView(const QList<MemoPtr>& dated)
{
    m_calendar->setState(OrselMonthCalendar::State{
        m_visibleMonth, m_focusedDate,
        m_config.composer.dueOn ? std::optional(dateOnly(*m_config.composer.dueOn)) : std::nullopt,
        memoCountsByDueDay(dated)});
    QList<MemoPtr> dayMemos = memosDueOn(dated, m_focusedDate);
    m_dayHeading->setDate(m_focusedDate, static_cast<int>(dayMemos.size()));
    const bool any = !dayMemos.isEmpty();
    m_dayList->setVisible(any);
    m_dayEmpty->setVisible(!any);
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
    for (const MemoDueDay& group : groups) {
        for (const QString& prefix : {kListHeadingPrefix, kListMemosPrefix, kListGapPrefix}) {
            keys.append(dayKey(prefix, group.day));
            byKey.insert(keys.last(), &group);
        }
    }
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
            heading->setContentsMargins(0, 0, 0, style.headingGapBelow);
            child = heading;
        } else if (key.startsWith(kListMemosPrefix)) {
            child = new MemoListView(m_services, m_listContent);
        } else {
            child = spacer(m_listContent, style.groupGap);
        }
        fill(child, key);
        child->show();
        return child;
    };
    m_groups->update(keys, create, fill);
    m_listEmpty->setVisible(groups.isEmpty());
}

}  // namespace orsel
