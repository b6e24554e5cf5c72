/*
 * Lets the user choose a year and a month on two wheels and answers the first day of that month.
 * The wheels write their index into m_year and m_month, and the apply button turns those into one
 * number of microseconds, because the overlay takes its result as a QVariant. showMonthYearPicker
 * opens the sheet, waits for that result and turns it back into a DateTime, or into nothing after
 * a cancel.
 */
#include "features/memos/presentation/month/month_year_picker_sheet.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/overlay_host.h"
#include "features/memos/presentation/month/month_calendar_style.h"
#include "features/memos/presentation/month/picker_wheel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orsel {

MonthYearPickerSheet::MonthYearPickerSheet(const DateTime& initialMonth, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("monthYearPickerSheet"));
    // The year wheel has entries for these years only, so a month in 1850 opens at 1900 and the
    // start index stays inside the list.
    m_year = std::clamp(initialMonth.year(), kFirstYear, kLastYear);
    m_month = initialMonth.month();

    const MonthCalendarStyle& style = kMonthCalendarStyle;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(style.pickerSidePadding, 0, style.pickerSidePadding, style.pickerBottomPadding);
    auto* title = new QLabel(QStringLiteral("연도와 월 선택"), this);
    title->setFont(appFont(style.pickerTitleSize, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* captions = new QHBoxLayout;
    captions->setSpacing(0);
    for (const QString& caption : {QStringLiteral("연도"), QStringLiteral("월")}) {
        auto* label = new QLabel(caption, this);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(appFont(style.pickerCaptionSize, QFont::DemiBold));
        captions->addWidget(label, 1);
    }
    layout->addLayout(captions);

    QStringList years;
    for (int year = kFirstYear; year <= kLastYear; ++year)
        years.append(QStringLiteral("%1년").arg(year));
    QStringList months;
    for (int month = 1; month <= 12; ++month)
        months.append(QStringLiteral("%1월").arg(month));
    // No gap between the wheels: their bands meet as one band across the middle.
    auto* wheels = new QHBoxLayout;
    wheels->setSpacing(0);
    // Wheel indexes start at 0: 2026 is entry 126 and March is entry 2. The handlers below undo
    // the same offsets, so both directions must change together.
    m_yearWheel = makeWheel(QStringLiteral("monthPickerYearWheel"), QStringLiteral("연도"), years, m_year - kFirstYear);
    m_monthWheel = makeWheel(QStringLiteral("monthPickerMonthWheel"), QStringLiteral("월"), months, m_month - 1);
    // m_year and m_month already hold the start entries at this point, so apply gives a valid
    // month even if no wheel is turned.
    connect(m_yearWheel, &PickerWheel::currentIndexChanged, this, [this](int entry) { m_year = kFirstYear + entry; });
    connect(m_monthWheel, &PickerWheel::currentIndexChanged, this, [this](int entry) { m_month = entry + 1; });
    wheels->addWidget(m_yearWheel, 1);
    wheels->addWidget(m_monthWheel, 1);
    layout->addLayout(wheels, 1);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("cancelMonthSelection"));
    cancel->setProperty("kind", QStringLiteral("outlined"));
    // An invalid QVariant stands for cancel; showMonthYearPicker checks for it.
    connect(cancel, &QPushButton::clicked, this, [this] { OverlayHost::finish(this, QVariant()); });
    auto* apply = new QPushButton(QStringLiteral("이동"), this);
    apply->setObjectName(QStringLiteral("applyMonthSelection"));
    apply->setProperty("kind", QStringLiteral("filled"));
    connect(apply, &QPushButton::clicked, this,
            [this] { OverlayHost::finish(this, QVariant::fromValue(chosenMonth().microsecondsSinceEpoch())); });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(apply, 1);
    layout->addLayout(buttons);
}

PickerWheel* MonthYearPickerSheet::makeWheel(const QString& key, const QString& caption, QStringList entries,
                                             int current)
{
    const MonthCalendarStyle& style = kMonthCalendarStyle;
    const PickerWheel::Look look{style.wheelItemHeight, style.wheelTextSize, style.wheelBand, style.wheelSelected,
                                 style.wheelOther};
    auto* wheel = new PickerWheel(std::move(entries), current, look, this);
    wheel->setObjectName(key);
    wheel->setAccessibleName(caption);
    return wheel;
}

QCoro::Task<std::optional<DateTime>> showMonthYearPicker(QWidget* context, DateTime initialMonth)
{
    OverlayHost* host = OverlayHost::of(context);
    // Without an overlay host nothing opens, and the caller gets the same answer as after a
    // cancel.
    if (!host)
        co_return std::nullopt;
    auto* sheet = new MonthYearPickerSheet(initialMonth);
    const OverlayHost::SheetHeight height{kMonthCalendarStyle.pickerHeight, 0};
    const std::optional<QVariant> result = co_await host->showBottomSheet(sheet, height);
    // Two cases end without a month: no value at all from the host, and the invalid QVariant of
    // the cancel button. The check must come before toLongLong, which reads an invalid value as 0
    // and would so produce a real date.
    if (!result || !result->isValid())
        co_return std::nullopt;
    co_return DateTime::localFromMicroseconds(result->toLongLong());
}

}  // namespace orsel
