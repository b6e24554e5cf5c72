/*
 * Watches the events of the whole application and turns a back key or the mouse back button,
 * pressed inside one scope widget, into a single back request. The event is swallowed just when
 * the overlay or the navigator answers that request with true; otherwise it goes on to its
 * receiver. The filter is a child of the scope widget and goes away with it.
 */
#include "core/presentation/back_request_filter.h"

#include "core/presentation/navigator.h"
#include "core/presentation/overlay_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace orsel {

BackRequestFilter::BackRequestFilter(QWidget* scope, Navigator* navigator, OverlayHost* overlay)
    : QObject(scope), m_scope(scope), m_navigator(navigator), m_overlay(overlay)
{
    qApp->installEventFilter(this);
}

bool BackRequestFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        const bool altLeft = key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier;
        // Key repeats are dropped, or holding Esc would close one layer after another.
        if ((escape || altLeft) && belongsToScope(watched) && !key->isAutoRepeat())
            return requestBack();
    } else if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::BackButton && belongsToScope(watched))
            return requestBack();
    }
    return QObject::eventFilter(watched, event);
}

bool BackRequestFilter::belongsToScope(QObject* watched) const
{
    // A filter on the application also sees receivers that are no widgets, such as windows; the
    // cast gives null for them and they count as outside.
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && m_scope && (widget == m_scope || m_scope->isAncestorOf(widget));
}

bool BackRequestFilter::requestBack()
{
    if (m_overlay && m_overlay->dismissTop())
        return true;
    return m_navigator && m_navigator->requestBack();
}

}  // namespace orsel
