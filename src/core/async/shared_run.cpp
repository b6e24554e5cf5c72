#include "core/async/shared_run.h"

#include <QTimer>

namespace orsel {
namespace {

struct EndAwaiter {
    bool* done = nullptr;
    std::vector<std::coroutine_handle<>>* waiters = nullptr;

    bool await_ready() const noexcept { return *done; }
    void await_suspend(std::coroutine_handle<> handle) const { waiters->push_back(handle); }
    void await_resume() const noexcept {}
};

}  // namespace

SharedRun::SharedRun(QCoro::Task<> task) : m_state(std::make_shared<State>())
{
    [[maybe_unused]] auto detached = drive(m_state, std::move(task));
}

QCoro::Task<> SharedRun::drive(std::shared_ptr<State> state, QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        state->failure = std::current_exception();
    }
    state->done = true;
    // Each waiter resumes from the event loop, never inside whoever ended the task.
    for (std::coroutine_handle<> waiter : std::exchange(state->waiters, {}))
        QTimer::singleShot(0, [waiter] { waiter.resume(); });
}

QCoro::Task<> SharedRun::wait() const
{
    const std::shared_ptr<State> state = m_state;
    // Named first: GCC 12 destroys a braced temporary inside a co_await expression twice.
    const EndAwaiter awaiter{&state->done, &state->waiters};
    co_await awaiter;
    if (state->failure)
        std::rethrow_exception(state->failure);
}

}  // namespace orsel
