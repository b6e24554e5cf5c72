#include "core/database/database_worker_thread.h"

#include <chrono>
#include <thread>

namespace orsel {

DatabaseWorkerThread::~DatabaseWorkerThread()
{
    if (isRunning()) {
        postLast([] {});
        wait();
    }
}

void DatabaseWorkerThread::post(std::function<void()> task)
{
    push(std::move(task), false);
}

void DatabaseWorkerThread::postLast(std::function<void()> task)
{
    push(std::move(task), true);
}

void DatabaseWorkerThread::push(std::function<void()> task, bool last)
{
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.emplace_back(std::move(task), last);
        m_pending.fetch_add(1, std::memory_order_release);
    }
    m_wake.notify_one();
}

void DatabaseWorkerThread::run()
{
    while (true) {
        std::pair<std::function<void()>, bool> next;
        // Statements of a transaction come one after another, each right after the caller saw
        // the previous answer: a short spin spares the sleep and wake in between.
        const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        while (m_pending.load(std::memory_order_acquire) == 0 && std::chrono::steady_clock::now() < spinUntil)
            std::this_thread::yield();
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_tasks.empty(); });
            m_pending.fetch_sub(1, std::memory_order_relaxed);
            next = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        next.first();
        if (next.second)
            return;
    }
}

}  // namespace orsel
