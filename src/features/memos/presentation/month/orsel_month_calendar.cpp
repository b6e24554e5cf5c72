/*
 * Shows one month as a card with a title, two arrows, weekday names and 42 day cells, and turns
 * clicks, swipes and long presses into callbacks. What is on screen comes from m_state: setState
 * stores it and refreshCells gives each cell its look. Asking for another month does not touch
 * m_state; changeMonth and chooseMonth only report it through onMonthChanged, and the view moves
 * when setState is called with it. Swipes are measured from beginSwipe to endSwipe, fed by the
 * card's own mouse events and by the event filter on the cells.
 */
#include "features/memos/presentation/month/orsel_month_calendar.h"

#include "core/async/start_without_waiting.h"
#include "core/calendar/date_utils.h"
#include "core/calendar/korean_holidays.h"
#include "core/presentation/app_colors.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "features/memos/presentation/month/calendar_day_cell.h"
#include "features/memos/presentation/month/month_calendar_style.h"
#include "features/memos/presentation/month/month_grid.h"
#include "features/memos/presentation/month/month_year_picker_sheet.h"
#include "features/memos/presentation/shared/memo_display_labels.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroTask>

namespace orsel {

namespace {

QToolButton* chevronButton(QWidget* parent, const QString& key, const QString& tooltip, QChar glyph)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(key);
    button->setToolTip(tooltip);
    button->setText(glyph);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    const MonthCalendarStyle& style = kMonthCalendarStyle;
    button->setFixedSize(style.chevronSide, style.chevronSide);
    button->setFont(appFont(style.chevronSize, QFont::DemiBold));
    return button;
}

}  // namespace

OrselMonthCalendar::OrselMonthCalendar(Callbacks callbacks, Clock clock, QWidget* parent)
    : QWidget(parent), m_callbacks(std::move(callbacks)), m_clock(std::move(clock))
{
    const MonthCalendarStyle& style = kMonthCalendarStyle;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(style.cardPadding, style.cardPadding, style.cardPadding, style.cardPadding);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto* previous = chevronButton(this, QStringLiteral("previousCalendarMonth"), QStringLiteral("이전 달"), u'‹');
    connect(previous, &QToolButton::clicked, this, [this] { changeMonth(-1); });
    header->addWidget(previous);
    m_title = new QPushButton(this);
    m_title->setObjectName(QStringLiteral("calendarMonthTitle"));
    m_title->setFont(appFont(style.titleSize, QFont::DemiBold));
    m_title->setCursor(Qt::PointingHandCursor);
    m_title->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; color: %1; padding: %2px %3px; }")
            .arg(cssColor(style.dayText))
            .arg(style.titleVerticalPadding)
            .arg(style.titleSidePadding));
    connect(m_title, &QPushButton::clicked, this, &OrselMonthCalendar::chooseMonth);
    header->addWidget(m_title, 1);
    auto* next = chevronButton(this, QStringLiteral("nextCalendarMonth"), QStringLiteral("다음 달"), u'›');
    connect(next, &QToolButton::clicked, this, [this] { changeMonth(1); });
    header->addWidget(next);
    layout->addLayout(header);

    auto* weekdays = new QHBoxLayout;
    weekdays->setSpacing(0);
    const QStringList names{"일", "월", "화", "수", "목", "금", "토"};
    for (int column = 0; column < 7; ++column) {
        auto* label = new QLabel(names.at(column), this);
        label->setObjectName(QStringLiteral("calendarWeekday-%1").arg(column));
        label->setAlignment(Qt::AlignCenter);
        label->setFixedHeight(style.weekdayHeight);
        label->setFont(appFont(style.weekdaySize, QFont::DemiBold));
        const QRgb tone = column == 0 ? style.holiday : column == 6 ? style.accent : style.weekdayText;
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color(tone));
        label->setPalette(palette);
        weekdays->addWidget(label, 1);
    }
    layout->addLayout(weekdays);

    auto* grid = new QGridLayout;
    grid->setSpacing(0);
    // The cells are made once and refilled for each month. Index 9 lands in row 1, column 2, the
    // Tuesday of the second week, the same order as monthGridDays, so refreshCells can use one
    // index for days and cells.
    for (int i = 0; i < 42; ++i) {
        auto* cell = new CalendarDayCell(this);
        cell->setFixedHeight(style.rowHeight);
        cell->installEventFilter(this);
        connect(cell, &CalendarDayCell::tapped, this, [this](const DateTime& day) {
            if (m_callbacks.onSelectDate)
                m_callbacks.onSelectDate(day);
        });
        connect(cell, &CalendarDayCell::longPressed, this, [this](const DateTime& day) {
            if (m_callbacks.onLongPressDate)
                m_callbacks.onLongPressDate(day);
        });
        grid->addWidget(cell, i / 7, i % 7);
        m_cells.append(cell);
    }
    layout->addLayout(grid);
    // This must come last, since setState writes to the title and the cells. The clock is called
    // here and in each refresh, so it must not be empty.
    const DateTime now = m_clock();
    setState(State{DateTime::local(now.year(), now.month(), 1), dateOnly(now), std::nullopt, {}});
}

