/*
 * Lays out a date label and a count label in one row and fills both through setDate. The labels
 * start empty and are themselves the only store of the texts, which the getters read back.
 */
#include "features/memos/presentation/calendar/calendar_date_heading.h"

#include "core/presentation/app_theme.h"
#include "features/memos/presentation/calendar/calendar_tab_style.h"
#include "features/memos/presentation/shared/memo_display_labels.h"

#include <QHBoxLayout>
#include <QLabel>

namespace orsel {

CalendarDateHeading::CalendarDateHeading(QWidget* parent) : QWidget(parent)
{
    const CalendarTabStyle& style = kCalendarTabStyle;
    // Giving the layout this widget as parent installs it; the labels are children too, so Qt
    // deletes them with the heading.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(style.headingInset, 0, 0, 0);
    row->setSpacing(style.headingCountGap);
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("calendarDateHeadingDate"));
    // Plain text stops QLabel from detecting and rendering markup.
    m_date->setTextFormat(Qt::PlainText);
    m_date->setFont(appFont(style.headingSize, QFont::Bold));
    setTextColor(m_date, style.headingText);
    row->addWidget(m_date);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("calendarDateHeadingCount"));
    m_count->setTextFormat(Qt::PlainText);
    m_count->setFont(appFont(style.headingCountSize, QFont::Bold));
    setTextColor(m_count, style.accent);
    row->addWidget(m_count);
    // The stretch takes the spare width, keeping the count right beside the date.
    row->addStretch(1);
}

void CalendarDateHeading::setDate(const DateTime& date, int count)
{
    m_date->setText(calendarDateLabel(date));
    m_count->setText(QString::number(count));
}

QString CalendarDateHeading::dateText() const
{
    return m_date->text();
}

QString CalendarDateHeading::countText() const
{
    return m_count->text();
}

}  // namespace orsel
