#pragma once

#include "core/time/date_time.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

namespace orsel {

class PickerWheel;

// The bottom sheet with a year wheel (1900 to 2100) and a month wheel; it answers the first day
// of the chosen month, or nothing.
class MonthYearPickerSheet final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFirstYear = 1900;
    static constexpr int kLastYear = 2100;

    explicit MonthYearPickerSheet(const DateTime& initialMonth, QWidget* parent = nullptr);

    [[nodiscard]] int year() const { return m_year; }
    [[nodiscard]] int month() const { return m_month; }
    [[nodiscard]] DateTime chosenMonth() const { return DateTime::local(m_year, m_month, 1); }

private:
    PickerWheel* makeWheel(const QString& key, const QString& caption, QStringList entries, int current);

    int m_year = 2026;
    int m_month = 1;
    PickerWheel* m_yearWheel = nullptr;
    PickerWheel* m_monthWheel = nullptr;
};

// Opens the picker over context's window.
QCoro::Task<std::optional<DateTime>> showMonthYearPicker(QWidget* context, DateTime initialMonth);

}  // namespace orsel
