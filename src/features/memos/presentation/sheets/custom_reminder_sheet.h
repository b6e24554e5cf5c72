#pragma once

#include "core/time/clock.h"
#include "features/memos/presentation/sheets/memo_custom_reminder_rules.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QComboBox;
class QPushButton;

namespace orsel {

// The bottom sheet in which the hour and minute of a reminder on a fixed day are picked; only
// times after now can be chosen. Closes with the local time or nothing.
class CustomReminderSheet final : public QWidget {
    Q_OBJECT

public:
    CustomReminderSheet(const DateTime& initialTime, Clock clock, QWidget* parent = nullptr);

    [[nodiscard]] int hour() const { return m_hour; }
    [[nodiscard]] int minute() const { return m_minute; }
    void setHour(int hour);
    void setMinute(int minute);
    // Closes with the chosen time when it is still ahead; otherwise nothing happens.
    void confirm();
    void refresh();

Q_SIGNALS:
    void confirmed(orsel::DateTime time);

private:
    [[nodiscard]] QWidget* buildDateBox(QWidget* parent) const;
    QComboBox* makeDropdown(const QString& key, int count, const QString& unit);
    void refreshDropdown(QComboBox* box, const std::function<bool(int)>& isEnabled, int value);

    Clock m_clock;
    CustomReminderRules m_rules;
    int m_hour = 0;
    int m_minute = 0;
    QComboBox* m_hours = nullptr;
    QComboBox* m_minutes = nullptr;
    QPushButton* m_confirm = nullptr;
};

// Opens the sheet over context's window with a proposed time.
QCoro::Task<std::optional<DateTime>> showCustomReminderSheet(QWidget* context, DateTime initialTime, Clock clock);

}  // namespace orsel
