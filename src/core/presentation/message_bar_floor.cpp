/*
 * Watches a marked widget and asks the RootStack around it to place the message bars anew when
 * that widget shows, hides, moves or resizes.
 */
#include "core/presentation/message_bar_floor.h"

#include "core/presentation/root_stack.h"

#include <QEvent>
#include <QWidget>

namespace orsel {

MessageBarFloor* MessageBarFloor::mark(QWidget* widget)
{
    return new MessageBarFloor(widget);
}

MessageBarFloor::MessageBarFloor(QWidget* widget) : QObject(widget)
{
    setObjectName(QStringLiteral("messageBarFloor"));
    widget->installEventFilter(this);
}

QWidget* MessageBarFloor::widget() const
{
    return qobject_cast<QWidget*>(parent());
}

bool MessageBarFloor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        // The stack is looked up at each such event, so a widget may be marked before it sits in
        // one.
        if (RootStack* stack = RootStack::of(widget()))
            stack->placeMessageBars();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orsel
