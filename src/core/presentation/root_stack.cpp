#include "core/presentation/root_stack.h"

#include "core/presentation/back_request_filter.h"
#include "core/presentation/message_bar_host.h"
#include "core/presentation/message_bar_model.h"
#include "core/presentation/navigator.h"
#include "core/presentation/overlay_host.h"

#include <QResizeEvent>

namespace orsel {

RootStack::RootStack(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rootStack"));
    m_navigator = new Navigator(this);
    m_messageBars = new MessageBarModel(this);
    m_overlay = new OverlayHost(this);
    // The display is made when the first message arrives, which keeps it off the start-up path.
    connect(m_messageBars, &MessageBarModel::currentChanged, this, [this] {
        if (!m_messageBarHost && m_messageBars->current())
            m_messageBarHost = new MessageBarHost(m_messageBars, this);
        restack();
    });
    connect(m_overlay, &OverlayHost::layersChanged, this, &RootStack::restack);
    new BackRequestFilter(this, m_navigator, m_overlay);
}

RootStack* RootStack::of(const QWidget* widget)
{
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        if (auto* stack = qobject_cast<RootStack*>(const_cast<QWidget*>(current)))
            return stack;
    }
    return nullptr;
}

void RootStack::placeMessageBars()
{
    if (m_messageBarHost)
        m_messageBarHost->place();
}

void RootStack::restack()
{
    // A bar belongs to the page: a sheet or dialog opened over the page covers it too, and its
    // buttons stay within reach.
    if (m_messageBarHost)
        m_messageBarHost->stackUnder(m_overlay);
}

void RootStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_navigator->setGeometry(rect());
}

}  // namespace orsel
