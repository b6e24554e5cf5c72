#pragma once

#include "core/database/database.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <exception>
#include <functional>
#include <memory>

namespace orsel {

// A query that delivers its result when listened to and again after every committed write that
// names one of its tables, changed rows or not. A rolled-back transaction delivers nothing.
// Destroying the watch (or cancel()) stops it; so does closing the database. Results arrive on
// the thread that created the watch; writes that come while a run is in flight are folded into
// one further run.
template <typename T> class DatabaseWatch final {
public:
    using Query = std::function<QCoro::Task<T>(DatabaseExecutor&)>;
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
        State* state = m_state.get();
        QObject::connect(&database, &Database::tablesUpdated, state, [state](const QSet<QString>& written) {
            if (written.intersects(state->tables))
                state->refresh();
        });
        QObject::connect(&database, &Database::closed, state, [state] { state->stop(); });
        if (database.isClosed())
            state->stop();
        else
            state->refresh();
    }

    DatabaseWatch(const DatabaseWatch&) = delete;
    DatabaseWatch& operator=(const DatabaseWatch&) = delete;

    void cancel() { m_state.reset(); }
    [[nodiscard]] bool isActive() const { return m_state && !m_state->stopped && m_state->database; }

private:
    struct State : QObject {
        QPointer<Database> database;
        QSet<QString> tables;
        Query query;
        DataHandler onData;
        ErrorHandler onError;
        bool running = false;
        bool again = false;
        bool stopped = false;

        void stop()
        {
            stopped = true;
            QObject::disconnect(database.data(), nullptr, this, nullptr);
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
