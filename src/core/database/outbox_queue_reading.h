#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

namespace orsel {

// One unfinished command as a reading of the queue keeps it.
struct QueuedCommandKey {
    std::int64_t sequence = 0;
    QString memoId;
};

// What one read of the queue answers: the space's unfinished commands after some sequence, and
// how far the read went.
struct QueuedCommands {
    // In ascending sequence.
    std::vector<QueuedCommandKey> commands;
    // The highest sequence of any command at the time of the read, whatever its space or status.
    std::int64_t readUpTo = 0;
};

// What recording one success needs of a reading: the memo's other unfinished commands as read,
// and how far the reading goes.
struct OutboxSuccessLookup {
    std::vector<std::int64_t> otherSequences;
    std::int64_t readUpTo = 0;
};

// A sender's reading of its space's unfinished commands, kept up to date while it records
// outcomes, so that a success finds the memo's other commands by their keys instead of reading
// the whole queue once per command. A sequence is never reused and a command queued later gets a
// higher one, so the commands read plus those after readUpTo() are every unfinished command of
// the space.
class OutboxQueueReading {
public:
    // Takes in a read of the commands after readUpTo().
    void take(const QueuedCommands& read);
    // The command left the queue.
    void forget(std::int64_t sequence, const QString& memoId);
    // The command and every later one of its memo left the queue (a dead letter and its tail).
    void forgetFrom(std::int64_t sequence, const QString& memoId);

    [[nodiscard]] OutboxSuccessLookup lookupFor(std::int64_t sequence, const QString& memoId) const;
    [[nodiscard]] std::int64_t readUpTo() const { return m_readUpTo; }

private:
    // Per memo, oldest first.
    QHash<QString, std::vector<std::int64_t>> m_sequencesByMemo;
    std::int64_t m_readUpTo = 0;
};

}  // namespace orsel
