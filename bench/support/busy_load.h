#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace orsel::bench {

// Keeps some cores busy for as long as it lives, so a figure can be taken on a loaded machine:
// the scheduler then wakes the database worker and the UI thread late, as it does for users who
// run other programs.
class BusyLoad {
public:
    explicit BusyLoad(unsigned threads)
    {
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long sink = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    sink = sink + 1;
            });
    }
    ~BusyLoad()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

    // As many busy threads as the machine has cores: every wake-up then competes for one.
    static unsigned allCores() { return std::max(1u, std::thread::hardware_concurrency()); }

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

}  // namespace orsel::bench
