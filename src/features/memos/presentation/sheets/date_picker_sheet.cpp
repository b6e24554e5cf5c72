/*
 * Builds the date and reminder sheet and keeps what it shows in step with one value, m_state. A
 * press on a quick date, a calendar day or a reminder option hands m_state and a fresh clock
 * reading to the rule functions, stores the state they return and calls refresh(), which redraws
 * the labels, buttons and calendar from it. The custom option takes a longer path: a coroutine
 * waits for a second sheet and changes m_state only once a time comes back. Closing goes through
 * finish(), whose QVariant showDatePickerSheet() waits for and unpacks for its caller.
 */
#include "features/memos/presentation/sheets/date_picker_sheet.h"

#include "core/async/start_without_waiting.h"
#include "core/presentation/app_colors.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/overlay_host.h"
#include "features/memos/presentation/month/orsel_month_calendar.h"
#include "features/memos/presentation/shared/memo_display_labels.h"
#include "features/memos/presentation/sheets/custom_reminder_sheet.h"
#include "features/memos/presentation/sheets/date_sheet_style.h"
#include "features/memos/presentation/sheets/sheet_scroll_body.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orsel {

namespace {

// One reminder button: the option it selects, its visible text, and the key that becomes the
// button's object name.
struct OptionEntry {
    MemoReminderOption option;
    QString label;
    QString key;
};

// The order matters: buildReminderOptions() appends buttons in this order and refresh() pairs
// button i with entry i. There is no entry for none, which is reached with the × button or by
// pressing the selected option again.
const QList<OptionEntry>& optionEntries()
{
    static const QList<OptionEntry> entries{
        {MemoReminderOption::sameDay7, QStringLiteral("당일 오전 7시"), QStringLiteral("sameDayMorningReminder")},
        {MemoReminderOption::previousDay21, QStringLiteral("하루 전 오후 9시"),
         QStringLiteral("previousEveningReminder")},
        {MemoReminderOption::custom, QStringLiteral("직접 설정"), QStringLiteral("customReminder")},
    };
    return entries;
}

}  // namespace

// Members are initialised in their declared order, so m_clock is ready when m_state reads it. The
// clock parameter has been moved from by then and must not be used in the body.
DatePickerSheet::DatePickerSheet(OptionalDateTime dueOn, OptionalDateTime remindAt, Clock clock, QWidget* parent)
    : QWidget(parent), m_clock(std::move(clock)), m_openedWithDate(dueOn.has_value()),
      m_state(initialDateSheetState(dueOn, remindAt, m_clock()))
{
    // The lambda captures its own copy of the clock instead of this, so a copy of the picker does
    // not depend on the sheet staying alive.
    m_customPicker = [clock = m_clock](QWidget* context, DateTime proposal) {
        return showCustomReminderSheet(context, proposal, clock);
    };
    setObjectName(QStringLiteral("datePickerSheet"));
    // The choices scroll when the window is low; the bottom row with "선택" always stays in view.
    const auto [outer, content] = addSheetScrollBody(this, QStringLiteral("datePickerScroll"));
    const DateSheetStyle& style = kDateSheetStyle;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(style.padding, style.sheetTopPadding, style.padding, style.sectionGap);
    layout->setSpacing(style.sectionGap);
    buildTitleRow(layout, content);
    buildDateLabel(layout, content);
    buildQuickChoices(layout);
    buildCalendar(layout, content);
    buildReminderRow(layout, content);
    buildReminderOptions(layout);
    layout->addStretch(1);
    buildBottomRow(outer);
    // Has to come last, because it dereferences the labels, the calendar and the clear button that
    // the build steps above create.
    refresh();
}

void DatePickerSheet::buildTitleRow(QVBoxLayout* layout, QWidget* content)
{
    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("날짜 지정"), content);
    title->setFont(appFont(kDateSheetStyle.titleSize, QFont::Bold));
    titleRow->addWidget(title, 1);
    auto* cancel = new QPushButton(QStringLiteral("취소"), content);
    cancel->setObjectName(QStringLiteral("cancelDatePicker"));
    cancel->setProperty("kind", QStringLiteral("text"));
    // nullopt closes the sheet with an empty QVariant and emits no chosen signal, so the caller
    // gets nothing and the pending changes are dropped.
    connect(cancel, &QPushButton::clicked, this, [this] { finish(std::nullopt); });
    titleRow->addWidget(cancel);
    layout->addLayout(titleRow);
}

