#pragma once

#include "core/time/date_time.h"

#include <QWidget>

class QLabel;

namespace orsel {

// The heading over one day's memos: the full date in bold and the number of memos in the accent
// colour.
class CalendarDateHeading final : public QWidget {
    Q_OBJECT

public:
    explicit CalendarDateHeading(QWidget* parent = nullptr);

    void setDate(const DateTime& date, int count);
    [[nodiscard]] QString dateText() const;
    [[nodiscard]] QString countText() const;

private:
    QLabel* m_date = nullptr;
    QLabel* m_count = nullptr;
};

}  // namespace orsel
