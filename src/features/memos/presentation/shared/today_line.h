#pragma once

#include "core/time/date_time.h"

#include <QWidget>

class QLabel;

namespace orsel {

// The date line at the top of the inbox and calendar tabs: a calendar icon and the day with its
// weekday. The tab passes the time of its redraw.
class TodayLine final : public QWidget {
    Q_OBJECT

public:
    explicit TodayLine(const DateTime& date, QWidget* parent = nullptr);

    void setDate(const DateTime& date);
    [[nodiscard]] QString text() const;

private:
    QLabel* m_text = nullptr;
};

}  // namespace orsel
