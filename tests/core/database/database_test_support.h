/*
 * Lets an ordinary test function wait for a QCoro task by running a local event loop. A driver
 * coroutine awaits the task, stores its result or exception in the caller's locals, sets the done
 * flag and quits the loop. awaitTask then hands the outcome on.
 */
#pragma once

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>

namespace orsel::test {

namespace detail {

template <typename T>
QCoro::Task<> driveTask(QCoro::Task<T> task, std::optional<T>* result, std::exception_ptr* error, bool* done,
                        QEventLoop* loop)
{
    try {
        result->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

inline QCoro::Task<> driveVoidTask(QCoro::Task<> task, std::exception_ptr* error, bool* done, QEventLoop* loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}

}  // namespace detail

// Runs the event loop until the task ends; rethrows its failure.
template <typename T> T awaitTask(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    [[maybe_unused]] auto driver = detail::driveTask(std::move(task), &result, &error, &done, &loop);
    // A task that ended at once has already called quit(), which a loop not yet running ignores;
    // exec() would then wait forever.
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    // Without an error, the driver has filled result.
    return std::move(*result);
}

inline void awaitTask(QCoro::Task<> task)
{
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    [[maybe_unused]] auto driver = detail::driveVoidTask(std::move(task), &error, &done, &loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

}  // namespace orsel::test
