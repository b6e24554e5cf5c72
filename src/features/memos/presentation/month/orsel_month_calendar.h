#pragma once

#include "core/time/clock.h"
#include "core/time/date_time.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orsel {

class CalendarDayCell;

// The month grid of the memo screens: six weeks from Sunday with holidays, today, the selected
// day, an input date and memo dots. It keeps no state of its own; the parent owns the month and
// the selected day and sets them again after each callback.
class OrselMonthCalendar final : public QWidget {
    Q_OBJECT

public:
    struct State {
        DateTime visibleMonth;
        DateTime selectedDate;
        OptionalDateTime inputDate;
        // Local midnight to the number of memos due that day.
        QMap<DateTime, int> memoCounts;
    };

    struct Callbacks {
        std::function<void(DateTime)> onMonthChanged;
        std::function<void(DateTime)> onSelectDate;
        // Without it days ignore long presses.
        std::function<void(DateTime)> onLongPressDate;
    };

    OrselMonthCalendar(Callbacks callbacks, Clock clock, QWidget* parent = nullptr);

    void setState(State state);
    [[nodiscard]] const State& state() const { return m_state; }

    // Asks the parent for the month delta months away.
    void changeMonth(int delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseMonth();
    void refreshCells();
    // The speed of a swipe comes from the events' own times, never from reading a clock.
    void beginSwipe(const QMouseEvent& press);
    bool endSwipe(const QMouseEvent& release);

    Callbacks m_callbacks;
    Clock m_clock;
    State m_state;
    QPushButton* m_title = nullptr;
    QList<CalendarDayCell*> m_cells;
    std::optional<QPointF> m_swipeStart;
    quint64 m_swipeStartMs = 0;
};

}  // namespace orsel
