/*
 * Lets the user pick a year and a month from two scrolling lists. Each list's current row is
 * translated into m_year or m_month as it changes, and the apply button closes the overlay with
 * the chosen month as a count of microseconds. showMonthYearPicker() opens the sheet, waits for
 * that number and turns it back into a local DateTime, or returns nothing when the sheet is
 * cancelled.
 */
#include "features/memos/presentation/sheets/month_year_picker_sheet.h"

#include "core/presentation/app_colors.h"
#include "core/async/after_next_frame.h"
#include "core/presentation/app_theme.h"
#include "core/presentation/overlay_host.h"
#include "features/memos/presentation/calendar/month_calendar_style.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orsel {

MonthYearPickerSheet::MonthYearPickerSheet(const DateTime& initialMonth, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("monthYearPickerSheet"));
    // The year becomes a row index below, so it must lie within the listed range. A month outside
    // the range opens on the nearest listed year with its month number kept.
    m_year = std::clamp(initialMonth.year(), kFirstYear, kLastYear);
    m_month = initialMonth.month();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 16);
    auto* title = new QLabel(QStringLiteral("연도와 월 선택"), this);
    title->setFont(appFont(17, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto* captions = new QHBoxLayout;
    for (const QString& caption : {QStringLiteral("연도"), QStringLiteral("월")}) {
        auto* label = new QLabel(caption, this);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(appFont(13, QFont::DemiBold));
        captions->addWidget(label, 1);
    }
    layout->addLayout(captions);

    QStringList years;
    for (int year = kFirstYear; year <= kLastYear; ++year)
        years.append(QStringLiteral("%1년").arg(year));
    QStringList months;
    for (int month = 1; month <= 12; ++month)
        months.append(QStringLiteral("%1월").arg(month));
    auto* wheels = new QHBoxLayout;
    // Rows count from 0, so the first year is row 0 and March is row 2. The wheels are filled and
    // positioned before the signals are connected, so the initial selection does not run the
    // handlers.
    m_yearWheel = makeWheel(QStringLiteral("monthPickerYearWheel"), years, m_year - kFirstYear);
    m_monthWheel = makeWheel(QStringLiteral("monthPickerMonthWheel"), months, m_month - 1);
    connect(m_yearWheel, &QListWidget::currentRowChanged, this, [this](int row) {
        // Qt reports row -1 when a list has no current item. Ignoring it keeps the last valid
        // year; the month handler does the same.
        if (row >= 0) {
            m_year = kFirstYear + row;
            refreshWheel(m_yearWheel, row);
        }
    });
    connect(m_monthWheel, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) {
            m_month = row + 1;
            refreshWheel(m_monthWheel, row);
        }
    });
    wheels->addWidget(m_yearWheel, 1);
    wheels->addWidget(m_monthWheel, 1);
    layout->addLayout(wheels, 1);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setObjectName(QStringLiteral("cancelMonthSelection"));
    // An empty QVariant marks cancelling, which showMonthYearPicker() tells apart with isValid().
    connect(cancel, &QPushButton::clicked, this, [this] { OverlayHost::finish(this, QVariant()); });
    auto* apply = new QPushButton(QStringLiteral("이동"), this);
    apply->setObjectName(QStringLiteral("applyMonthSelection"));
    apply->setProperty("kind", QStringLiteral("filled"));
    // The month travels as a plain integer, so the reading side must use the same unit,
    // microseconds since the epoch.
    connect(apply, &QPushButton::clicked, this,
            [this] { OverlayHost::finish(this, QVariant::fromValue(chosenMonth().microsecondsSinceEpoch())); });
    buttons->addWidget(cancel, 1);
    buttons->addWidget(apply, 1);
    layout->addLayout(buttons);
}

QListWidget* MonthYearPickerSheet::makeWheel(const QString& key, const QStringList& entries, int current)
{
    const MonthCalendarStyle& style = kMonthCalendarStyle;
    auto* wheel = new QListWidget(this);
    wheel->setObjectName(key);
    wheel->addItems(entries);
    for (int row = 0; row < wheel->count(); ++row)
        wheel->item(row)->setSizeHint(QSize(0, style.wheelItemHeight));
    wheel->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    wheel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    wheel->setFrameShape(QFrame::NoFrame);
    wheel->setStyleSheet(QStringLiteral("QListWidget::item:selected { background: %1; color: %2; }")
                             .arg(cssColor(style.wheelBand))
                             .arg(cssColor(style.wheelSelected)));
    wheel->setCurrentRow(current);
    refreshWheel(wheel, current);
    // Centring depends on the list's height, which is not settled until the sheet has been laid
    // out, so the scroll waits. The selection itself is already set above.
    afterNextFrame(
        wheel, [wheel, current] { wheel->scrollToItem(wheel->item(current), QAbstractItemView::PositionAtCenter); });
    return wheel;
}

// Goes over every row, not just the current one, because the row selected before has to lose its
// bold font and colour. The given row decides the look, so callers must pass the wheel's current
// one.
void MonthYearPickerSheet::refreshWheel(QListWidget* wheel, int current)
{
    const MonthCalendarStyle& style = kMonthCalendarStyle;
    for (int row = 0; row < wheel->count(); ++row) {
        QListWidgetItem* item = wheel->item(row);
        item->setTextAlignment(Qt::AlignCenter);
        item->setFont(appFont(16, row == current ? QFont::Bold : QFont::Normal));
        item->setForeground(color(row == current ? style.wheelSelected : style.wheelOther));
    }
}

QCoro::Task<std::optional<DateTime>> showMonthYearPicker(QWidget* context, DateTime initialMonth)
{
    OverlayHost* host = OverlayHost::of(context);
    // Returns before the sheet is created, so no parentless widget is left behind when there is no
    // overlay to show it.
    if (!host)
        co_return std::nullopt;
    auto* sheet = new MonthYearPickerSheet(initialMonth);
    const OverlayHost::SheetHeight height{kMonthCalendarStyle.pickerHeight, 0};
    const std::optional<QVariant> result = co_await host->showBottomSheet(sheet, height);
    // Without the validity test a cancelled sheet would be read as 0 microseconds and answer with
    // the epoch instead of nothing.
    if (!result || !result->isValid())
        co_return std::nullopt;
    co_return DateTime::localFromMicroseconds(result->toLongLong());
}

}  // namespace orsel
