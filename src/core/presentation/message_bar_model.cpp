/*
 * Keeps transient messages in a vector whose front is the current one, with a single-shot timer
 * that runs for that front alone. Removing the front starts the timer for its successor, if there
 * is one, and then emits currentChanged, so listeners see the new state.
 */
#include "core/presentation/message_bar_model.h"

namespace orsel {

MessageBarModel::MessageBarModel(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MessageBarModel::dismissCurrent);
}

int MessageBarModel::show(MessageBarEntry entry, Placement placement)
{
    const bool hadCurrent = !m_entries.empty();
    if (placement == Placement::replaceCurrent && hadCurrent) {
        m_timer.stop();
        // Entries already waiting keep their place: with A shown and B queued, replacing with C
        // leaves B, C, and B becomes current.
        m_entries.erase(m_entries.begin());
    }
    const int id = m_nextId++;
    m_entries.push_back(Item{id, std::move(entry)});
    if (!hadCurrent || placement == Placement::replaceCurrent) {
        startCurrent();
        Q_EMIT currentChanged();
    }
    return id;
}

// Points into the vector, so the result must not be kept across a change of the queue.
const MessageBarEntry* MessageBarModel::current() const
{
    return m_entries.empty() ? nullptr : &m_entries.front().entry;
}

void MessageBarModel::dismissCurrent()
{
    if (m_entries.empty())
        return;
    removeFirst();
}

void MessageBarModel::triggerAction()
{
    if (m_entries.empty())
        return;
    // Taken out of the entry first: the action may show a new message re-entrantly.
    auto action = std::exchange(m_entries.front().entry.action, nullptr);
    removeFirst();
    if (action)
        action();
}

void MessageBarModel::clear()
{
    if (m_entries.empty())
        return;
    m_timer.stop();
    m_entries.clear();
    Q_EMIT currentChanged();
}

void MessageBarModel::removeFirst()
{
    m_timer.stop();
    m_entries.erase(m_entries.begin());
    startCurrent();
    Q_EMIT currentChanged();
}

void MessageBarModel::startCurrent()
{
    if (m_entries.empty())
        return;
    // A negative duration counts as 0, which ends the entry once control returns to the event
    // loop.
    m_timer.start(qMax(0, m_entries.front().entry.durationMs));
}

}  // namespace orsel
