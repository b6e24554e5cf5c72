#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace orsel {

// A running periodic timer; destroying it cancels it.
class PeriodicTimer {
public:
    virtual ~PeriodicTimer() = default;
    virtual void cancel() = 0;
};

// Makes the application's timers, so tests can fire them by hand.
class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    // tick runs only while context lives.
    [[nodiscard]] virtual std::unique_ptr<PeriodicTimer>
    startPeriodic(std::chrono::milliseconds interval, QObject* context, std::function<void()> tick) = 0;
};

}  // namespace orsel
