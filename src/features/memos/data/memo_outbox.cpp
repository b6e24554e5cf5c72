#include "features/memos/data/memo_outbox.h"

#include "core/async/start_without_waiting.h"
#include "core/database/app_database.h"
#include "core/log/debug_log.h"
#include "core/database/outbox_command.h"
#include "features/memos/data/memo_command_transport.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace orsel {
namespace {

const QString kPaused = QStringLiteral("paused");
const QString kFlushFailure = QStringLiteral("Memo sync flush failed: ");

std::function<double()> unseededRandom()
{
    auto engine = std::make_shared<std::mt19937_64>(std::random_device{}());
    return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
}

// A next attempt this sender chose lies at most the longest retry delay ahead, plus the rounding up
// to the whole second it is stored in. One further ahead was chosen before the wall clock went back
// (a computer that started with its clock ahead, say) and would hold the memo for as long.
bool isTooFarAhead(const DateTime& nextAttemptAt, const DateTime& now)
{
    constexpr std::int64_t kFurthestMicros = (MemoOutbox::kLongestRetryDelay.count() + 1000) * 1000;
    return nextAttemptAt.differenceInMicroseconds(now) > kFurthestMicros;
}

bool isDue(const OutboxCommand& head, const DateTime& now)
{
    if (head.status == kPaused)
        return false;
    if (!head.nextAttemptAt)
        return true;
    const DateTime next = head.nextAttemptAt->toUtc();
    return !next.isAfter(now) || isTooFarAhead(next, now);
}

// The first next attempt time among the heads that wait for one (paused heads wait for a resume).
std::optional<DateTime> earliestNextAttempt(const std::vector<OutboxCommand>& heads)
{
    std::optional<DateTime> earliest;
    for (const OutboxCommand& head : heads) {
        if (head.status != kPaused && head.nextAttemptAt && (!earliest || head.nextAttemptAt->isBefore(*earliest)))
            earliest = head.nextAttemptAt->toUtc();
    }
    return earliest;
}

}  // namespace

MemoOutbox::MemoOutbox(AppDatabase& database, std::function<void()> onDeadLetter, QString spaceId,
                       std::shared_ptr<MemoCommandTransport> transport, MemoOutboxOptions options, QObject* parent)
    : QObject(parent), m_database(database), m_onDeadLetter(std::move(onDeadLetter)), m_spaceId(std::move(spaceId)),
      m_transport(std::move(transport)), m_clock(requireClock(std::move(options.clock))),
      m_random(options.random ? std::move(options.random) : unseededRandom()),
      m_retryDelay(std::move(options.retryDelay)), m_pausedRetryDelay(std::move(options.pausedRetryDelay)),
      m_timers(requireTimers(options.timers))
{
    if (!m_retryDelay)
        m_retryDelay = [this](int attempt) { return retryDelayFor(attempt, m_random()); };
    if (!m_pausedRetryDelay)
        m_pausedRetryDelay = [this] { return retryDelayFor(kPauseAfterAttempts, m_random()); };
}

MemoOutbox::~MemoOutbox() = default;

QCoro::Task<> MemoOutbox::resume()
{
    QPointer<MemoOutbox> self(this);
    m_pausedSinceResume = false;
    m_resumeTimer.reset();
    co_await m_database.resumePaused(m_spaceId);
    if (!self)
        co_return;
    startWithoutWaiting(flush(), kFlushFailure);
}

QCoro::Task<> MemoOutbox::flush()
{
    if (m_disposed)
        co_return;
    if (m_flushing) {
        m_flushAgain = true;
        co_return;
    }
    m_flushing = true;
    m_timer.reset();
    QPointer<MemoOutbox> self(this);
    try {
        co_await runLoop();
    } catch (...) {
        if (self)
            m_flushing = false;
        throw;
    }
    if (self)
        m_flushing = false;
}

void MemoOutbox::dispose()
{
    m_disposed = true;
    m_timer.reset();
    m_resumeTimer.reset();
}

void MemoOutbox::backendAnswered()
{
    if (!m_pausedSinceResume || m_disposed)
        return;
    debugLine(QStringLiteral("Memo sync resumes paused commands: the backend answers again"));
    startWithoutWaiting(resume(), kFlushFailure);
}

std::optional<std::chrono::milliseconds> MemoOutbox::scheduledDelay() const
{
    if (!m_timer || !m_timer->isPending())
        return std::nullopt;
    return m_timer->delay();
}

std::optional<std::chrono::milliseconds> MemoOutbox::scheduledResumeDelay() const
{
    if (!m_resumeTimer || !m_resumeTimer->isPending())
        return std::nullopt;
    return m_resumeTimer->delay();
}

std::chrono::milliseconds MemoOutbox::retryDelayFor(int attempt, double r)
{
    static constexpr std::array<double, 5> kBaseSeconds{1, 5, 30, 120, 300};
    const auto index = static_cast<size_t>(std::clamp(attempt, 1, 5) - 1);
    return std::chrono::milliseconds(std::llround(kBaseSeconds[index] * 1000.0 * (r * 0.4 + 0.8)));
}

