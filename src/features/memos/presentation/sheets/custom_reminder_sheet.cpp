/*
 * Lets the user pick an hour and minute on a fixed day and returns the chosen time. The picks live
 * in m_hour and m_minute; every change goes through setHour or setMinute and ends in refresh,
 * which redraws both dropdowns and the confirm button from those fields and the current clock.
 * Confirming checks the rules once more, then closes the overlay with the time as microseconds,
 * which showCustomReminderSheet turns back into a local time. Cancelling closes it with an invalid
 * value.
 */
#include "features/memos/presentation/sheets/custom_reminder_sheet.h"

#include "core/presentation/app_colors.h"
#include "core/calendar/date_utils.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "core/presentation/overlay_host.h"
#include "core/presentation/widgets/choice_box.h"
#include "core/presentation/widgets/material_icon_mark.h"
#include "features/memos/presentation/sheets/date_sheet_style.h"
#include "features/memos/presentation/sheets/sheet_scroll_body.h"
#include "features/memos/presentation/shared/memo_display_labels.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace orsel {

// Day, hour and minute are all taken from the local form of initialTime, so they belong to the
// same wall-clock moment: a local 14:05 starts with hour 14 and minute 5. The day does not change
// afterwards.
CustomReminderSheet::CustomReminderSheet(const DateTime& initialTime, Clock clock, QWidget* parent)
    : QWidget(parent), m_clock(std::move(clock)), m_rules{dateOnly(initialTime.toLocal())},
      m_hour(initialTime.toLocal().hour()), m_minute(initialTime.toLocal().minute())
{
    const DateSheetStyle& style = kDateSheetStyle;
    setObjectName(QStringLiteral("customReminderSheet"));
    // The fields scroll when the window is low; "알림 선택" always stays in view.
    const auto [outer, content] = addSheetScrollBody(this, QStringLiteral("customReminderScroll"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(style.padding, style.sheetTopPadding, style.padding, 0);
    layout->setSpacing(style.sectionGap);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("알림 직접 설정"), content);
    title->setFont(appFont(style.titleSize, QFont::Bold));
    titleRow->addWidget(title, 1);
    auto* cancel = new QPushButton(QStringLiteral("취소"), content);
    cancel->setObjectName(QStringLiteral("cancelCustomReminder"));
    cancel->setProperty("kind", QStringLiteral("text"));
    // The invalid QVariant is what the waiting caller reads as "nothing chosen".
    connect(cancel, &QPushButton::clicked, this, [this] { OverlayHost::finish(this, QVariant()); });
    titleRow->addWidget(cancel);
    layout->addLayout(titleRow);

    layout->addWidget(new QLabel(QStringLiteral("알림 날짜"), content));
    layout->addWidget(buildDateBox(content));

    layout->addWidget(new QLabel(QStringLiteral("알림 시간"), content));
    auto* times = new QHBoxLayout;
    m_hours = makeDropdown(QStringLiteral("customReminderHour"), 24, QStringLiteral("시"));
    m_minutes = makeDropdown(QStringLiteral("customReminderMinute"), 60, QStringLiteral("분"));
    // The activated signal comes from the user's picks only, so the setCurrentIndex calls in
    // refresh do not lead back into setHour or setMinute.
    connect(m_hours, qOverload<int>(&QComboBox::activated), this, [this](int index) { setHour(index); });
    connect(m_minutes, qOverload<int>(&QComboBox::activated), this, [this](int index) { setMinute(index); });
    times->addWidget(m_hours, 1);
    times->addWidget(m_minutes, 1);
    layout->addLayout(times);
    layout->addStretch(1);

    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(style.padding, style.sectionGap, style.padding, style.padding);
    m_confirm = new QPushButton(QStringLiteral("알림 선택"), this);
    m_confirm->setObjectName(QStringLiteral("confirmCustomReminder"));
    m_confirm->setProperty("kind", QStringLiteral("filled"));
    m_confirm->setFixedHeight(style.confirmHeight);
    connect(m_confirm, &QPushButton::clicked, this, &CustomReminderSheet::confirm);
    bottom->addWidget(m_confirm);
    outer->addLayout(bottom);
    // Comes last because it touches both dropdowns and the confirm button, which must exist by
    // then.
    refresh();
}

QWidget* CustomReminderSheet::buildDateBox(QWidget* parent) const
{
    const DateSheetStyle& style = kDateSheetStyle;
    // The day is fixed here: a box that shows it, not a control.
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("customReminderDateBox"));
    box->setFixedHeight(style.dropdownHeight);
    box->setStyleSheet(QStringLiteral("QFrame#customReminderDateBox { background: %1; border: 1px solid %2; "
                                      "border-radius: %3px; }")
                           .arg(cssColor(style.background), cssColor(style.border))
                           .arg(style.dropdownRadius));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(style.dropdownPadding, 0, style.dropdownPadding, 0);
    row->setSpacing(style.dateIconGap);
    auto* icon = new MaterialIconMark(icons::kCalendarToday, style.muted, style.dateIconSize, box);
    icon->setObjectName(QStringLiteral("customReminderDateIcon"));
    row->addWidget(icon);
    auto* day = new QLabel(calendarDateLabel(m_rules.day), box);
    day->setObjectName(QStringLiteral("customReminderDate"));
    day->setTextFormat(Qt::PlainText);
    row->addWidget(day, 1);
    return box;
}

