#pragma once

#include <QThread>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace orsel {

// The thread that runs one database's statements: tasks run one after another in the order they
// were posted. A plain queue rather than an event loop, so a statement reaches the worker with one
// futex wake and nothing else.
class DatabaseWorkerThread final : public QThread {
public:
    DatabaseWorkerThread() = default;
    ~DatabaseWorkerThread() override;

    void post(std::function<void()> task);
    // The thread ends after this task; tasks posted later never run.
    void postLast(std::function<void()> task);

protected:
    void run() override;

private:
    void push(std::function<void()> task, bool last);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<std::function<void()>, bool>> m_tasks;
};

}  // namespace orsel
