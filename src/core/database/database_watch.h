#pragma once

#include "core/database/database.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace orsel {

// A query that delivers its result when listened to and again after every committed write that
// names one of its tables, changed rows or not. A rolled-back transaction delivers nothing.
// Destroying the watch (or cancel()) stops it; so does closing the database. Results arrive on
// the thread that created the watch; writes that come while a run is in flight are folded into
// one further run.
//
// A watch made from a query that runs on the connection itself (a WorkerQuery) is re-run by the
// worker right after each commit that concerns it, and its result comes back with the commit's
// notice: one trip to the worker per write instead of two.
template <typename T> class DatabaseWatch final {
public:
    using Query = std::function<QCoro::Task<T>(DatabaseExecutor&)>;
    using WorkerQuery = std::function<T(SqliteConnection&)>;
    using DataHandler = std::function<void(const T&)>;
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    DatabaseWatch(Database& database, QSet<QString> tables, Query query, DataHandler onData, ErrorHandler onError = {})
        : m_state(new State)
    {
        m_state->database = &database;
        m_state->tables = std::move(tables);
        m_state->query = std::move(query);
        m_state->onData = std::move(onData);
        m_state->onError = std::move(onError);
        listen(database);
    }

    DatabaseWatch(Database& database, QSet<QString> tables, WorkerQuery query, DataHandler onData,
                  ErrorHandler onError = {})
        : m_state(new State)
    {
        m_state->database = &database;
        m_state->tables = tables;
        m_state->query = [query](DatabaseExecutor& executor) { return executor.run(query); };
        m_state->onData = std::move(onData);
        m_state->onError = std::move(onError);
        if (!database.isClosed())
            m_state->pushedQueryId = database.addPushedQuery(Database::PushedQuery{
                std::move(tables), [query](SqliteConnection& connection) -> std::shared_ptr<const void> {
                    return std::make_shared<const T>(query(connection));
                }});
        listen(database);
    }

    ~DatabaseWatch() = default;
    DatabaseWatch(const DatabaseWatch&) = delete;
    DatabaseWatch& operator=(const DatabaseWatch&) = delete;

    void cancel() { m_state.reset(); }
    [[nodiscard]] bool isActive() const { return m_state && !m_state->stopped && m_state->database; }

private:
    void listen(Database& database)
    {
        State* state = m_state.get();
        QObject::connect(&database, &Database::tablesUpdated, state, [state](const QSet<QString>& written) {
            if (written.intersects(state->tables))
                state->refreshAfterCommit();
        });
        QObject::connect(&database, &Database::closed, state, [state] { state->stop(); });
        if (database.isClosed())
            state->stop();
        else
            state->refresh();
    }

    struct State : QObject {
        QPointer<Database> database;
        QSet<QString> tables;
        Query query;
        DataHandler onData;
        ErrorHandler onError;
        bool running = false;
        bool again = false;
        bool stopped = false;
        std::optional<quint64> pushedQueryId;

        ~State() override { forgetPushedQuery(); }

        void stop()
        {
            stopped = true;
            forgetPushedQuery();
            QObject::disconnect(database.data(), nullptr, this, nullptr);
        }

        void forgetPushedQuery()
        {
            if (pushedQueryId && database)
                database->removePushedQuery(*pushedQueryId);
            pushedQueryId.reset();
        }

        // The worker's result for this commit is delivered as it is, unless a run of the watch is
        // in flight: that run may have read the table before the commit, so it is followed by one
        // more, as for any write that comes during a run.
        void refreshAfterCommit()
        {
            std::shared_ptr<const void> pushed =
                pushedQueryId && database ? database->takePushedResult(*pushedQueryId) : nullptr;
            if (!pushed || running || stopped) {
                refresh();
                return;
            }
            if (onData)
                onData(*static_cast<const T*>(pushed.get()));
        }

        void refresh()
        {
            if (stopped || !database)
                return;
            if (running) {
                again = true;
                return;
            }
            running = true;
            [[maybe_unused]] auto task = runLoop(QPointer<State>(this));
        }

        static QCoro::Task<> runLoop(QPointer<State> self)
        {
            do {
                self->again = false;
                std::exception_ptr error;
                std::optional<T> result;
                try {
                    result.emplace(co_await self->query(*self->database));
                } catch (...) {
                    error = std::current_exception();
                }
                if (!self)
                    co_return;
                if (self->stopped || !self->database)
                    break;
                if (error) {
                    if (self->onError)
                        self->onError(error);
                } else if (self->onData) {
                    self->onData(*result);
                }
                if (!self)
                    co_return;
            } while (self->again && !self->stopped && self->database);
            self->running = false;
        }
    };

    std::unique_ptr<State> m_state;
};

}  // namespace orsel
