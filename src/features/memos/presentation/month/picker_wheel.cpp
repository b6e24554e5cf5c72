/*
 * Keeps the scroll position as a pixel offset and works out from it both what is painted and which
 * entry lies at the band. Mouse wheel and arrow keys go straight to setCurrentIndex, while a drag
 * moves only the offset and leaves the chosen index alone until the release rounds it to an entry.
 * After construction setCurrentIndex alone changes the index, so the accessible description and
 * the signal stay in step with it.
 */
#include "features/memos/presentation/month/picker_wheel.h"

#include "core/presentation/app_colors.h"
#include "core/presentation/app_theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace orsel {

namespace {

// One notch of a common mouse wheel, in eighths of a degree.
constexpr int kNotchAngle = 120;
// Entries shown above and below the band when the wheel has its preferred height.
constexpr int kEntriesAround = 2;

}  // namespace

PickerWheel::PickerWheel(QStringList entries, int current, const Look& look, QWidget* parent)
    : QWidget(parent), m_entries(std::move(entries)), m_look(look)
{
    setFocusPolicy(Qt::StrongFocus);
    // For an empty list count() - 1 is -1; the inner max keeps the upper bound at 0, because
    // std::clamp needs ordered bounds.
    m_current = std::clamp(current, 0, std::max(0, count() - 1));
    m_offset = m_current * m_look.itemHeight;
    if (!m_entries.isEmpty())
        setAccessibleDescription(m_entries.at(m_current));
}

QRect PickerWheel::bandRect() const
{
    return QRect(0, (height() - m_look.itemHeight) / 2, width(), m_look.itemHeight);
}

int PickerWheel::entryAtBand() const
{
    if (m_entries.isEmpty())
        return 0;
    // With itemHeight 44 an offset of 70 gives 1.59, which rounds to entry 2.
    return std::clamp(static_cast<int>(std::lround(m_offset / m_look.itemHeight)), 0, count() - 1);
}

void PickerWheel::setCurrentIndex(int index)
{
    if (m_entries.isEmpty())
        return;
    index = std::clamp(index, 0, count() - 1);
    // The offset is set even when the index stays the same, so a short drag that ends on the old
    // entry still snaps back into the band.
    m_offset = index * m_look.itemHeight;
    update();
    if (index == m_current)
        return;
    // Stored before the signal, so a listener that asks currentIndex() gets the new entry.
    m_current = index;
    setAccessibleDescription(m_entries.at(index));
    Q_EMIT currentIndexChanged(index);
}

QSize PickerWheel::sizeHint() const
{
    return QSize(m_look.hintWidth, (2 * kEntriesAround + 1) * m_look.itemHeight);
}

QSize PickerWheel::minimumSizeHint() const
{
    return QSize(m_look.minimumWidth, m_look.itemHeight);
}

qreal PickerWheel::maxOffset() const
{
    return std::max(0, count() - 1) * m_look.itemHeight;
}

void PickerWheel::settleNearest()
{
    setCurrentIndex(entryAtBand());
}

void PickerWheel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(bandRect(), color(m_look.band));
    const qreal middle = height() / 2.0;
    const int item = m_look.itemHeight;
    // Only entries that can touch the widget are drawn. With height 220, itemHeight 44 and offset
    // 88 the range is -1 to 5 before it is cut to the list.
    const int first = std::max(0, static_cast<int>(std::floor((m_offset - middle) / item)));
    const int last = std::min(count() - 1, static_cast<int>(std::ceil((m_offset + middle) / item)));
    const QFont regular = appFont(m_look.textSize);
    const QFont bold = appFont(m_look.textSize, QFont::Bold);
    for (int index = first; index <= last; ++index) {
        const bool chosen = index == m_current;
        painter.setFont(chosen ? bold : regular);
        painter.setPen(color(chosen ? m_look.chosenText : m_look.otherText));
        const QRectF box(0, middle + index * item - m_offset - item / 2.0, width(), item);
        painter.drawText(box, Qt::AlignCenter, m_entries.at(index));
    }
}

void PickerWheel::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (m_drag)
        return;
    m_pendingAngle += event->angleDelta().y();
    // Division truncates towards zero, so both directions behave alike: two turns of 80 make 160,
    // which moves one entry and leaves 40 pending.
    const int notches = m_pendingAngle / kNotchAngle;
    if (notches == 0)
        return;
    m_pendingAngle -= notches * kNotchAngle;
    // Turning the wheel away from the user (a positive angle) brings the earlier entries down.
    setCurrentIndex(m_current - notches);
}

void PickerWheel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_drag = Drag{event->position().toPoint().y(), m_offset};
    event->accept();
}

void PickerWheel::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_drag) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The entries follow the pointer: dragging upwards brings the later entries into the band.
    const int moved = event->position().toPoint().y() - m_drag->startY;
    // From offset 88, dragging 30 pixels up gives 118, and a release there settles on entry 3 at
    // itemHeight 44.
    m_offset = std::clamp(m_drag->startOffset - moved, 0.0, maxOffset());
    update();
    event->accept();
}

void PickerWheel::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_drag || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_drag.reset();
    settleNearest();
    event->accept();
}

void PickerWheel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrentIndex(m_current - 1);
        break;
    case Qt::Key_Down:
        setCurrentIndex(m_current + 1);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

}  // namespace orsel
