/*
 * Times a left press on the target through an event filter and a single-shot timer. Moving too
 * far, releasing, leaving or hiding stops the timer; if it runs out first, longPressed is emitted
 * and the release that follows is swallowed.
 */
#include "core/presentation/long_press_detector.h"

#include <QMouseEvent>
#include <QWidget>

namespace orsel {

LongPressDetector::LongPressDetector(QWidget* target, int delayMs) : QObject(target), m_target(target)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_fired = true;
        Q_EMIT longPressed(m_pressPosition);
    });
    target->installEventFilter(this);
}

bool LongPressDetector::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_target)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Clears a mark left by a long press whose release did not arrive here.
            m_fired = false;
            m_pressPosition = mouse->position().toPoint();
            m_timer.start();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Both axes are added up: 5 across and 3 down make 8 and still count as still, 5 and 4
        // cancel.
        if (m_timer.isActive() && (mouse->position().toPoint() - m_pressPosition).manhattanLength() > kSlop)
            m_timer.stop();
        break;
    }
    case QEvent::MouseButtonRelease: {
        m_timer.stop();
        if (m_fired) {
            m_fired = false;
            // The target does not see this release, so a button does not also report a click.
            return true;
        }
        break;
    }
    case QEvent::Hide:
    case QEvent::Leave:
        m_timer.stop();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orsel
