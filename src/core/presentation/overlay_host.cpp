/*
 * Stacks modal layers over its parent and hides itself while there are none, so the parent's
 * content stays reachable. The show methods build an OverlayLayer and hand it to push(), which
 * records it with a pending result, sizes it and gives its content the focus. finish(),
 * dismissTop() and the layers themselves end in closeLayer(), which completes that result.
 */
#include "core/presentation/overlay_host.h"

#include "core/presentation/overlay_layer.h"

#include <QEvent>

namespace orsel {

OverlayHost::OverlayHost(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("overlayHost"));
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    hide();
}

OverlayHost::~OverlayHost()
{
    // Whoever still waits learns that the layer went away without a result.
    for (auto& entry : std::exchange(m_layers, {}))
        entry.result.complete();
}

OverlayHost* OverlayHost::of(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    // Looked up by the object name set in the constructor, so the two strings must match.
    return widget->window()->findChild<OverlayHost*>(QStringLiteral("overlayHost"));
}

// Climbs from widget to the nearest layer, so content can close its layer without holding a
// pointer to it.
bool OverlayHost::finish(const QWidget* widget, QVariant result)
{
    for (const QWidget* current = widget; current; current = current->parentWidget()) {
        if (auto* layer = qobject_cast<OverlayLayer*>(const_cast<QWidget*>(current))) {
            if (auto* host = qobject_cast<OverlayHost*>(layer->parentWidget()))
                return host->closeLayer(layer, std::move(result));
        }
    }
    return false;
}

PendingResult<QVariant> OverlayHost::showDialog(QWidget* content, bool dismissible, qreal cornerRadius)
{
    return push(new OverlayLayer(this, content, Kind::dialog, dismissible, cornerRadius));
}

PendingResult<QVariant> OverlayHost::showBottomSheet(QWidget* content, SheetHeight height, bool dismissible)
{
    auto* layer = new OverlayLayer(this, content, Kind::bottomSheet, dismissible);
    // Set before push(), which already places the content by this height.
    layer->setSheetHeight(height);
    return push(layer);
}

PendingResult<QVariant> OverlayHost::showMenu(QWidget* content, const QRect& anchor)
{
    auto* layer = new OverlayLayer(this, content, Kind::menu, true);
    layer->setAnchor(anchor);
    return push(layer);
}

bool OverlayHost::dismissTop()
{
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        if (it->layer && it->layer->isDismissible()) {
            // closeLayer() erases from m_layers and invalidates the iterator, hence the return
            // right after. Layers that are not dismissible are skipped, so one below them may
            // close.
            closeLayer(it->layer, std::nullopt);
            return true;
        }
    }
    return false;
}

QWidget* OverlayHost::topContent() const
{
    if (m_layers.empty() || !m_layers.back().layer)
        return nullptr;
    return m_layers.back().layer->content();
}

bool OverlayHost::closeLayer(OverlayLayer* layer, std::optional<QVariant> result)
{
    const auto it =
        std::find_if(m_layers.begin(), m_layers.end(), [layer](const Entry& e) { return e.layer == layer; });
    if (it == m_layers.end())
        return false;
    // Taken out of the stack before anyone hears of it, so a re-entrant close is a no-op.
    Entry entry = std::move(*it);
    m_layers.erase(it);
    if (entry.layer) {
        entry.layer->hide();
        // Deferred, as a layer calls this from its own mouse handlers and must outlive them.
        entry.layer->deleteLater();
    }
    // Hidden before the result completes, so a layer opened in response shows the host again and
    // stays visible.
    if (m_layers.empty())
        hide();
    entry.result.complete(std::move(result));
    Q_EMIT layersChanged();
    return true;
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // The host takes its new size first, then each layer, then its content, as every step
        // measures the one before.
        setGeometry(parentWidget()->rect());
        for (auto& entry : m_layers) {
            if (entry.layer) {
                entry.layer->setGeometry(rect());
                entry.layer->placeContent();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

PendingResult<QVariant> OverlayHost::push(OverlayLayer* layer)
{
    PendingResult<QVariant> result;
    m_layers.push_back(Entry{layer, result});
    setGeometry(parentWidget()->rect());
    show();
    raise();
    layer->setGeometry(rect());
    layer->placeContent();
    layer->show();
    layer->raise();
    layer->content()->setFocus(Qt::PopupFocusReason);
    Q_EMIT layersChanged();
    return result;
}

}  // namespace orsel
