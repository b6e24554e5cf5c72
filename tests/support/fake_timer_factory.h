#pragma once

#include "core/platform/timer_factory.h"
#include "core/time/clock.h"
#include "core/time/date_time.h"

#include <QPointer>

#include <chrono>
#include <memory>
#include <vector>

namespace orsel::test {

// Timers on a driven clock: nothing fires until the test says so. advance() moves the clock and
// fires every timer that falls due on the way, in time order, each at its own moment; clock()
// reads the same time, so code that schedules and code that reads the time agree.
class FakeTimerFactory final : public TimerFactory {
public:
    struct Entry {
        std::chrono::milliseconds interval{};
        QPointer<QObject> context;
        std::function<void()> tick;
        bool cancelled = false;
        bool periodic = true;
        std::int64_t dueMs = 0;
        bool precise = false;
    };

    explicit FakeTimerFactory(DateTime start = DateTime::utc(2026, 3, 7, 9)) : m_start(start) {}

    [[nodiscard]] std::unique_ptr<PeriodicTimer> startPeriodic(std::chrono::milliseconds interval, QObject* context,
                                                               std::function<void()> tick) override;
    [[nodiscard]] std::unique_ptr<OneShotTimer> startOneShot(std::chrono::milliseconds delay, QObject* context,
                                                             std::function<void()> fire) override;
    [[nodiscard]] std::unique_ptr<OneShotTimer> startPreciseOneShot(std::chrono::milliseconds delay, QObject* context,
                                                                    std::function<void()> fire) override;

    // Ticks every live periodic timer once, whatever the time; answers how many ticked.
    int tickAll();
    // Moves the clock on by step, firing what falls due; answers how many fired.
    int advance(std::chrono::milliseconds step);
    // Moves the clock to the next one-shot timer and fires it; false when none is pending.
    bool fireNextOneShot();
    [[nodiscard]] int liveCount() const;
    // Delays of the one-shot timers still pending, soonest first.
    [[nodiscard]] std::vector<std::chrono::milliseconds> pendingOneShotDelays() const;

    [[nodiscard]] DateTime now() const;
    [[nodiscard]] Clock clock() const
    {
        return [this] { return now(); };
    }
    // The same time as local time, as the screens read it.
    [[nodiscard]] Clock localClock() const
    {
        return [this] { return now().toLocal(); };
    }

    std::vector<std::shared_ptr<Entry>> entries;
    // How much of its delay a one-shot timer that is not precise may cut short, as Qt's default
    // timers may (up to 5 %); such a timer then fires that early. None unless a test asks.
    double coarseEarliness = 0.0;

private:
    [[nodiscard]] std::unique_ptr<OneShotTimer> addOneShot(std::chrono::milliseconds delay, QObject* context,
                                                           std::function<void()> fire, bool precise);
    [[nodiscard]] std::shared_ptr<Entry> nextDue(std::int64_t untilMs) const;
    void fire(const std::shared_ptr<Entry>& entry);

    DateTime m_start;
    std::int64_t m_elapsedMs = 0;
};

}  // namespace orsel::test
