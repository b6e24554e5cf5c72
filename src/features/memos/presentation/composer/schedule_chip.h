#pragma once

#include "core/time/date_time.h"

#include <QAbstractButton>

namespace orsel {

// The composer's date and reminder chip: a calendar with "<M>/<d>" and, with a reminder, a bell and
// its time; on two lines when stacked.
class ScheduleChip final : public QAbstractButton {
    Q_OBJECT

public:
    explicit ScheduleChip(QWidget* parent = nullptr);

    void setSchedule(OptionalDateTime dueOn, OptionalDateTime remindAt, bool stacked);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OptionalDateTime m_dueOn;
    OptionalDateTime m_remindAt;
    bool m_stacked = false;
    QWidget* m_reminderIndicator = nullptr;
    QWidget* m_reminderTime = nullptr;
};

}  // namespace orsel
