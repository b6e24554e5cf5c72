/*
 * Keeps one widget in the host's layout and replaces it when show gets another key. Cleared
 * children stay noted in m_cleared while their deletion is queued, so that destroyNow can still
 * reach them.
 */
#include "core/presentation/keyed_slot.h"

#include <QVBoxLayout>

namespace orsel {

KeyedSlot::KeyedSlot(QWidget* host) : m_host(host)
{
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

QWidget* KeyedSlot::show(const QString& key, const Create& create)
{
    // A child deleted elsewhere reads as null here, so even the same key then creates a new one.
    if (m_child && m_key == key)
        return m_child;
    clear();
    m_key = key;
    m_child = create(m_host);
    m_host->layout()->addWidget(m_child);
    m_child->show();
    return m_child;
}

void KeyedSlot::clear()
{
    m_key.reset();
    QWidget* child = m_child.data();
    m_child = nullptr;
    if (!child)
        return;
    m_host->layout()->removeWidget(child);
    child->hide();
    child->deleteLater();
    std::erase_if(m_cleared, [](const QPointer<QWidget>& each) { return each.isNull(); });
    m_cleared.emplace_back(child);
}

void KeyedSlot::destroyNow()
{
    m_key.reset();
    delete m_child.data();
    m_child = nullptr;
    // The list is emptied before the deletions begin, so a destructor that calls back into the
    // slot cannot alter the vector being walked.
    for (const QPointer<QWidget>& cleared : std::exchange(m_cleared, {}))
        delete cleared.data();
}

}  // namespace orsel
