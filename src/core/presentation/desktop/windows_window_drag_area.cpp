/*
 * Turns mouse input on a header region into native window moves and maximize toggles. A left press
 * is merely remembered in m_pressPosition; a move that goes far enough uses it up and calls
 * startDragging, while a release or a double click drops it.
 */
#include "core/presentation/desktop/windows_window_drag_area.h"

#include "core/async/start_without_waiting.h"
#include "core/platform/windows_shell.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace orsel {

WindowsWindowDragArea::WindowsWindowDragArea(WindowsShell* shell, QWidget* child, QWidget* parent)
    : QWidget(parent), m_shell(shell), m_child(child)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

void WindowsWindowDragArea::setChild(QWidget* child)
{
    m_child = child;
    layout()->addWidget(child);
}

void WindowsWindowDragArea::setActive(bool active)
{
    m_active = active;
    // Forgets a press under way, because mouseMoveEvent looks at the position and not at m_active
    // and could otherwise still start a move in an area just switched off.
    m_pressPosition.reset();
}

void WindowsWindowDragArea::mousePressEvent(QMouseEvent* event)
{
    if (m_active && event->button() == Qt::LeftButton) {
        m_pressPosition = event->globalPosition().toPoint();
        event->accept();
        return;
    }
    // QWidget's own handler ignores the event, which passes it on to the parent.
    QWidget::mousePressEvent(event);
}

// The distance is the sum of both axes: with a start distance of 10, a move of 6 across and 4 down
// is enough, 6 and 3 is not.
void WindowsWindowDragArea::mouseMoveEvent(QMouseEvent* event)
{
    // The native move starts only once the pointer really moves, so a double click stays one.
    if (m_pressPosition &&
        (event->globalPosition().toPoint() - *m_pressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        // Cleared before the call, so one press starts at most one native move.
        m_pressPosition.reset();
        if (m_shell)
            startWithoutWaiting(m_shell->startDragging(), QStringLiteral("Window drag failed: "));
    }
    event->accept();
}

void WindowsWindowDragArea::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressPosition.reset();
    QWidget::mouseReleaseEvent(event);
}

void WindowsWindowDragArea::mouseDoubleClickEvent(QMouseEvent* event)
{
    m_pressPosition.reset();
    if (m_active && event->button() == Qt::LeftButton && m_shell) {
        startWithoutWaiting(m_shell->toggleMaximizeWindow(), QStringLiteral("Window maximize failed: "));
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace orsel
