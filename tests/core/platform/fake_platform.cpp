#include "core/platform/fake_platform.h"

#include "core/util/app_failure.h"

namespace orsel::test {

QCoro::Task<> FakeSystemTray::setIcon(QString filePath)
{
    if (failSetIcon)
        throw AppFailure(QStringLiteral("tray refused"));
    calls << QStringLiteral("setIcon");
    iconPath = filePath;
    co_return;
}

QCoro::Task<> FakeSystemTray::setToolTip(QString toolTip)
{
    calls << QStringLiteral("setToolTip:") + toolTip;
    co_return;
}

QCoro::Task<> FakeSystemTray::setContextMenu(QList<TrayMenuItem> items)
{
    calls << QStringLiteral("setContextMenu");
    menu = items;
    co_return;
}

QCoro::Task<> FakeSystemTray::popUpContextMenu()
{
    calls << QStringLiteral("popUpContextMenu");
    co_return;
}

QCoro::Task<> FakeSystemTray::destroy()
{
    calls << QStringLiteral("destroy");
    co_return;
}

namespace {

class FakePeriodicTimer final : public PeriodicTimer {
public:
    explicit FakePeriodicTimer(std::shared_ptr<FakeTimerFactory::Entry> entry) : m_entry(std::move(entry)) {}
    ~FakePeriodicTimer() override { cancel(); }
    void cancel() override { m_entry->cancelled = true; }

private:
    std::shared_ptr<FakeTimerFactory::Entry> m_entry;
};

}  // namespace

std::unique_ptr<PeriodicTimer> FakeTimerFactory::startPeriodic(std::chrono::milliseconds interval, QObject* context,
                                                               std::function<void()> tick)
{
    auto entry = std::make_shared<Entry>(Entry{interval, context, std::move(tick), false});
    entries.push_back(entry);
    return std::make_unique<FakePeriodicTimer>(entry);
}

int FakeTimerFactory::tickAll()
{
    int ticked = 0;
    const auto snapshot = entries;
    for (const auto& entry : snapshot) {
        if (!entry->cancelled && entry->context) {
            entry->tick();
            ++ticked;
        }
    }
    return ticked;
}

int FakeTimerFactory::liveCount() const
{
    return static_cast<int>(
        std::count_if(entries.begin(), entries.end(), [](const auto& e) { return !e->cancelled && e->context; }));
}

}  // namespace orsel::test
