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
    m_messageBarHost = new MessageBarHost(m_messageBars, this);
    m_overlay = new OverlayHost(this);
    // Message bars stay readable above an open sheet or dialog.
    m_messageBarHost->raise();
    connect(m_overlay, &OverlayHost::layersChanged, m_messageBarHost, [this] {
        if (m_messageBarHost->isVisible())
            m_messageBarHost->raise();
    });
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

void RootStack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_navigator->setGeometry(rect());
}

}  // namespace orsel
