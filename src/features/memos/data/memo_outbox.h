#pragma once

#include "core/database/outbox_queue_reading.h"
#include "core/platform/timer_factory.h"
#include "core/time/clock.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orsel {

class AppDatabase;
class MemoCommandTransport;
struct OutboxCommand;

struct MemoOutboxOptions {
    // Required: the next-attempt timer runs on these.
    TimerFactory* timers = nullptr;
    // Required: the current time; taken in UTC.
    Clock clock;
    // Uniform in [0, 1), for the jitter of retry delays. An unseeded generator when empty.
    std::function<double()> random;
    // The wait after the given failed attempt, at most the longest retry delay. Jittered table
    // delays when empty; tests shorten it.
    std::function<std::chrono::milliseconds(int attempt)> retryDelay;
    // The wait after a pause before the paused commands are tried again on their own. The
    // longest retry delay, jittered, when empty.
    std::function<std::chrono::milliseconds()> pausedRetryDelay;
};

// Delivers the queued commands of one space to the backend, one at a time: always the oldest
// unfinished command of some memo, the due ones in queue order. The queue lives in the database,
// so nothing is lost across restarts; this object only decides what to send next and records the
// outcome (success, retry later, pause after the eighth failure, dead letter). A pause lasts until
// the next resume: the app's, the backend answering again, or the longest retry delay passing,
// whichever comes first, so a paused command never waits for the user.
class MemoOutbox final : public QObject {
    Q_OBJECT

public:
    static constexpr int kPauseAfterAttempts = 8;
    // 300 s with the largest jitter. A stored next attempt further ahead is due: the wall clock
    // went back since it was chosen.
    static constexpr std::chrono::milliseconds kLongestRetryDelay{360'000};

    MemoOutbox(AppDatabase& database, std::function<void()> onDeadLetter, QString spaceId,
               std::shared_ptr<MemoCommandTransport> transport, MemoOutboxOptions options = {},
               QObject* parent = nullptr);
    ~MemoOutbox() override;

    QCoro::Task<> start() { return resume(); }
    // Paused commands of the space get a fresh start, then a flush runs in the background.
    QCoro::Task<> resume();
    // Runs the flush loop; returns at once when one is already running (which then reads the
    // queue again before it stops) or after dispose. Errors of the queue reach the caller.
    QCoro::Task<> flush();
    // No loop starts afterwards; a running one stops after the command in hand.
    void dispose();
    // The backend answered again (a request succeeded, a realtime stream opened again). Commands
    // that paused since the last resume most likely waited out an outage that is now over: they
    // get a fresh start at once, as on resume(). Without such a pause this does nothing, so the
    // pause and the delays of a backend that keeps failing stay as they are.
    void backendAnswered();

    [[nodiscard]] bool isFlushing() const { return m_flushing; }
    [[nodiscard]] bool isDisposed() const { return m_disposed; }
    // The wait of the next-attempt timer when it runs.
    [[nodiscard]] std::optional<std::chrono::milliseconds> scheduledDelay() const;
    // The wait of the timer that resumes paused commands when it runs.
    [[nodiscard]] std::optional<std::chrono::milliseconds> scheduledResumeDelay() const;

    // The jittered wait after a failed attempt (1-based) for a draw r in [0, 1).
    [[nodiscard]] static std::chrono::milliseconds retryDelayFor(int attempt, double r);

private:
    struct Outcome {
        QString code;
        QString message;
        bool permanent = false;
    };

    QCoro::Task<> runLoop();
    QCoro::Task<> sendAndRecord(OutboxCommand command, DateTime now);
    QCoro::Task<> recordSuccess(OutboxCommand command);
    QCoro::Task<> retry(OutboxCommand command, Outcome outcome, DateTime failedAt);
    [[nodiscard]] static Outcome classify(std::exception_ptr failure);
    void schedule(std::chrono::milliseconds delay);
    void scheduleResumeAfterPause();

    AppDatabase& m_database;
    std::function<void()> m_onDeadLetter;
    QString m_spaceId;
    std::shared_ptr<MemoCommandTransport> m_transport;
    Clock m_clock;
    std::function<double()> m_random;
    std::function<std::chrono::milliseconds(int)> m_retryDelay;
    std::function<std::chrono::milliseconds()> m_pausedRetryDelay;
    TimerFactory& m_timers;
    std::unique_ptr<OneShotTimer> m_timer;
    std::unique_ptr<OneShotTimer> m_resumeTimer;
    // The queue as the running loop last read it; none until its first success.
    std::optional<OutboxQueueReading> m_reading;
    bool m_flushing = false;
    // A flush was asked for while the loop ran; the loop reads the queue once more before it stops.
    bool m_flushAgain = false;
    // A command paused after the last resume; the next answer of the backend resumes it.
    bool m_pausedSinceResume = false;
    bool m_disposed = false;
};

}  // namespace orsel
