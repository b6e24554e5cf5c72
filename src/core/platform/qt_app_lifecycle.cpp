/*
 * Turns window events and application state changes into one lifecycle state. Both sources end in
 * recompute(), which reads the window afresh instead of relying on what the event said, and
 * signals only a state that differs from the last. The state stays empty until the window is first
 * found visible and not minimized.
 */
#include "core/platform/qt_app_lifecycle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

namespace orsel {

QtAppLifecycle::QtAppLifecycle(QWidget* window) : AppLifecycle(window), m_window(window)
{
    window->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &QtAppLifecycle::recompute);
}

bool QtAppLifecycle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            // The window's new state is settled only after the event.
            QTimer::singleShot(0, this, &QtAppLifecycle::recompute);
            break;
        default:
            break;
        }
    }
    return AppLifecycle::eventFilter(watched, event);
}

void QtAppLifecycle::recompute()
{
    if (!m_window)
        return;
    AppLifecycleState next = AppLifecycleState::inactive;
    // Tested before focus, so a minimized window counts as hidden even if it still reports being
    // active.
    if (!m_window->isVisible() || m_window->isMinimized())
        next = AppLifecycleState::hidden;
    else if (m_window->isActiveWindow())
        next = AppLifecycleState::resumed;
    // Before the window was first shown nothing is known yet.
    if (!m_state && next == AppLifecycleState::hidden)
        return;
    if (m_state == next)
        return;
    // Stored before the signal, so a slot that reads state() sees the new value.
    m_state = next;
    Q_EMIT stateChanged(next);
}

}  // namespace orsel
