/*
 * Matches the widgets of a box layout to a list of keys in three passes: repeated keys are
 * dropped, children no longer wanted are removed, and the rest are created, refreshed or moved in
 * key order. Removal comes before placing, so that the layout indexes of the last pass no longer
 * count the children that go.
 */
#include "core/presentation/keyed_children.h"

#include "core/log/debug_log.h"

#include <QBoxLayout>
#include <QSet>

namespace orsel {

KeyedChildren::KeyedChildren(QBoxLayout* layout, int firstIndex) : m_layout(layout), m_firstIndex(firstIndex) {}

void KeyedChildren::update(const QStringList& keys, const Create& create, const Refresh& refresh)
{
    QSet<QString> wanted;
    QStringList order;
    for (const QString& key : keys) {
        if (wanted.contains(key)) {
            debugLine(QStringLiteral("Duplicate child key skipped: ") + key);
            continue;
        }
        wanted.insert(key);
        order.append(key);
    }

    for (auto it = m_children.begin(); it != m_children.end();) {
        // A widget deleted elsewhere leaves a null QPointer; its entry goes too, and the last pass
        // creates the child anew.
        if (!wanted.contains(it->first) || !it->second) {
            if (QWidget* child = it->second) {
                m_layout->removeWidget(child);
                child->hide();
                // Deferred, so a child whose own signal led to this update can finish its handler
                // first.
                child->deleteLater();
            }
            it = m_children.erase(it);
        } else {
            ++it;
        }
    }

    // When a, b, c becomes c, a, b, only c is moved: once it stands first, a and b are already at
    // their indexes.
    int index = m_firstIndex;
    for (const QString& key : order) {
        QWidget* child = find(key);
        if (!child) {
            child = create(key);
            child->setObjectName(key);
            m_children[key] = child;
            m_layout->insertWidget(index, child);
        } else {
            if (refresh)
                refresh(child, key);
            // Moving a widget inside its layout keeps the widget itself, and with it its focus.
            if (m_layout->indexOf(child) != index) {
                m_layout->removeWidget(child);
                m_layout->insertWidget(index, child);
            }
        }
        ++index;
    }
    m_order = order;
}

// Null for an unknown key and also for a known one whose widget has been deleted.
QWidget* KeyedChildren::find(const QString& key) const
{
    const auto it = m_children.find(key);
    return it == m_children.end() ? nullptr : it->second.data();
}

}  // namespace orsel
