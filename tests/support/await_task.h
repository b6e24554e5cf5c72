#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace orsel::test {

// Runs the event loop until the task ends and answers its result or rethrows its failure.
// QCoro::waitFor is no substitute: it never returns from a task that throws. The limit is only
// for a task that hangs; a slow machine never reaches it.
template <typename T> T awaitTask(QCoro::Task<T> task, int limitMs = 60000)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr failure;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result.emplace(co_await std::move(task));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) {
        // A timer of this call's own, stopped when the call returns: a single shot would stay
        // registered for the whole limit, and a caller that asks many times a second (a check
        // that polls) would pile up thousands, each making every other timer of the thread cost more.
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(limitMs);
        loop.exec();
    }
    if (!done)
        throw std::runtime_error("the task did not end in time");
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Runs the task and answers the failure of type E that it must end with.
template <typename E, typename T> E awaitFailure(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const E& error) {
        return error;
    }
    throw std::runtime_error("the task did not fail as expected");
}

}  // namespace orsel::test