void DatePickerSheet::buildDateLabel(QVBoxLayout* layout, QWidget* content)
{
    const DateSheetStyle& style = kDateSheetStyle;
    m_dateLabel = new QLabel(content);
    m_dateLabel->setObjectName(QStringLiteral("pendingDateLabel"));
    m_dateLabel->setFont(appFont(style.dateLabelSize, QFont::Bold));
    m_dateLabel->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(style.accent)));
    layout->addWidget(m_dateLabel);
}

void DatePickerSheet::buildQuickChoices(QVBoxLayout* layout)
{
    auto* quick = new QHBoxLayout;
    const QStringList quickLabels{QStringLiteral("오늘"), QStringLiteral("내일"), QStringLiteral("이번 주말")};
    // Labels, keys and the dates in refresh() share one order: today, tomorrow, weekend. A new
    // quick date has to be added at the same position in all of them and in the click handler.
    const QStringList quickKeys{QStringLiteral("quickDateToday"), QStringLiteral("quickDateTomorrow"),
                                QStringLiteral("quickDateWeekend")};
    for (int i = 0; i < quickLabels.size(); ++i) {
        QPushButton* button = makeChoiceButton(quickLabels.at(i), quickKeys.at(i));
        connect(button, &QPushButton::clicked, this, [this, i] {
            // The dates are worked out at the press, not when the button is built, so a sheet left
            // open past midnight selects the new day.
            const QuickDates dates = quickDatesFor(m_clock());
            selectDate(i == 0 ? dates.today : i == 1 ? dates.tomorrow : dates.weekend);
        });
        quick->addWidget(button, 1);
        m_quickButtons.append(button);
    }
    layout->addLayout(quick);
}

void DatePickerSheet::buildCalendar(QVBoxLayout* layout, QWidget* content)
{
    OrselMonthCalendar::Callbacks callbacks;
    // Paging moves only the visible month. The pending date and reminder stay as they are, even
    // when the chosen day is no longer in the month shown.
    callbacks.onMonthChanged = [this](const DateTime& month) {
        m_state.visibleMonth = month;
        refresh();
    };
    // A tapped day takes the same path as the quick buttons, which also turns the calendar to that
    // day's month.
    callbacks.onSelectDate = [this](const DateTime& day) { selectDate(day); };
    m_calendar = new OrselMonthCalendar(callbacks, m_clock, content);
    m_calendar->setObjectName(QStringLiteral("memoDateCalendar"));
    layout->addWidget(m_calendar);
}

void DatePickerSheet::buildReminderRow(QVBoxLayout* layout, QWidget* content)
{
    const DateSheetStyle& style = kDateSheetStyle;
    auto* reminderRow = new QHBoxLayout;
    auto* bell = new QLabel(content);
    bell->setPixmap(materialIcon(icons::kNotifications, color(style.text), style.reminderIconSize)
                        .pixmap(style.reminderIconSize, style.reminderIconSize));
    reminderRow->addWidget(bell);
    auto* reminderTitle = new QLabel(QStringLiteral("알림"), content);
    reminderTitle->setFont(appFont(style.reminderTitleSize, QFont::DemiBold));
    reminderRow->addWidget(reminderTitle, 1);
    auto* reminderBox = new QWidget(content);
    // The fixed width keeps the row from shifting when the reminder text changes or the × button
    // is hidden.
    reminderBox->setFixedWidth(style.reminderLabelWidth);
    auto* reminderBoxLayout = new QHBoxLayout(reminderBox);
    reminderBoxLayout->setContentsMargins(0, 0, 0, 0);
    m_reminderLabel = new QLabel(reminderBox);
    m_reminderLabel->setObjectName(QStringLiteral("pendingReminderLabel"));
    m_reminderLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    reminderBoxLayout->addWidget(m_reminderLabel, 1);
    m_clearReminder = new QToolButton(reminderBox);
    m_clearReminder->setObjectName(QStringLiteral("clearReminder"));
    m_clearReminder->setToolTip(QStringLiteral("알림 없애기"));
    m_clearReminder->setText(QStringLiteral("×"));
    m_clearReminder->setAutoRaise(true);
    connect(m_clearReminder, &QToolButton::clicked, this, [this] { selectReminderOption(MemoReminderOption::none); });
    reminderBoxLayout->addWidget(m_clearReminder);
    reminderRow->addWidget(reminderBox);
    layout->addLayout(reminderRow);
}

