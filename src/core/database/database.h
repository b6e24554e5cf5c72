#pragma once

#include "core/database/database_executor.h"
#include "core/database/database_worker_thread.h"

#include <QCoroFuture>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QPointer>
#include <QSet>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>

namespace orsel {

class Database;

// The executor of one open transaction: its statements go straight to the worker, ahead of
// everything that others queued on the database meanwhile. Valid only inside the body.
class DatabaseTransaction final : public DatabaseExecutor {
public:
    explicit DatabaseTransaction(Database& database);

    [[nodiscard]] bool isOpen() const { return !m_ended; }

protected:
    void submit(WorkerJob job) override;

private:
    friend class Database;

    QPointer<Database> m_database;
    bool m_ended = false;
};

// How a database gets its connection: preparePath runs on the caller's thread (file moves and
// the like) and answers the file path; initialise runs on the worker right after the connection
// opened (schema creation and upgrades). A failure of either fails every statement, for good.
struct DatabaseOpening {
    std::function<QCoro::Task<QString>()> preparePath;
    std::function<void(SqliteConnection&)> initialise;
};

// A SQLite database whose connection lives on a worker thread of its own. Opening starts on the
// event loop's next turn after construction and every statement waits for it. Statements run one after another in the
// order they are issued; while a transaction is open, statements from elsewhere wait until it ends. tablesUpdated() is
// emitted after every committed write, naming the tables it wrote.
class Database : public QObject, public DatabaseExecutor {
    Q_OBJECT

public:
    explicit Database(DatabaseOpening opening, QObject* parent = nullptr);
    ~Database() override;

    // Runs body(DatabaseTransaction&) -> QCoro::Task<T> on this thread while its statements run on
    // the worker, then commits. Any failure (of the body, a statement or the commit) rolls every
    // change back and is rethrown. Do not issue statements through the database itself inside the
    // body and await them: they wait for the transaction to end.
    template <typename Body>
    auto transaction(Body body) -> QCoro::Task<typename std::invoke_result_t<Body&, DatabaseTransaction&>::value_type>
    {
        using Result = typename std::invoke_result_t<Body&, DatabaseTransaction&>::value_type;
        QPointer<Database> self(this);
        co_await beginTransaction();
        if (!self)
            throwClosed();
        DatabaseTransaction transaction(*this);
        std::exception_ptr failure;
        std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
        try {
            if constexpr (std::is_void_v<Result>)
                co_await body(transaction);
            else
                result.emplace(co_await body(transaction));
        } catch (...) {
            failure = std::current_exception();
        }
        transaction.m_ended = true;
        if (!self)
            throwClosed();
        co_await endTransaction(failure == nullptr, failure);
        if constexpr (!std::is_void_v<Result>)
            co_return std::move(*result);
    }

    // Runs work(SqliteConnection&) -> T on the worker inside a transaction of its own, begun and
    // committed in the same trip to the worker (rolled back, and the failure rethrown, when work or
    // the commit fails). It waits its turn like any transaction, and hands the turn on as soon as
    // it is queued on the worker. For a change whose statements need nothing from this thread
    // between them: one hand-off where transaction() takes three.
    template <typename Work>
    auto transactionOnWorker(Work work) -> QCoro::Task<std::invoke_result_t<Work&, SqliteConnection&>>
    {
        using Result = std::invoke_result_t<Work&, SqliteConnection&>;
        QPointer<Database> self(this);
        co_await takeTransactionTurn();
        if (!self)
            throwClosed();
        // A commit that fails has rolled back already; rolling back again then does nothing.
        auto whole = [work = std::move(work)](SqliteConnection& connection) mutable -> Result {
            connection.beginTransaction();
            try {
                if constexpr (std::is_void_v<Result>) {
                    work(connection);
                    connection.commitTransaction();
                } else {
                    Result result = work(connection);
                    connection.commitTransaction();
                    return result;
                }
            } catch (...) {
                connection.rollbackTransaction();
                throw;
            }
        };
        // The whole transaction is one job and the worker runs its jobs one after another, so what
        // comes next (statements, the next transaction) may queue behind it on the worker at once,
        // while it runs, rather than once this thread has heard that it ended.
        QCoro::Task<Result> running = DatabaseTransaction(*this).run(std::move(whole));
        giveUpTransactionTurn();
        co_return co_await std::move(running);
    }

    // Completes once the connection has opened, or fails with the error that keeps it from opening
    // (the same error every statement then fails with).
    QCoro::Task<> opened();

    // Lets every statement issued so far finish, then closes the connection and ends the worker.
    // Later statements fail. Calling it again waits for the same closing.
    QCoro::Task<> close();
    [[nodiscard]] bool isClosed() const { return m_closing; }

    // A watch's query as the worker runs it right after a commit that wrote one of tables; its
    // result (a shared T) is handed to the watch with the commit's notice. Watches only.
    struct PushedQuery {
        QSet<QString> tables;
        std::function<std::shared_ptr<const void>(SqliteConnection&)> run;
    };
    [[nodiscard]] quint64 addPushedQuery(PushedQuery query);
    void removePushedQuery(quint64 id);
    // During tablesUpdated(): the result the worker computed for that query on this commit, if any.
    [[nodiscard]] std::shared_ptr<const void> takePushedResult(quint64 id);

Q_SIGNALS:
    void tablesUpdated(const QSet<QString>& tables);
    void closed();

protected:
    void submit(WorkerJob job) override;
    // Ends the worker after the job it runs (queued and held work is refused). A subclass whose
    // members the worker's jobs read calls it in its own destructor, before those members go.
    void stopWorker();

private:
    friend class DatabaseTransaction;
    struct WorkerState;
    struct HeldEntry {
        bool startsTransaction = false;
        std::function<void()> admit;
        std::function<void()> refuse;
    };

    [[noreturn]] static void throwClosed();
    QCoro::Task<> startOpening(DatabaseOpening opening);
    // Waits until no other transaction is open or waiting before this one, then holds the turn.
    QCoro::Task<> takeTransactionTurn();
    void giveUpTransactionTurn();
    QCoro::Task<> beginTransaction();
    // Commits (or rolls back) the open transaction; throws failure, or the commit's own error.
    QCoro::Task<> endTransaction(bool commit, std::exception_ptr failure);
    void post(WorkerJob job);
    void postToWorker(std::function<void(WorkerState&)> task);
    // The worker ends after this task.
    void postLastToWorker(std::function<void(WorkerState&)> task);
    void hold(HeldEntry entry);
    void admitHeld();

    std::shared_ptr<WorkerState> m_state;
    DatabaseWorkerThread m_thread;
    std::deque<HeldEntry> m_held;
    bool m_opening = true;
    bool m_transactionActive = false;
    bool m_closing = false;
    bool m_workerStopped = false;
    std::shared_ptr<QPromise<void>> m_closedPromise;
    using PushedResults = std::map<quint64, std::shared_ptr<const void>>;
    PushedResults m_pushedResults;
    quint64 m_lastPushedQueryId = 0;
};

}  // namespace orsel
