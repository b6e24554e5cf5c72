#pragma once

#include <QCoroTask>

#include <exception>
#include <type_traits>

namespace orsel {

// Awaits task and hands any failure to rethrowMapped, which throws it again in the caller's own
// failure type (or unchanged). The account repositories turn backend errors into theirs with it.
template <typename T>
QCoro::Task<T> withMappedFailure(QCoro::Task<T> task, void (*rethrowMapped)(const std::exception_ptr&))
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            co_return co_await std::move(task);
        }
    } catch (...) {
        rethrowMapped(std::current_exception());
        throw;
    }
}

}  // namespace orsel
