/*
 * Declares the Qt implementation of TimerFactory: repeating, one-shot and precise one-shot timers,
 * each handed back in a unique_ptr that the caller has to keep for as long as the timer should
 * run, because dropping the handle cancels it.
 */
#pragma once

#include "core/platform/timer_factory.h"

namespace orsel {

class QtTimerFactory final : public TimerFactory {
public:
    [[nodiscard]] std::unique_ptr<PeriodicTimer> startPeriodic(std::chrono::milliseconds interval, QObject* context,
                                                               std::function<void()> tick) override;
    [[nodiscard]] std::unique_ptr<OneShotTimer> startOneShot(std::chrono::milliseconds delay, QObject* context,
                                                             std::function<void()> fire) override;
    [[nodiscard]] std::unique_ptr<OneShotTimer> startPreciseOneShot(std::chrono::milliseconds delay, QObject* context,
                                                                    std::function<void()> fire) override;
};

}  // namespace orsel