// Fills the box with the values 0 to count - 1 in order, so a row's index is also its hour or
// minute; the handlers and refreshDropdown rely on that. Value 7 with "시" reads "07 시".
QComboBox* CustomReminderSheet::makeDropdown(const QString& key, int count, const QString& unit)
{
    auto* box = new ChoiceBox(this);
    box->setObjectName(key);
    box->setFixedHeight(kDateSheetStyle.dropdownHeight);
    for (int value = 0; value < count; ++value)
        box->addItem(QStringLiteral("%1 %2").arg(value, 2, 10, QLatin1Char('0')).arg(unit), value);
    return box;
}

void CustomReminderSheet::refreshDropdown(QComboBox* box, const std::function<bool(int)>& isEnabled, int value)
{
    // Rows can only be greyed out through a standard item model. With another model they stay
    // selectable, and the setters still refuse a value the rules do not allow.
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    for (int row = 0; row < box->count(); ++row) {
        if (QStandardItem* item = model ? model->item(row) : nullptr)
            item->setEnabled(isEnabled(row));
    }
    // Set on every refresh, so a box showing a refused pick returns to the stored value.
    box->setCurrentIndex(value);
}

void CustomReminderSheet::refresh()
{
    // One reading of the clock serves the hours, the minutes and the button, so they cannot
    // disagree when a minute turns over during the refresh.
    const DateTime now = m_clock();
    refreshDropdown(
        m_hours, [&](int hour) { return m_rules.isHourEnabled(hour, now); }, m_hour);
    refreshDropdown(
        m_minutes, [&](int minute) { return m_rules.isMinuteEnabled(m_hour, minute, now); }, m_minute);
    m_confirm->setEnabled(m_rules.canConfirm(m_hour, m_minute, now));
}

void CustomReminderSheet::setHour(int hour)
{
    // The range is tested before the rules are asked. A refused hour leaves m_hour as it was, and
    // the refresh also greys out hours that have become unavailable since the last one.
    if (hour < 0 || hour > 23 || !m_rules.isHourEnabled(hour, m_clock()))
        return refresh();
    // The minute is kept as picked, even if the rules do not enable it under the new hour;
    // canConfirm then judges the pair.
    m_hour = hour;
    refresh();
}

void CustomReminderSheet::setMinute(int minute)
{
    // A minute is judged together with the stored hour, so the same minute can be allowed under
    // one hour and refused under another.
    if (minute < 0 || minute > 59 || !m_rules.isMinuteEnabled(m_hour, minute, m_clock()))
        return refresh();
    m_minute = minute;
    refresh();
}

void CustomReminderSheet::confirm()
{
    // The time may have passed since the button was drawn enabled.
    if (!m_rules.canConfirm(m_hour, m_minute, m_clock())) {
        refresh();
        return;
    }
    const DateTime time = m_rules.timeAt(m_hour, m_minute);
    // Directly connected listeners receive the time before the overlay is told to finish.
    Q_EMIT confirmed(time);
    OverlayHost::finish(this, QVariant::fromValue(time.microsecondsSinceEpoch()));
}

QCoro::Task<std::optional<DateTime>> showCustomReminderSheet(QWidget* context, DateTime initialTime, Clock clock)
{
    OverlayHost* host = OverlayHost::of(context);
    if (!host)
        co_return std::nullopt;
    auto* sheet = new CustomReminderSheet(initialTime, clock);
    const OverlayHost::SheetHeight height{std::nullopt, kDateSheetStyle.customSheetFraction};
    const std::optional<QVariant> result = co_await host->showBottomSheet(sheet, height);
    // Covers both a sheet that ended without a result and the cancel button's invalid value.
    // Validity is tested rather than the number, so 0 microseconds would still count as a chosen
    // time.
    if (!result || !result->isValid())
        co_return std::nullopt;
    co_return DateTime::localFromMicroseconds(result->toLongLong());
}

}  // namespace orsel
