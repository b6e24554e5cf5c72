/*
 * Draws one day of the month grid and reports taps and long presses on it. A new look arrives
 * through setLook, which stores it and asks for a repaint; painting then goes in layers: circle
 * and outlines first, the day number next, the memo dot and holiday label last. Both signals carry
 * the day held at that moment, so a cell can be given another date without new connections.
 */
#include "features/memos/presentation/month/calendar_day_cell.h"

#include "core/presentation/app_theme.h"
#include "core/presentation/long_press_detector.h"
#include "features/memos/presentation/month/month_calendar_style.h"
#include "features/memos/presentation/month/month_grid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace orsel {

namespace {

QString dayKey(const QString& prefix, const DateTime& day)
{
    return QStringLiteral("%1-%2-%3-%4").arg(prefix).arg(day.year()).arg(day.month()).arg(day.day());
}

}  // namespace

CalendarDayCell::CalendarDayCell(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    // This child draws no outline; paintGround does that. It lets the mouse through, or a press on
    // an input date would be delivered to the child before the cell.
    m_inputBox = new QWidget(this);
    m_inputBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_inputBox->hide();
    m_longPress = new LongPressDetector(this);
    connect(m_longPress, &LongPressDetector::longPressed, this, [this] {
        // The flag is read when the press fires, so setLongPressEnabled works at any time without
        // touching the connection.
        if (m_longPressEnabled)
            Q_EMIT longPressed(m_look.day);
    });
}

void CalendarDayCell::setLook(CalendarDayLook look)
{
    m_look = std::move(look);
    setObjectName(dayKey(QStringLiteral("calendarDay"), m_look.day));
    m_inputBox->setObjectName(dayKey(QStringLiteral("calendarInputDate"), m_look.day));
    m_inputBox->setVisible(m_look.input);
    m_inputBox->setGeometry(rect());
    update();
}

void CalendarDayCell::mousePressEvent(QMouseEvent* event)
{
    // Taken, so that the release comes back to this cell even inside a sheet.
    event->accept();
}

void CalendarDayCell::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped(m_look.day);
}

void CalendarDayCell::paintEvent(QPaintEvent*)
{
    const MonthCalendarStyle& style = kMonthCalendarStyle;
    m_inputBox->setGeometry(rect());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The largest centred square that leaves at least 2 pixels on each side: a cell 50 wide and 43
    // high gets side 39, starting at x 5.5 and y 2.
    const qreal side = qMin<qreal>(width() - 4, height() - 4);
    const QRectF box(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    paintGround(painter, box);

    // The first match decides: focus beats the holiday colour, and that beats the outside-month
    // tone, so a Sunday of the next month keeps the holiday colour.
    QColor number = color(style.dayText);
    if (m_look.focused)
        number = color(style.onAccent);
    else if (m_look.holiday || m_look.sunday)
        number = color(style.holiday);
    else if (!m_look.inMonth)
        number = color(style.outsideText);
    painter.setPen(number);
    painter.setFont(appFont(style.dayNumberSize, m_look.focused || m_look.today ? QFont::Bold : QFont::Normal));
    // The marker line sits high enough that the filled circle of a focused day is still wide
    // there: the label and the dot must stay on the circle, not on the white card beside it.
    const qreal markerTop = box.top() + side * style.markerTopFraction;
    const QRectF numberRect(box.left(), box.top() + 2, box.width(), markerTop - box.top() - 2);
    painter.drawText(numberRect, Qt::AlignCenter, QString::number(m_look.day.day()));
    paintMarker(painter, box, QRectF(box.left() + 2, markerTop, box.width() - 4, style.markerHeight));
}

void CalendarDayCell::paintGround(QPainter& painter, const QRectF& box) const
{
    const MonthCalendarStyle& style = kMonthCalendarStyle;
    const qreal radius = box.width() / 2;
    if (m_look.focused) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color(style.accent));
        painter.drawRoundedRect(box, radius, radius);
    }
    // The input outline takes the place of the today outline. On a focused day it uses onAccent,
    // since accent would vanish on the accent fill.
    if (m_look.input) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color(m_look.focused ? style.onAccent : style.accent), style.inputOutlineWidth));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    } else if (m_look.today && !m_look.focused) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color(style.todayOutline), style.todayOutlineWidth));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    }
}

void CalendarDayCell::paintMarker(QPainter& painter, const QRectF& box, QRectF line) const
{
    const MonthCalendarStyle& style = kMonthCalendarStyle;
    if (m_look.focused) {
        // On the filled circle the line is as wide as the circle is where the marker's ink ends.
        const qreal radius = box.width() / 2;
        // With side 39 and the box at y 2, the radius is 19.5, the ink ends 12.12 below the centre
        // and half comes to about 14.28, so the line shrinks from 35 to about 28.6 wide. Ink that
        // ends at or below the circle's edge gives half 0, which keeps a negative number out of
        // the root.
        const qreal below = qMax<qreal>(0, line.bottom() - style.markerInkInset - box.center().y());
        const qreal half = below < radius ? std::sqrt(radius * radius - below * below) - style.markerInkInset : 0;
        line.setLeft(qMax(line.left(), box.center().x() - half));
        line.setRight(qMin(line.right(), box.center().x() + half));
    }
    const QColor dot = color(m_look.focused ? style.onAccent : style.accent);
    const bool hasDot = m_look.memoCount > 0;
    QRectF textArea = line;
    if (hasDot) {
        const qreal d = style.dotDiameter;
        // Beside a holiday label the dot moves to the right end and the text stops 1 pixel before
        // it; alone it sits in the middle.
        const QRectF dotRect = m_look.holiday ? QRectF(line.right() - d, line.center().y() - d / 2, d, d)
                                              : QRectF(line.center().x() - d / 2, line.center().y() - d / 2, d, d);
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot);
        painter.drawEllipse(dotRect);
        textArea.setRight(dotRect.left() - 1);
    }
    if (m_look.holiday) {
        painter.save();
        // A label wider than its area is cut off instead of running over the dot; restore drops
        // the clip again.
        QPainterPath clip;
        clip.addRect(textArea);
        if (m_look.focused) {
            QPainterPath circle;
            circle.addEllipse(box);
            clip = clip.intersected(circle);
        }
        painter.setClipPath(clip);
        painter.setPen(color(m_look.focused ? style.onAccent : style.holiday));
        painter.setFont(appFont(style.markerSize));
        painter.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, shortHolidayLabel(*m_look.holiday));
        painter.restore();
    }
}

}  // namespace orsel
