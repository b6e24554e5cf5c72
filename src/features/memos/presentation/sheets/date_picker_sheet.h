#pragma once

#include "core/time/clock.h"
#include "features/memos/presentation/sheets/memo_date_choice.h"
#include "features/memos/presentation/sheets/memo_date_sheet_rules.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orsel {

class OrselMonthCalendar;

// The bottom sheet in which a memo's due date and reminder are chosen: quick dates, the month
// grid and the reminder options. Closes with a DateChoice ("선택" or "날짜 없음") or nothing.
class DatePickerSheet final : public QWidget {
    Q_OBJECT

public:
    // Opens the custom reminder sheet with a proposal; answers the chosen local time or nothing.
    using CustomReminderPicker = std::function<QCoro::Task<std::optional<DateTime>>(QWidget*, DateTime)>;

    DatePickerSheet(OptionalDateTime dueOn, OptionalDateTime remindAt, Clock clock, QWidget* parent = nullptr);

    [[nodiscard]] const DateSheetState& state() const { return m_state; }

    void selectDate(const DateTime& day);
    void selectReminderOption(MemoReminderOption option);
    // Rebuilds the enabled states from the current time.
    void refresh();

Q_SIGNALS:
    // The sheet closed with this choice (also when not shown in an overlay, for tests).
    void chosen(orsel::DateChoice choice);

private:
    void buildTitleRow(QVBoxLayout* layout, QWidget* content);
    void buildDateLabel(QVBoxLayout* layout, QWidget* content);
    void buildQuickChoices(QVBoxLayout* layout);
    void buildCalendar(QVBoxLayout* layout, QWidget* content);
    void buildReminderRow(QVBoxLayout* layout, QWidget* content);
    void buildReminderOptions(QVBoxLayout* layout);
    void buildBottomRow(QVBoxLayout* outer);
    void finish(std::optional<DateChoice> choice);
    QCoro::Task<> chooseCustomReminder(DateTime proposal);
    QPushButton* makeChoiceButton(const QString& label, const QString& key);
    void styleChoiceButton(QPushButton* button, bool selected, bool enabled);

    Clock m_clock;
    bool m_openedWithDate = false;
    DateSheetState m_state;
    CustomReminderPicker m_customPicker;
    QLabel* m_dateLabel = nullptr;
    QList<QPushButton*> m_quickButtons;
    OrselMonthCalendar* m_calendar = nullptr;
    QLabel* m_reminderLabel = nullptr;
    QToolButton* m_clearReminder = nullptr;
    QList<QPushButton*> m_optionButtons;
};

// Opens the sheet over context's window.
QCoro::Task<std::optional<DateChoice>> showDatePickerSheet(QWidget* context, OptionalDateTime dueOn,
                                                           OptionalDateTime remindAt, Clock clock);

}  // namespace orsel
