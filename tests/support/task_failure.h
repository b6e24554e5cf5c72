#pragma once

#include <QCoroTask>

#include <exception>
#include "await_task.h"

namespace orsel::test {

// A task's exception_ptr cannot be a task result of its own (it clashes with the promise's slot).
struct CapturedFailure {
    std::exception_ptr failure;
};

template <typename T> QCoro::Task<CapturedFailure> captureFailure(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return CapturedFailure{std::current_exception()};
    }
    co_return CapturedFailure{};
}

// Waits for the task and gives the exception it ended with (none on success).
template <typename T> std::exception_ptr waitForFailure(QCoro::Task<T> task)
{
    return awaitTask(captureFailure(std::move(task))).failure;
}

// The message of a failure of type F, or a marker text when the failure is missing or of another type.
template <typename F> QString failureMessage(const std::exception_ptr& failure)
{
    if (!failure)
        return QStringLiteral("<no failure>");
    try {
        std::rethrow_exception(failure);
    } catch (const F& expected) {
        return expected.message();
    } catch (...) {
        return QStringLiteral("<other failure>");
    }
}

}  // namespace orsel::test