void OrselMonthCalendar::setState(State state)
{
    m_state = std::move(state);
    const DateTime::Parts month = m_state.visibleMonth.parts();
    m_title->setText(QStringLiteral("%1년 %2월 ▾").arg(month.year).arg(month.month));
    refreshCells();
}

void OrselMonthCalendar::refreshCells()
{
    const QList<DateTime> days = monthGridDays(m_state.visibleMonth);
    // Today is read from the clock on each refresh, so a new day shows at the next setState, not
    // by itself at midnight.
    const DateTime today = dateOnly(m_clock().toLocal());
    const int visibleMonth = m_state.visibleMonth.month();
    for (int i = 0; i < days.size(); ++i) {
        const DateTime& day = days.at(i);
        CalendarDayLook look;
        look.day = day;
        look.focused = isSameDate(day, m_state.selectedDate);
        look.input = m_state.inputDate && isSameDate(day, *m_state.inputDate);
        look.today = isSameDate(day, today);
        // The month number is enough: six weeks cannot reach the same month of another year.
        look.inMonth = day.month() == visibleMonth;
        look.sunday = day.weekday() == 7;
        // The key is the grid's day at local midnight; a day without an entry counts as 0.
        look.memoCount = m_state.memoCounts.value(day, 0);
        look.holiday = KoreanHolidayCalendar::holidayFor(day);
        m_cells.at(i)->setLongPressEnabled(static_cast<bool>(m_callbacks.onLongPressDate));
        m_cells.at(i)->setLook(look);
    }
}

void OrselMonthCalendar::changeMonth(int delta)
{
    if (m_callbacks.onMonthChanged)
        m_callbacks.onMonthChanged(shiftMonth(m_state.visibleMonth, delta));
}

void OrselMonthCalendar::chooseMonth()
{
    QPointer<OrselMonthCalendar> guard(this);
    // The guard goes in as a parameter, which the coroutine keeps in its own frame; a capture
    // would live in choose, which is gone once chooseMonth returns while the picker may still be
    // open. After the wait self is tested first, as the calendar may have been deleted by then.
    auto choose = [](QPointer<OrselMonthCalendar> self) -> QCoro::Task<> {
        const std::optional<DateTime> month = co_await showMonthYearPicker(self, self->m_state.visibleMonth);
        if (self && month && self->m_callbacks.onMonthChanged)
            self->m_callbacks.onMonthChanged(*month);
    };
    startWithoutWaiting(choose(guard), QStringLiteral("Calendar month could not be chosen: "));
}

void OrselMonthCalendar::paintEvent(QPaintEvent*)
{
    const MonthCalendarStyle& style = kMonthCalendarStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color(style.card));
    painter.drawRoundedRect(rect(), style.cardRadius, style.cardRadius);
}

void OrselMonthCalendar::beginSwipe(const QMouseEvent& press)
{
    m_swipeStart = press.globalPosition();
    m_swipeStartMs = press.timestamp();
}

// Returns true for a sideways swipe even when it was too slow to turn the month, so that
// eventFilter can keep the release from becoming a tap.
bool OrselMonthCalendar::endSwipe(const QMouseEvent& release)
{
    if (!m_swipeStart)
        return false;
    const qreal dx = release.globalPosition().x() - m_swipeStart->x();
    const qreal dy = release.globalPosition().y() - m_swipeStart->y();
    // Cleared before the checks, so one press is never measured against two releases.
    m_swipeStart.reset();
    // Less than 12 pixels sideways, or more down than across, is no swipe, and the release goes on
    // as usual.
    if (std::abs(dx) < kMonthCalendarStyle.swipeSlop || std::abs(dx) < std::abs(dy))
        return false;
    // The timestamps are unsigned milliseconds, so an earlier release would wrap around to a huge
    // number; the 1 also avoids dividing by zero.
    const qint64 elapsed =
        release.timestamp() > m_swipeStartMs ? static_cast<qint64>(release.timestamp() - m_swipeStartMs) : 1;
    // Moving 60 pixels left in 200 ms gives -300 per second and the next month; 20 pixels right in
    // 400 ms gives 50, below the threshold, and the month stays.
    const int delta = swipeMonthDelta(dx * 1000.0 / elapsed);
    if (delta != 0)
        changeMonth(delta);
    return true;
}

void OrselMonthCalendar::mousePressEvent(QMouseEvent* event)
{
    beginSwipe(*event);
}

void OrselMonthCalendar::mouseReleaseEvent(QMouseEvent* event)
{
    // The result is not needed: outside the cells there is no day tap to hold back.
    endSwipe(*event);
}

bool OrselMonthCalendar::eventFilter(QObject* watched, QEvent* event)
{
    // Swipes that start on a day cell still turn the month; a swipe is no tap.
    if (event->type() == QEvent::MouseButtonPress)
        beginSwipe(*static_cast<QMouseEvent*>(event));
    else if (event->type() == QEvent::MouseButtonRelease && endSwipe(*static_cast<QMouseEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace orsel
