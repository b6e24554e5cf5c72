#pragma once

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

namespace orsel {

// One run of an operation that several callers await together, so that asking twice never does
// the work twice. The run starts at construction and keeps going when every copy is gone.
class SharedRun final {
public:
    explicit SharedRun(QCoro::Task<> task);

    [[nodiscard]] bool isDone() const { return m_state->done; }
    // Completes when the run has ended, with its failure if it failed.
    [[nodiscard]] QCoro::Task<> wait() const;

private:
    struct State {
        bool done = false;
        std::exception_ptr failure;
        std::vector<std::coroutine_handle<>> waiters;
    };

    static QCoro::Task<> drive(std::shared_ptr<State> state, QCoro::Task<> task);

    std::shared_ptr<State> m_state;
};

}  // namespace orsel
