/*
 * Shows a date and an optional reminder as a button that sizes itself to its text. setSchedule
 * stores the values, fixes the size from sizeHint and asks for a repaint; paintEvent then draws
 * from the same fields. Measuring and drawing repeat the same font, icon size and gaps, so a
 * change to one must be made in the other or the text no longer fits. Two invisible child widgets
 * are laid over the bell and the time as they are painted.
 */
#include "features/memos/presentation/composer/schedule_chip.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/material_icons.h"
#include "features/memos/presentation/composer/composer_style.h"

#include <QPainter>

namespace orsel {

namespace {

// No padding and no conversion to local time, unlike reminderTime: March 5 gives "3/5" in whatever
// zone the value carries.
QString monthDay(const DateTime& date)
{
    return QStringLiteral("%1/%2").arg(date.month()).arg(date.day());
}

// "07:05" from the hour and minute in local time: reminders may arrive in UTC from the store, the
// user reads them in local time.
QString reminderTime(const DateTime& time)
{
    const DateTime local = time.toLocal();
    return QStringLiteral("%1:%2")
        .arg(local.hour(), 2, 10, QLatin1Char('0'))
        .arg(local.minute(), 2, 10, QLatin1Char('0'));
}

}  // namespace

ScheduleChip::ScheduleChip(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("chooseDateButton"));
    setCursor(Qt::PointingHandCursor);
    // Transparent markers carry the keys of the bell and the time text.
    m_reminderIndicator = new QWidget(this);
    m_reminderIndicator->setObjectName(QStringLiteral("memoReminderIndicator"));
    // Without this the child would take clicks on the bell, and the button beneath would not get
    // them.
    m_reminderIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_reminderTime = new QWidget(this);
    m_reminderTime->setObjectName(QStringLiteral("memoReminderTime"));
    m_reminderTime->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Gives the new chip its empty look: a fixed size, a tooltip and hidden markers.
    setSchedule(std::nullopt, std::nullopt, false);
}

void ScheduleChip::setSchedule(OptionalDateTime dueOn, OptionalDateTime remindAt, bool stacked)
{
    m_dueOn = dueOn;
    m_remindAt = remindAt;
    m_stacked = stacked;
    setToolTip(dueOn ? QStringLiteral("날짜와 알림 변경") : QStringLiteral("날짜와 알림 설정"));
    setAccessibleName(toolTip());
    const QString time = remindAt ? reminderTime(*remindAt) : QString();
    m_reminderTime->setAccessibleName(time);
    // A plain QWidget has no text, so the time is stored as a dynamic property that can be read by
    // name.
    m_reminderTime->setProperty("text", time);
    m_reminderIndicator->setVisible(remindAt.has_value());
    m_reminderTime->setVisible(remindAt.has_value());
    // Comes after the fields are stored, because sizeHint reads them. The explicit update() is
    // needed since a new date can have the same width, and then no resize triggers a repaint.
    setFixedSize(sizeHint());
    update();
}

QSize ScheduleChip::sizeHint() const
{
    const ComposerStyle& style = kComposerStyle;
    const QFontMetrics metrics(appFont(style.chipTextSize, QFont::DemiBold));
    const int height = m_stacked ? style.stackedChipHeight : style.chipHeight;
    // Without a date only the calendar icon is drawn, so a reminder is not measured; the width
    // stays chipHeight even when the stacked height applies.
    if (!m_dueOn)
        return QSize(style.chipHeight, height);
    const int icon = style.chipIconSize;
    const int dateWidth = icon + 4 + metrics.horizontalAdvance(monthDay(*m_dueOn));
    const int reminderWidth = m_remindAt ? icon + 2 + metrics.horizontalAdvance(reminderTime(*m_remindAt)) : 0;
    // Stacked lines share the width, lines side by side add up. With a date of 50, a reminder of
    // 60 and a gap of 8, the content is 60 wide when stacked and 118 otherwise.
    const int content =
        m_stacked ? qMax(dateWidth, reminderWidth) : dateWidth + (m_remindAt ? style.chipLineGap + reminderWidth : 0);
    return QSize(content + 2 * style.chipPadding, height);
}

void ScheduleChip::paintEvent(QPaintEvent*)
{
    const ComposerStyle& style = kComposerStyle;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_dueOn) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(style.chipGround));
        painter.drawRoundedRect(rect(), style.chipRadius, style.chipRadius);
    }
    const QFont font = appFont(style.chipTextSize, QFont::DemiBold);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    if (!m_dueOn) {
        paintMaterialIcon(painter, rect(), icons::kCalendarToday, color(style.muted), style.chipEmptyIconSize,
                          IconStyle::outlined);
        return;
    }
    const QColor accent = color(style.accent);
    // Draws an icon and its text centred on centerY, moves the given markers onto them and returns
    // the text's right edge, where a second part can follow.
    auto drawLine = [&](int x, int centerY, char32_t icon, const QString& text, QWidget* iconMarker,
                        QWidget* textMarker) {
        const int side = style.chipIconSize;
        const QRect iconRect(x, centerY - side / 2, side, side);
        paintMaterialIcon(painter, iconRect, icon, accent, side);
        // QRect::right() is the last pixel inside the rectangle. A 14-pixel icon at x 10 ends at
        // 23 and the text starts at 26, which leaves the 2 pixels that sizeHint counts for the
        // reminder; the date is measured with 4 and so has 2 to spare.
        const int textX = iconRect.right() + 3;
        const QRect textRect(textX, centerY - metrics.height() / 2, metrics.horizontalAdvance(text), metrics.height());
        painter.setPen(accent);
        painter.drawText(textRect, Qt::AlignVCenter, text);
        // The markers get their place only here, so before the first paint their geometry says
        // nothing about the bell or the time.
        if (iconMarker)
            iconMarker->setGeometry(iconRect);
        if (textMarker)
            textMarker->setGeometry(textRect);
        return textRect.right();
    };
    const QString date = monthDay(*m_dueOn);
    if (m_stacked) {
        // The two lines sit at a quarter and three quarters of the height, each moved 2 pixels
        // towards the middle: a height of 40 puts them at 12 and 28.
        drawLine(style.chipPadding, height() / 4 + 2, icons::kEventAvailable, date, nullptr, nullptr);
        if (m_remindAt)
            drawLine(style.chipPadding, height() * 3 / 4 - 2, icons::kNotifications, reminderTime(*m_remindAt),
                     m_reminderIndicator, m_reminderTime);
        return;
    }
    const int end = drawLine(style.chipPadding, height() / 2, icons::kEventAvailable, date, nullptr, nullptr);
    if (m_remindAt)
        drawLine(end + style.chipLineGap, height() / 2, icons::kNotifications, reminderTime(*m_remindAt),
                 m_reminderIndicator, m_reminderTime);
}

}  // namespace orsel
