/*
 * Keeps an in-memory picture of the unfinished commands, grouped by memo: reads are merged in,
 * finished commands are dropped, and a lookup answers which others of a memo remain. The boundary
 * of the last read decides what counts as new.
 */
#include "core/database/outbox_queue_reading.h"

#include <algorithm>

namespace orsel {

void OutboxQueueReading::take(const QueuedCommands& read)
{
    for (const QueuedCommandKey& command : read.commands) {
        // A command read twice is kept once.
        if (command.sequence > m_readUpTo)
            m_sequencesByMemo[command.memoId].push_back(command.sequence);
    }
    // Moved after the loop, because the loop compares with the old boundary; moved first, it would
    // skip every new command. The maximum keeps an older read from pulling it back.
    m_readUpTo = std::max(m_readUpTo, read.readUpTo);
}

void OutboxQueueReading::forget(std::int64_t sequence, const QString& memoId)
{
    const auto memo = m_sequencesByMemo.find(memoId);
    if (memo == m_sequencesByMemo.end())
        return;
    std::erase(*memo, sequence);
    if (memo->empty())
        m_sequencesByMemo.erase(memo);
}

void OutboxQueueReading::forgetFrom(std::int64_t sequence, const QString& memoId)
{
    const auto memo = m_sequencesByMemo.find(memoId);
    if (memo == m_sequencesByMemo.end())
        return;
    // With 4, 7 and 9 queued, forgetting from 7 leaves 4.
    std::erase_if(*memo, [sequence](std::int64_t read) { return read >= sequence; });
    if (memo->empty())
        m_sequencesByMemo.erase(memo);
}

OutboxSuccessLookup OutboxQueueReading::lookupFor(std::int64_t sequence, const QString& memoId) const
{
    // A memo without entries still gets the boundary, with an empty list.
    OutboxSuccessLookup lookup;
    lookup.readUpTo = m_readUpTo;
    const auto memo = m_sequencesByMemo.constFind(memoId);
    if (memo != m_sequencesByMemo.cend())
        std::copy_if(memo->begin(), memo->end(), std::back_inserter(lookup.otherSequences),
                     [sequence](std::int64_t read) { return read != sequence; });
    return lookup;
}

}  // namespace orsel
