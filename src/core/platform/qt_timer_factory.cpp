#include "core/platform/qt_timer_factory.h"

#include <QPointer>
#include <QTimer>

namespace orsel {
namespace {

// The QTimer belongs to the context, and a cancelled one is deleted from the event loop: a
// callback may cancel its own timer (to start the next one, say) while that timer is signalling.
class ContextTimer {
public:
    ContextTimer(QObject* context, std::function<void()> callback) : m_timer(new QTimer(context))
    {
        QObject::connect(m_timer, &QTimer::timeout, context, std::move(callback));
    }
    ~ContextTimer()
    {
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
    }
    ContextTimer(const ContextTimer&) = delete;
    ContextTimer& operator=(const ContextTimer&) = delete;

    [[nodiscard]] QTimer* timer() const { return m_timer; }

private:
    QPointer<QTimer> m_timer;
};

class QtPeriodicTimer final : public PeriodicTimer {
public:
    QtPeriodicTimer(std::chrono::milliseconds interval, QObject* context, std::function<void()> tick)
        : m_timer(context, std::move(tick))
    {
        m_timer.timer()->start(interval);
    }
    void cancel() override
    {
        if (m_timer.timer())
            m_timer.timer()->stop();
    }

private:
    ContextTimer m_timer;
};

class QtOneShotTimer final : public OneShotTimer {
public:
    QtOneShotTimer(std::chrono::milliseconds delay, QObject* context, std::function<void()> fire, Qt::TimerType type)
        : m_delay(delay), m_timer(context, std::move(fire))
    {
        m_timer.timer()->setTimerType(type);
        m_timer.timer()->setSingleShot(true);
        m_timer.timer()->start(delay);
    }
    [[nodiscard]] bool isPending() const override { return m_timer.timer() && m_timer.timer()->isActive(); }
    [[nodiscard]] std::chrono::milliseconds delay() const override { return m_delay; }

private:
    std::chrono::milliseconds m_delay;
    ContextTimer m_timer;
};

}  // namespace

std::unique_ptr<PeriodicTimer> QtTimerFactory::startPeriodic(std::chrono::milliseconds interval, QObject* context,
                                                             std::function<void()> tick)
{
    return std::make_unique<QtPeriodicTimer>(interval, context, std::move(tick));
}

std::unique_ptr<OneShotTimer> QtTimerFactory::startOneShot(std::chrono::milliseconds delay, QObject* context,
                                                           std::function<void()> fire)
{
    return std::make_unique<QtOneShotTimer>(delay, context, std::move(fire), Qt::CoarseTimer);
}

std::unique_ptr<OneShotTimer> QtTimerFactory::startPreciseOneShot(std::chrono::milliseconds delay, QObject* context,
                                                                  std::function<void()> fire)
{
    // Qt's coarse timers may fire up to 5 % early, and those of 20 s and more are rounded to the second.
    return std::make_unique<QtOneShotTimer>(delay, context, std::move(fire), Qt::PreciseTimer);
}

}  // namespace orsel