void DatePickerSheet::buildReminderOptions(QVBoxLayout* layout)
{
    auto* options = new QHBoxLayout;
    for (const OptionEntry& entry : optionEntries()) {
        QPushButton* button = makeChoiceButton(entry.label, entry.key);
        // A copy for the lambda below, which outlives this loop.
        const MemoReminderOption option = entry.option;
        connect(button, &QPushButton::clicked, this, [this, option] { selectReminderOption(option); });
        options->addWidget(button, 1);
        m_optionButtons.append(button);
    }
    layout->addLayout(options);
}

void DatePickerSheet::buildBottomRow(QVBoxLayout* outer)
{
    const DateSheetStyle& style = kDateSheetStyle;
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(style.padding, style.sectionGap, style.padding, style.padding);
    // Depends on the due date given at opening, not on the pending date, so the button does not
    // appear after a day is picked in a sheet opened without one.
    if (m_openedWithDate) {
        auto* clear = new QPushButton(QStringLiteral("날짜 없음"), this);
        clear->setObjectName(QStringLiteral("clearDatePicker"));
        clear->setProperty("kind", QStringLiteral("text"));
        clear->setIcon(materialIcon(icons::kEventBusy, color(style.accent), style.clearIconSize));
        clear->setIconSize(QSize(style.clearIconSize, style.clearIconSize));
        // The first field is the clear flag. With it set, withDateChoice() removes the schedule
        // and does not read the two empty dates.
        connect(clear, &QPushButton::clicked, this, [this] { finish(DateChoice{true, std::nullopt, std::nullopt}); });
        bottom->addWidget(clear);
    }
    bottom->addStretch(1);
    auto* confirm = new QPushButton(QStringLiteral("선택"), this);
    confirm->setObjectName(QStringLiteral("confirmDatePicker"));
    confirm->setProperty("kind", QStringLiteral("filled"));
    confirm->setFixedHeight(style.confirmHeight);
    confirm->setMinimumWidth(style.confirmMinWidth);
    // Reads m_state at the press, so the choice carries whatever date and reminder were set last,
    // including a custom time that arrived later.
    connect(confirm, &QPushButton::clicked, this, [this] {
        finish(DateChoice{false, m_state.pendingDate, m_state.pendingReminderAt});
    });
    bottom->addWidget(confirm);
    outer->addLayout(bottom);
}

QPushButton* DatePickerSheet::makeChoiceButton(const QString& label, const QString& key)
{
    // Created without a parent. The button gets one when the row it is put in joins the content
    // layout, so every caller must add it to such a layout.
    auto* button = new QPushButton(label);
    button->setObjectName(key);
    button->setFixedHeight(kDateSheetStyle.quickButtonHeight);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Being disabled wins over being selected for the text colour only: a selected option whose time
// has passed keeps the accent ground and edge but shows the disabled text colour. Its button then
// takes no presses, though × can still clear the reminder.
void DatePickerSheet::styleChoiceButton(QPushButton* button, bool selected, bool enabled)
{
    const DateSheetStyle& style = kDateSheetStyle;
    button->setEnabled(enabled);
    button->setChecked(selected);
    button->setProperty("selected", selected);
    button->setFont(appFont(style.choiceTextSize, selected ? QFont::Bold : QFont::Medium));
    const QString ground = selected ? cssColor(style.accentPale) : cssColor(style.background);
    const QString edge = selected ? cssColor(style.accent) : cssColor(style.border);
    const QString text = !enabled   ? cssColor(style.disabledText)
                         : selected ? cssColor(style.accent)
                                    : cssColor(style.text);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: %3px; "
                                         "color: %4; }")
                              .arg(ground, edge)
                              .arg(style.buttonRadius)
                              .arg(text));
}

