#pragma once

#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <optional>

namespace orsel {

// A result that arrives later (a closed dialog, a popped route) and can be awaited without a
// nested event loop. The producer calls complete() once; an abandoned result completes empty so
// that no awaiting coroutine is left suspended for ever.
template <typename T> class PendingResult {
    struct State {
        std::optional<T> value;
        bool done = false;
        std::coroutine_handle<> waiter;
    };

public:
    PendingResult() : m_state(std::make_shared<State>()) {}

    [[nodiscard]] bool isDone() const { return m_state->done; }

    // Later calls are ignored. The waiter resumes from the event loop, never inside the caller's
    // handler, so the handler may finish tearing down its widget first.
    void complete(std::optional<T> value = std::nullopt) const
    {
        if (m_state->done)
            return;
        m_state->done = true;
        m_state->value = std::move(value);
        if (auto waiter = std::exchange(m_state->waiter, {}))
            QTimer::singleShot(0, [waiter] { waiter.resume(); });
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiter = handle; }
        std::optional<T> await_resume() { return std::move(state->value); }
    };

    Awaiter operator co_await() const { return Awaiter{m_state}; }

private:
    std::shared_ptr<State> m_state;
};

}  // namespace orsel
