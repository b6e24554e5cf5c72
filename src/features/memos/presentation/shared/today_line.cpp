/*
 * Lays out an icon and a date label in one row. The label is created once, and each later date
 * only replaces its text, which text() reads back from the label itself.
 */
#include "features/memos/presentation/shared/today_line.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "features/memos/presentation/shared/list_note_style.h"
#include "features/memos/presentation/shared/memo_display_labels.h"

#include <QHBoxLayout>
#include <QLabel>

namespace orsel {

TodayLine::TodayLine(const DateTime& date, QWidget* parent) : QWidget(parent)
{
    const ListNoteStyle& style = kListNoteStyle;
    setObjectName(QStringLiteral("todayLine"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(style.todayLineGap);

    auto* icon = new QLabel(this);
    // The style size is rounded to whole pixels once, so the icon and its pixmap agree.
    const int side = qRound(style.todayLineIconSize);
    icon->setPixmap(materialIcon(icons::kCalendarToday, color(style.mutedText), side).pixmap(side, side));
    layout->addWidget(icon);

    m_text = new QLabel(this);
    m_text->setFont(appFont(style.todayLineTextSize, QFont::Medium));
    setTextColor(m_text, style.mutedText);
    layout->addWidget(m_text);
    // The stretch takes the spare width and keeps icon and text together at the leading edge.
    layout->addStretch(1);
    setDate(date);
}

void TodayLine::setDate(const DateTime& date)
{
    m_text->setText(todayLineLabel(date));
}

QString TodayLine::text() const
{
    return m_text->text();
}

}  // namespace orsel
