#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace orsel {

// A running periodic timer; destroying it cancels it.
class PeriodicTimer {
public:
    virtual ~PeriodicTimer() = default;
    virtual void cancel() = 0;
};

// A timer that fires once; destroying it before then cancels it.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    // True until it fired or was cancelled.
    [[nodiscard]] virtual bool isPending() const = 0;
    // The delay it was started with.
    [[nodiscard]] virtual std::chrono::milliseconds delay() const = 0;
};

// Makes the application's timers, so tests can drive time by hand.
class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    // tick runs only while context lives.
    [[nodiscard]] virtual std::unique_ptr<PeriodicTimer>
    startPeriodic(std::chrono::milliseconds interval, QObject* context, std::function<void()> tick) = 0;
    // fire runs once, after delay, only while context and the returned timer live.
    [[nodiscard]] virtual std::unique_ptr<OneShotTimer> startOneShot(std::chrono::milliseconds delay, QObject* context,
                                                                     std::function<void()> fire) = 0;
    // The same for a wait that must never end early (a retry promised not before its delay): the
    // platform's default timers may fire a few percent before a long delay is over.
    [[nodiscard]] virtual std::unique_ptr<OneShotTimer>
    startPreciseOneShot(std::chrono::milliseconds delay, QObject* context, std::function<void()> fire) = 0;
};

// The factory a service was given; a missing one is a wiring fault found at construction.
inline TimerFactory& requireTimers(TimerFactory* timers)
{
    if (!timers)
        throw std::invalid_argument("a timer factory is required");
    return *timers;
}

}  // namespace orsel