QCoro::Task<> MemoOutbox::runLoop()
{
    QPointer<MemoOutbox> self(this);
    // Read again by the first success of this run: what the last one read may be gone since.
    m_reading.reset();
    while (!m_disposed) {
        m_flushAgain = false;
        // The time of this pass is taken first, so the read can stop at the first due head.
        const DateTime now = m_clock().toUtc();
        // Named first: GCC 12 destroys the captures of a lambda made inside a co_await statement twice.
        std::function<bool(const OutboxCommand&)> isDueNow = [now](const OutboxCommand& head) {
            return isDue(head, now);
        };
        const std::vector<OutboxCommand> heads = co_await m_database.pendingHeadCommands(m_spaceId, isDueNow);
        if (!self)
            co_return;
        if (heads.empty()) {
            if (m_flushAgain && !m_disposed)
                continue;
            co_return;
        }
        // The heads come oldest first and end at the first due one: the oldest due head is the
        // last, if any is due.
        if (!isDue(heads.back(), now)) {
            if (m_flushAgain && !m_disposed)
                continue;
            if (const std::optional<DateTime> earliest = earliestNextAttempt(heads)) {
                const auto micros = std::max<std::int64_t>(0, earliest->differenceInMicroseconds(now));
                schedule(std::chrono::milliseconds((micros + 999) / 1000));
            }
            co_return;
        }
        const OutboxCommand& head = heads.back();
        if (head.nextAttemptAt && isTooFarAhead(head.nextAttemptAt->toUtc(), now))
            debugLine(QStringLiteral("Memo sync sends a command now whose next attempt lies further ahead than any "
                                     "retry delay (the clock went back): command=") +
                      head.id);
        co_await sendAndRecord(head, now);
        if (!self)
            co_return;
    }
}

QCoro::Task<> MemoOutbox::sendAndRecord(OutboxCommand command, DateTime now)
{
    QPointer<MemoOutbox> self(this);
    // Kept alive by this frame, whatever happens to the sender meanwhile.
    const std::shared_ptr<MemoCommandTransport> transport = m_transport;
    std::exception_ptr failure;
    try {
        co_await transport->send(command);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        co_await recordSuccess(command);
        if (self)
            backendAnswered();
        co_return;
    }
    Outcome outcome = classify(failure);
    if (!outcome.permanent) {
        // The delay counts from the failure, not from the start of a send that took its time.
        co_await retry(command, outcome, m_clock().toUtc());
        co_return;
    }
    CommandDeadLetter deadLetter;
    deadLetter.code = outcome.code;
    deadLetter.message = outcome.message;
    deadLetter.failedAt = now;
    co_await m_database.deadLetterCommandAndTail(command, deadLetter);
    if (!self)
        co_return;
    if (m_reading)
        m_reading->forgetFrom(command.sequence, command.memoId);
    debugLine(QStringLiteral("Memo sync permanently failed: command=") + command.id + QStringLiteral(", memo=") +
              command.memoId + QStringLiteral(", code=") + outcome.code);
    if (m_onDeadLetter)
        m_onDeadLetter();
}

QCoro::Task<> MemoOutbox::recordSuccess(OutboxCommand command)
{
    QPointer<MemoOutbox> self(this);
    // The queue is read once per run, so that each success looks up the memo's other commands by
    // their keys instead of reading the whole queue: a backlog then costs in proportion to its length.
    if (!m_reading) {
        const QueuedCommands queue = co_await m_database.readOutboxQueue(m_spaceId);
        if (!self)
            co_return;
        m_reading.emplace();
        m_reading->take(queue);
    }
    const OutboxSuccessLookup lookup = m_reading->lookupFor(command.sequence, command.memoId);
    const QueuedCommands later = co_await m_database.markCommandSucceeded(command, lookup);
    if (!self || !m_reading)
        co_return;
    m_reading->forget(command.sequence, command.memoId);
    m_reading->take(later);
}

MemoOutbox::Outcome MemoOutbox::classify(std::exception_ptr failure)
{
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const MemoCommandFailure& refusal) {
        return Outcome{refusal.code(), refusal.message(), refusal.permanent()};
    } catch (const std::exception& error) {
        text = describeError(error);
    } catch (...) {
        text = QStringLiteral("unknown error");
    }
    debugLineWithStack(QStringLiteral("Memo sync transport failed: ") + text);
    return Outcome{QStringLiteral("transport_error"), text, false};
}

QCoro::Task<> MemoOutbox::retry(OutboxCommand command, Outcome outcome, DateTime failedAt)
{
    QPointer<MemoOutbox> self(this);
    const int attempt = static_cast<int>(command.attemptCount) + 1;
    const bool paused = attempt >= kPauseAfterAttempts;
    const std::chrono::milliseconds delay = m_retryDelay(attempt);
    CommandRetry retry;
    retry.code = outcome.code;
    retry.message = outcome.message;
    retry.nextAttemptAt = failedAt.addMicroseconds(delay.count() * 1000);
    retry.pause = paused;
    co_await m_database.markCommandRetry(command, retry);
    if (!self)
        co_return;
    if (paused) {
        m_pausedSinceResume = true;
        debugLine(QStringLiteral("Memo sync paused after ") + QString::number(attempt) +
                  QStringLiteral(" failures: command=") + command.id + QStringLiteral(", memo=") + command.memoId);
        scheduleResumeAfterPause();
        co_return;
    }
    schedule(delay);
}

void MemoOutbox::schedule(std::chrono::milliseconds delay)
{
    if (m_disposed)
        return;
    m_timer = m_timers.startPreciseOneShot(delay, this, [this] { startWithoutWaiting(flush(), kFlushFailure); });
}

void MemoOutbox::scheduleResumeAfterPause()
{
    // One timer for every pause until it fires: a backend that keeps failing gets at most one
    // fresh start per longest delay, and a pause never lasts longer than that.
    if (m_disposed || (m_resumeTimer && m_resumeTimer->isPending()))
        return;
    m_resumeTimer = m_timers.startPreciseOneShot(m_pausedRetryDelay(), this, [this] {
        debugLine(QStringLiteral("Memo sync resumes paused commands: the longest retry delay passed"));
        startWithoutWaiting(resume(), kFlushFailure);
    });
}

}  // namespace orsel
