#pragma once

#include "core/time/date_time.h"
#include "features/memos/domain/memo.h"
#include "features/memos/presentation/calendar/calendar_view_switch.h"
#include "features/memos/presentation/composer/memo_composer.h"
#include "features/memos/presentation/list/memo_list_view.h"
#include "features/memos/presentation/page/memo_inbox_tab_context.h"

#include <QWidget>

#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace orsel {

class CalendarDateHeading;
class CenteredEmptyMessage;
class KeyedChildren;
class OrselMonthCalendar;
class PinnedHeader;
class PreferenceStore;
class TodayLine;

// The second tab: today line, the page's composer, and the open memos with a due date, either on
// the month grid with the chosen day's memos under it or as one list grouped by due day. A long
// press on a day dates the next memo. The chosen day, the month shown and the view live as long
// as the tab. In a low window the composer and the view switch scroll with the view. It draws
// from the page's state and store and follows their changes itself; the one-time long-press hint
// is remembered in the preferences of the page's config (none: the hint is never shown).
class MemoCalendarTab final : public QWidget {
    Q_OBJECT

public:
    // Key prefixes of the list view's pieces per due day, each followed by "-<Y>-<M>-<D>".
    static const QString kListHeadingPrefix;
    static const QString kListMemosPrefix;
    static const QString kListGapPrefix;

    explicit MemoCalendarTab(MemoInboxTabContext context, QWidget* parent = nullptr);
    ~MemoCalendarTab() override;

    // Draws everything again: the page placed the tab, or the minute moved on.
    void refresh();

    [[nodiscard]] MemoComposer* composer() const { return m_composer; }
    [[nodiscard]] OrselMonthCalendar* monthCalendar() const { return m_calendar; }
    [[nodiscard]] DateTime focusedDate() const { return m_focusedDate; }
    [[nodiscard]] DateTime visibleMonth() const { return m_visibleMonth; }
    [[nodiscard]] CalendarViewMode viewMode() const { return m_viewMode; }

    void selectDate(const DateTime& day);
    void useDateForMemo(const DateTime& day);
    void setViewMode(CalendarViewMode mode);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeHeader();
    void buildMonthView(QWidget* tab);
    void buildListView(QWidget* tab);
    void refreshMonthView(const QList<MemoPtr>& dated);
    void refreshListView(const QList<MemoPtr>& dated);
    [[nodiscard]] MemoListConfig listConfig(QList<MemoPtr> memos, bool compactRows) const;

    MemoInboxTabContext m_context;
    std::shared_ptr<PreferenceStore> m_preferences;
    DateTime m_focusedDate;
    DateTime m_visibleMonth;
    CalendarViewMode m_viewMode = CalendarViewMode::calendar;

    PinnedHeader* m_header = nullptr;
    TodayLine* m_todayLine = nullptr;
    QWidget* m_todayGap = nullptr;
    MemoComposer* m_composer = nullptr;
    CalendarViewSwitch* m_switch = nullptr;
    QScrollArea* m_monthScroll = nullptr;
    QVBoxLayout* m_monthHeaderSlot = nullptr;
    OrselMonthCalendar* m_calendar = nullptr;
    CalendarDateHeading* m_dayHeading = nullptr;
    MemoListView* m_dayList = nullptr;
    CenteredEmptyMessage* m_dayEmpty = nullptr;
    QScrollArea* m_listScroll = nullptr;
    QWidget* m_listContent = nullptr;
    QVBoxLayout* m_listHeaderSlot = nullptr;
    std::unique_ptr<KeyedChildren> m_groups;
    CenteredEmptyMessage* m_listEmpty = nullptr;
};

}  // namespace orsel
