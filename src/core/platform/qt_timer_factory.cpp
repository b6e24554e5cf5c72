#include "core/platform/qt_timer_factory.h"

#include <QPointer>
#include <QTimer>

namespace orsel {
namespace {

class QtPeriodicTimer final : public PeriodicTimer {
public:
    QtPeriodicTimer(std::chrono::milliseconds interval, QObject* context, std::function<void()> tick)
    {
        m_timer.setInterval(interval);
        QObject::connect(&m_timer, &QTimer::timeout, context, std::move(tick));
        m_timer.start();
    }
    void cancel() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

}  // namespace

std::unique_ptr<PeriodicTimer> QtTimerFactory::startPeriodic(std::chrono::milliseconds interval, QObject* context,
                                                             std::function<void()> tick)
{
    return std::make_unique<QtPeriodicTimer>(interval, context, std::move(tick));
}

}  // namespace orsel