void DatePickerSheet::refresh()
{
    // Read once, so that the quick dates and the enabled states below are judged against the same
    // moment.
    const DateTime now = m_clock();
    m_dateLabel->setText(calendarDateLabel(m_state.pendingDate));
    const QuickDates dates = quickDatesFor(now);
    const QList<DateTime> quick{dates.today, dates.tomorrow, dates.weekend};
    // Two buttons can be highlighted together: on a Saturday today equals the weekend date, and on
    // a Friday tomorrow does. Quick dates are always enabled.
    for (int i = 0; i < m_quickButtons.size(); ++i)
        styleChoiceButton(m_quickButtons.at(i), quick.at(i) == m_state.pendingDate, true);
    m_calendar->setState(OrselMonthCalendar::State{m_state.visibleMonth, m_state.pendingDate, std::nullopt, {}});
    m_reminderLabel->setText(m_state.pendingReminderAt ? reminderDateLabel(*m_state.pendingReminderAt)
                                                       : QStringLiteral("알림 없음"));
    // There is nothing to clear without a reminder, so × is shown only beside a time.
    m_clearReminder->setVisible(m_state.pendingReminderAt.has_value());
    for (int i = 0; i < m_optionButtons.size(); ++i) {
        const MemoReminderOption option = optionEntries().at(i).option;
        styleChoiceButton(m_optionButtons.at(i), m_state.reminderOption == option,
                          isReminderOptionEnabled(option, m_state.pendingDate, now));
    }
}

void DatePickerSheet::selectDate(const DateTime& day)
{
    // The rules may also change the reminder here: a fixed option is computed again for the new
    // day, and a reminder that is no longer ahead is dropped.
    m_state = selectSheetDate(m_state, day, m_clock());
    refresh();
}

void DatePickerSheet::selectReminderOption(MemoReminderOption option)
{
    // The answer is either a finished state or a request for the custom sheet. In the second case
    // m_state stays untouched, so dismissing the custom sheet keeps the earlier reminder.
    const auto result = selectSheetReminderOption(m_state, option, m_clock());
    if (const auto* open = std::get_if<OpenCustomReminder>(&result)) {
        // This method is not a coroutine and cannot await the picker, so it starts the task and
        // returns. The refresh happens in chooseCustomReminder() when a time arrives.
        startWithoutWaiting(chooseCustomReminder(open->proposal),
                            QStringLiteral("Custom reminder time could not be chosen: "));
        return;
    }
    m_state = std::get<DateSheetState>(result);
    refresh();
}

QCoro::Task<> DatePickerSheet::chooseCustomReminder(DateTime proposal)
{
    // The sheet can be destroyed while the coroutine is suspended. The guard then becomes null,
    // and it has to be tested before any member is touched.
    QPointer<DatePickerSheet> guard(this);
    // The copy lives in the coroutine's frame, so the callable and its captured clock survive even
    // if the sheet, and m_customPicker with it, goes away during the wait.
    const auto picker = m_customPicker;
    const std::optional<DateTime> time = co_await picker(this, proposal);
    if (!guard || !time)
        co_return;
    // Option and time are set together so that the highlighted button and the label agree. The
    // pending date is not changed by the picked time.
    m_state.reminderOption = MemoReminderOption::custom;
    // Keeps the rule that pendingReminderAt is held in local time.
    m_state.pendingReminderAt = time->toLocal();
    refresh();
}

void DatePickerSheet::finish(std::optional<DateChoice> choice)
{
    // Listeners are told before the overlay is asked to close, so they run while the sheet still
    // exists. Cancelling skips the signal.
    if (choice)
        Q_EMIT chosen(*choice);
    OverlayHost::finish(this, choice ? QVariant::fromValue(*choice) : QVariant());
}

// The parameters are taken by value because a coroutine can outlive its caller's arguments.
// context is a plain pointer and is used only before the first suspension.
QCoro::Task<std::optional<DateChoice>> showDatePickerSheet(QWidget* context, OptionalDateTime dueOn,
                                                           OptionalDateTime remindAt, Clock clock)
{
    OverlayHost* host = OverlayHost::of(context);
    // Tested before the sheet is created, since without a host nothing would show or own the
    // parentless widget.
    if (!host)
        co_return std::nullopt;
    auto* sheet = new DatePickerSheet(dueOn, remindAt, std::move(clock));
    // As high as its content, up to the whole window: only a low window scrolls it.
    const OverlayHost::SheetHeight height;
    const std::optional<QVariant> result = co_await host->showBottomSheet(sheet, height);
    // Dismissal without a result and the empty QVariant from cancelling both end here as nothing.
    // A clear request passes, because it is a real DateChoice with its flag set.
    if (!result || !result->canConvert<DateChoice>())
        co_return std::nullopt;
    co_return result->value<DateChoice>();
}

}  // namespace orsel
