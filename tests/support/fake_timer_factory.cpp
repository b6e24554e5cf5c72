/*
 * Timer handles and the factory share one Entry through a shared_ptr: a handle only flags it
 * cancelled, and the factory reads that flag before it fires anything. Starting a timer stamps its
 * due moment from the elapsed time and adds the entry to the list. Both advance() and
 * fireNextOneShot() pick an entry and pass it to fire(), which moves the clock before it runs the
 * callback. Tests must keep the returned handle, since dropping it cancels the timer.
 */
#include "fake_timer_factory.h"

#include <algorithm>

namespace orsel::test {
namespace {

class FakePeriodicTimer final : public PeriodicTimer {
public:
    explicit FakePeriodicTimer(std::shared_ptr<FakeTimerFactory::Entry> entry) : m_entry(std::move(entry)) {}
    ~FakePeriodicTimer() override { cancel(); }
    void cancel() override { m_entry->cancelled = true; }

private:
    std::shared_ptr<FakeTimerFactory::Entry> m_entry;
};

class FakeOneShotTimer final : public OneShotTimer {
public:
    explicit FakeOneShotTimer(std::shared_ptr<FakeTimerFactory::Entry> entry) : m_entry(std::move(entry)) {}
    ~FakeOneShotTimer() override { m_entry->cancelled = true; }
    [[nodiscard]] bool isPending() const override { return !m_entry->cancelled; }
    [[nodiscard]] std::chrono::milliseconds delay() const override { return m_entry->interval; }

private:
    std::shared_ptr<FakeTimerFactory::Entry> m_entry;
};

// The context is a QPointer, so it reads null once its object is destroyed and the timer goes
// quiet without being cancelled. A timer started with a null context never fires.
bool isLive(const FakeTimerFactory::Entry& entry)
{
    return !entry.cancelled && entry.context;
}

}  // namespace

std::unique_ptr<PeriodicTimer> FakeTimerFactory::startPeriodic(std::chrono::milliseconds interval, QObject* context,
                                                               std::function<void()> tick)
{
    // The first tick falls one interval from now. The floor of 1 ms, kept again in fire(), makes
    // each tick move the due time on; with an interval of zero, advance() would find the same
    // entry due for ever.
    auto entry = std::make_shared<Entry>(
        Entry{interval, context, std::move(tick), false, true, m_elapsedMs + std::max<std::int64_t>(1, interval.count())});
    entries.push_back(entry);
    return std::make_unique<FakePeriodicTimer>(entry);
}

std::unique_ptr<OneShotTimer> FakeTimerFactory::startOneShot(std::chrono::milliseconds delay, QObject* context,
                                                             std::function<void()> fire)
{
    return addOneShot(delay, context, std::move(fire), false);
}

std::unique_ptr<OneShotTimer> FakeTimerFactory::startPreciseOneShot(std::chrono::milliseconds delay, QObject* context,
                                                                    std::function<void()> fire)
{
    return addOneShot(delay, context, std::move(fire), true);
}

std::unique_ptr<OneShotTimer> FakeTimerFactory::addOneShot(std::chrono::milliseconds delay, QObject* context,
                                                           std::function<void()> fire, bool precise)
{
    // With coarseEarliness at 0.05, a coarse 1000 ms timer is cut by 50 and falls due after 950
    // ms, while delay() still answers 1000. A precise timer keeps its full delay.
    const auto early = precise ? 0 : static_cast<std::int64_t>(double(delay.count()) * coarseEarliness);
    auto entry = std::make_shared<Entry>(
        Entry{delay, context, std::move(fire), false, false, m_elapsedMs + delay.count() - early, precise});
    entries.push_back(entry);
    return std::make_unique<FakeOneShotTimer>(entry);
}

int FakeTimerFactory::tickAll()
{
    int ticked = 0;
    // A tick may start timers and so grow the list, which would break iteration over it. The copy
    // avoids that, and timers added meanwhile wait for a later round.
    const auto snapshot = entries;
    for (const auto& entry : snapshot) {
        if (entry->periodic && isLive(*entry)) {
            entry->tick();
            ++ticked;
        }
    }
    return ticked;
}

std::shared_ptr<FakeTimerFactory::Entry> FakeTimerFactory::nextDue(std::int64_t untilMs) const
{
    std::shared_ptr<Entry> next;
    for (const auto& entry : entries) {
        // A timer due exactly at the limit counts. Among equal due times the strict comparison
        // keeps the one started first.
        if (isLive(*entry) && entry->dueMs <= untilMs && (!next || entry->dueMs < next->dueMs))
            next = entry;
    }
    return next;
}

void FakeTimerFactory::fire(const std::shared_ptr<Entry>& entry)
{
    // An entry may be overdue, because fireNextOneShot() jumps past periodic timers. With a
    // periodic timer due at 10 and the clock already at 50, the clock stays at 50 rather than
    // running back.
    m_elapsedMs = std::max(m_elapsedMs, entry->dueMs);
    if (entry->periodic) {
        entry->dueMs += std::max<std::int64_t>(1, entry->interval.count());
    } else {
        // Spent before the call, so the callback sees its timer as no longer pending.
        entry->cancelled = true;
    }
    const std::function<void()> callback = entry->tick;
    callback();
}

int FakeTimerFactory::advance(std::chrono::milliseconds step)
{
    const std::int64_t target = m_elapsedMs + step.count();
    int fired = 0;
    // The search starts afresh after each callback, so timers started or cancelled by it count
    // within the same step. From 0, a 10 ms periodic timer and a step of 35 fire at 10, 20 and 30,
    // and the clock ends at 35.
    while (const std::shared_ptr<Entry> entry = nextDue(target)) {
        fire(entry);
        ++fired;
    }
    m_elapsedMs = target;
    std::erase_if(entries, [](const auto& entry) { return entry->cancelled && !entry->periodic; });
    return fired;
}

bool FakeTimerFactory::fireNextOneShot()
{
    std::shared_ptr<Entry> next;
    for (const auto& entry : entries) {
        if (!entry->periodic && isLive(*entry) && (!next || entry->dueMs < next->dueMs))
            next = entry;
    }
    if (!next)
        return false;
    fire(next);
    return true;
}

int FakeTimerFactory::liveCount() const
{
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return isLive(*e); }));
}

std::vector<std::chrono::milliseconds> FakeTimerFactory::pendingOneShotDelays() const
{
    // Ordered by due time, yet the answer holds the delays as first asked for, not the time left.
    std::vector<std::shared_ptr<Entry>> pending;
    for (const auto& entry : entries) {
        if (!entry->periodic && isLive(*entry))
            pending.push_back(entry);
    }
    std::sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a->dueMs < b->dueMs; });
    std::vector<std::chrono::milliseconds> delays;
    for (const auto& entry : pending)
        delays.push_back(entry->interval);
    return delays;
}

DateTime FakeTimerFactory::now() const
{
    return m_start.addMicroseconds(m_elapsedMs * 1000);
}

}  // namespace orsel::test
