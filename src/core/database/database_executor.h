#pragma once

#include "core/database/sqlite_connection.h"

#include <QCoroTask>
#include <QObject>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace orsel {

// One piece of work for a database's worker thread. work runs there with the connection;
// complete runs there afterwards with the error of opening or of work, or none.
struct WorkerJob {
    std::function<void(SqliteConnection&)> work;
    std::function<void(std::exception_ptr)> complete;
};

// Coroutines and GCC 12: this compiler destroys some values twice in a coroutine frame. Seen here:
// lambdas that capture a coroutine's parameters, structured bindings, and aggregate temporaries
// (designated initialisers) inside a co_await expression. Hence the plain functions that return
// tasks below, and named locals for partial rows in coroutine bodies.

// Where statements run: the database itself, or a transaction that is open on it.
// Queries that serve both take a DatabaseExecutor&. Calls are queued in the order they are made,
// so statements started without waiting keep their order.
class DatabaseExecutor {
public:
    virtual ~DatabaseExecutor() = default;

    // Runs work(SqliteConnection&) on the worker thread and hands its result back to the caller's thread.
    // Submitted at once, so calls keep their order even when nobody awaits them yet. (Not itself a
    // coroutine: GCC 12 mishandles lambdas that capture coroutine parameters.)
    template <typename Work> auto run(Work work) -> QCoro::Task<std::invoke_result_t<Work&, SqliteConnection&>>
    {
        using Result = std::invoke_result_t<Work&, SqliteConnection&>;
        auto state = std::make_shared<CallState<Result>>();
        state->context = callerContext();
        submit(WorkerJob{[state, work = std::move(work)](SqliteConnection& connection) mutable {
                             if constexpr (std::is_void_v<Result>)
                                 work(connection);
                             else
                                 state->result.emplace(work(connection));
                         },
                         [state](std::exception_ptr error) {
                             state->error = std::move(error);
                             QMetaObject::invokeMethod(
                                 state->context, [state] { state->finish(); }, Qt::QueuedConnection);
                         }});
        return awaitCall<Result>(std::move(state));
    }

    // A statement without result rows; answers the number of rows changed.
    QCoro::Task<std::int64_t> execute(QString sql, SqlArguments arguments = {});
    // An insert; answers the new row's rowid.
    QCoro::Task<std::int64_t> insert(QString sql, SqlArguments arguments = {});
    // One statement run once for every argument list, prepared once and all on the worker in one hop
    // (a page of upserts inside a transaction, say); answers the rows each run changed. Its writes
    // count like those of every other statement.
    QCoro::Task<std::vector<std::int64_t>> executeBatch(QString sql, std::vector<SqlArguments> rows);
    // A query whose rows are read on the worker by read(const SqliteRow&).
    template <typename Read>
    auto select(QString sql, SqlArguments arguments, Read read)
        -> QCoro::Task<std::vector<std::invoke_result_t<Read&, const SqliteRow&>>>
    {
        using Row = std::invoke_result_t<Read&, const SqliteRow&>;
        return run([sql = std::move(sql), arguments = std::move(arguments),
                    read = std::move(read)](SqliteConnection& connection) mutable {
            std::vector<Row> rows;
            connection.query(sql, arguments, [&](const SqliteRow& row) { rows.push_back(read(row)); });
            return rows;
        });
    }

protected:
    virtual void submit(WorkerJob job) = 0;

    // Ends once every answer posted to the calling thread before it has been delivered: answers
    // travel one queue, in order, so this is one more hop through it.
    static QCoro::Task<> afterAnswersPostedSoFar();

private:
    // The worker fills in result and error, then posts finish() to the caller's thread, where
    // everything else about the call happens: no lock, and one hop back per call.
    struct CallStateBase {
        QObject* context = nullptr;
        std::exception_ptr error;
        bool done = false;
        std::coroutine_handle<> waiter;

        void finish()
        {
            done = true;
            if (waiter)
                std::exchange(waiter, {}).resume();
        }
    };
    template <typename Result> struct CallState : CallStateBase {
        std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
    };
    struct CallAwaiter {
        CallStateBase& state;
        [[nodiscard]] bool await_ready() const noexcept { return state.done; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { state.waiter = waiter; }
        void await_resume() const
        {
            if (state.error)
                std::rethrow_exception(state.error);
        }
    };

    // An object of the calling thread that outlives every database, so a call's answer arrives
    // even when its database is gone by then.
    static QObject* callerContext();

    template <typename Result> static QCoro::Task<Result> awaitCall(std::shared_ptr<CallState<Result>> state)
    {
        CallAwaiter awaiter{*state};
        co_await awaiter;
        if constexpr (!std::is_void_v<Result>)
            co_return std::move(*state->result);
    }
};

}  // namespace orsel
