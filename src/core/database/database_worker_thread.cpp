#include "core/database/database_worker_thread.h"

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
    }
    m_wake.notify_one();
}

void DatabaseWorkerThread::run()
{
    while (true) {
        std::pair<std::function<void()>, bool> next;
        // Sleeps as soon as the queue is empty: a spin before the sleep spared one wake per
        // statement on an idle machine, but on a busy one it took the core from the very thread
        // that was to post the next statement.
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_tasks.empty(); });
            next = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        next.first();
        if (next.second)
            return;
    }
}

}  // namespace orsel
