/*
 * Runs all SQLite work on one worker thread and decides in which order it gets there. A statement
 * is posted straight away, or waits in m_held while the file is opening, a transaction is active
 * or others are already waiting; admitHeld lets the line move on. A transaction's own statements
 * go around that line. After a job, the tables it committed to are announced through
 * tablesUpdated, together with fresh results for the registered queries. close() takes its place
 * in the line, whereas stopWorker() refuses whatever still waits.
 */
#include "core/database/database.h"

#include "core/database/database_error.h"

#include <QMetaObject>

#include <map>

#include <sqlite3.h>

namespace orsel {

// Lives with the worker thread; touched only there once the thread runs.
struct Database::WorkerState {
    // Null until the opening succeeds and again after a close; jobs that arrive then fail with
    // openError or the closed error.
    std::unique_ptr<SqliteConnection> connection;
    std::exception_ptr openError;
    QPointer<Database> owner;
    std::map<quint64, PushedQuery> pushedQueries;

    void run(WorkerJob& job)
    {
        std::exception_ptr error = openError;
        if (!error && !connection)
            error = std::make_exception_ptr(databaseClosedError());
        if (!error) {
            try {
                job.work(*connection);
            } catch (...) {
                error = std::current_exception();
            }
            // Runs even when the job threw, since it may have committed something before failing.
            announceCommittedWrites();
        }
        job.complete(error);
    }

    // Posted before the job's result, so listeners hear of a commit before its caller resumes.
    // The watch queries that read a written table run here at once, on the state just committed,
    // and travel with the notice: the watch then needs no second trip to the worker.
    void announceCommittedWrites()
    {
        QSet<QString> tables = connection->takeCommittedWrites();
        if (tables.isEmpty() || !owner)
            return;
        PushedResults results;
        for (auto& [id, query] : pushedQueries) {
            if (!query.tables.intersects(tables))
                continue;
            try {
                results.emplace(id, query.run(*connection));
            } catch (...) {
                // Left to the watch's own run, which reports the failure.
            }
        }
        QMetaObject::invokeMethod(
            owner.data(),
            [owner = owner, tables = std::move(tables), results = std::move(results)]() mutable {
                // Checked again because the database can be destroyed while this call is queued.
                if (!owner)
                    return;
                // The results can be taken only while the signal is being delivered; afterwards
                // they are cleared, so none outlives the commit it belongs to. A listener may
                // destroy the database, hence the second check before clearing.
                owner->m_pushedResults = std::move(results);
                Q_EMIT owner->tablesUpdated(tables);
                if (owner)
                    owner->m_pushedResults.clear();
            },
            Qt::QueuedConnection);
    }
};

namespace {

std::exception_ptr closedError()
{
    return std::make_exception_ptr(databaseClosedError());
}

}  // namespace

DatabaseTransaction::DatabaseTransaction(Database& database) : m_database(&database) {}

void DatabaseTransaction::submit(WorkerJob job)
{
    if (m_ended || !m_database) {
        job.complete(std::make_exception_ptr(
            DatabaseError(SQLITE_MISUSE, QStringLiteral("The transaction has already ended."))));
        return;
    }
    // Posted directly: through Database::submit the statement would be held behind the very
    // transaction it belongs to, and neither would ever finish.
    m_database->post(std::move(job));
}

Database::Database(DatabaseOpening opening, QObject* parent) : QObject(parent), m_state(std::make_shared<WorkerState>())
{
    m_state->owner = this;
    m_thread.setObjectName(QStringLiteral("database"));
    m_thread.start();
    // The file work starts on the next turn of the event loop, so construction never waits for it.
    auto shared = std::make_shared<DatabaseOpening>(std::move(opening));
    QMetaObject::invokeMethod(
        this, [this, shared] { [[maybe_unused]] auto opened = startOpening(std::move(*shared)); },
        Qt::QueuedConnection);
}

Database::~Database()
{
    stopWorker();
}

void Database::throwClosed()
{
    throw databaseClosedError();
}

QCoro::Task<> Database::startOpening(DatabaseOpening opening)
{
    // The coroutine can resume after the database is gone, so members are touched only once this
    // pointer has been checked.
    QPointer<Database> self(this);
    std::function<void(SqliteConnection&)> initialise = std::move(opening.initialise);
    QString path;
    std::exception_ptr error;
    try {
        path = co_await opening.preparePath();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || m_workerStopped)
        co_return;
    postToWorker([path, error, initialise](WorkerState& state) {
        // A failure is kept rather than thrown, and every later job then completes with it.
        if (error) {
            state.openError = error;
            return;
        }
        try {
            auto connection = SqliteConnection::open(path, SqliteConnection::Mode::ReadWriteCreate);
            if (initialise)
                initialise(*connection);
            // Writes made while setting up the schema are dropped here, so they are not announced
            // as table changes.
            connection->discardWrites();
            state.connection = std::move(connection);
        } catch (...) {
            state.openError = std::current_exception();
        }
    });
    // The opening task has been posted but may not have run yet. That is enough, because the held
    // statements are posted behind it.
    m_opening = false;
    admitHeld();
}

QCoro::Task<> Database::opened()
{
    // An empty job takes the same path as a statement, so it waits for the opening and reports its
    // error.
    return run([](SqliteConnection&) {});
}

quint64 Database::addPushedQuery(PushedQuery query)
{
    const quint64 id = ++m_lastPushedQueryId;
    auto shared = std::make_shared<PushedQuery>(std::move(query));
    postToWorker([id, shared](WorkerState& state) { state.pushedQueries.emplace(id, std::move(*shared)); });
    return id;
}

void Database::removePushedQuery(quint64 id)
{
    if (m_workerStopped)
        return;
    postToWorker([id](WorkerState& state) { state.pushedQueries.erase(id); });
}

// Hands a result out once. Null means the query was not rerun for this notice, or that it failed,
// and the caller has to run it itself.
std::shared_ptr<const void> Database::takePushedResult(quint64 id)
{
    const auto found = m_pushedResults.find(id);
    if (found == m_pushedResults.end())
        return nullptr;
    std::shared_ptr<const void> result = std::move(found->second);
    m_pushedResults.erase(found);
    return result;
}

void Database::postToWorker(std::function<void(WorkerState&)> task)
{
    // The task holds its own reference to the state, which therefore stays valid even if the
    // Database goes first.
    m_thread.post([state = m_state, task = std::move(task)] { task(*state); });
}

void Database::postLastToWorker(std::function<void(WorkerState&)> task)
{
    m_thread.postLast([state = m_state, task = std::move(task)] { task(*state); });
}

void Database::post(WorkerJob job)
{
    postToWorker([job = std::move(job)](WorkerState& state) mutable { state.run(job); });
}

void Database::submit(WorkerJob job)
{
    if (m_closing) {
        job.complete(closedError());
        return;
    }
    // The check for a non-empty line keeps the order: a new statement must not overtake one that
    // is already waiting.
    if (m_opening || m_transactionActive || !m_held.empty()) {
        auto shared = std::make_shared<WorkerJob>(std::move(job));
        hold({false, [this, shared] { post(std::move(*shared)); }, [shared] { shared->complete(closedError()); }});
        return;
    }
    post(std::move(job));
}

void Database::hold(HeldEntry entry)
{
    m_held.push_back(std::move(entry));
}

void Database::admitHeld()
{
    // With a statement, a transaction and another statement waiting, the first is posted, the
    // second takes the turn and stops the loop, and the third stays until giveUpTransactionTurn.
    while (!m_held.empty() && !m_opening && !m_transactionActive) {
        HeldEntry entry = std::move(m_held.front());
        m_held.pop_front();
        // Set before admit, because the waiting coroutine may resume later and statements
        // submitted in between must already be held.
        if (entry.startsTransaction)
            m_transactionActive = true;
        entry.admit();
    }
}

QCoro::Task<> Database::takeTransactionTurn()
{
    QPointer<Database> self(this);
    if (m_closing)
        throwClosed();
    if (m_opening || m_transactionActive || !m_held.empty()) {
        auto turn = std::make_shared<QPromise<void>>();
        turn->start();
        QFuture<void> ready = turn->future();
        hold({true, [turn] { turn->finish(); },
              [turn] {
                  turn->setException(closedError());
                  turn->finish();
              }});
        co_await ready;
        if (!self)
            throwClosed();
    } else {
        m_transactionActive = true;
    }
}

void Database::giveUpTransactionTurn()
{
    // Cleared first, as admitHeld admits nothing while a transaction is active.
    m_transactionActive = false;
    admitHeld();
}

QCoro::Task<> Database::beginTransaction()
{
    QPointer<Database> self(this);
    co_await takeTransactionTurn();
    if (!self)
        throwClosed();
    try {
        DatabaseTransaction direct(*this);
        co_await direct.run([](SqliteConnection& connection) { connection.beginTransaction(); });
    } catch (...) {
        // Without this, a failed begin would leave the turn taken and every later statement held.
        if (self)
            giveUpTransactionTurn();
        throw;
    }
}

QCoro::Task<> Database::endTransaction(bool commit, std::exception_ptr failure)
{
    QPointer<Database> self(this);
    // Stays null for a successful commit. A failed commit puts its own error here, and a rollback
    // rethrows the body's failure at the end.
    std::exception_ptr error = failure;
    {
        DatabaseTransaction direct(*this);
        if (commit) {
            try {
                co_await direct.run([](SqliteConnection& connection) { connection.commitTransaction(); });
            } catch (...) {
                error = std::current_exception();
            }
        } else {
            try {
                co_await direct.run([](SqliteConnection& connection) { connection.rollbackTransaction(); });
            } catch (...) {
                // The body's failure is the one worth reporting.
            }
        }
    }
    // The turn is returned whatever the outcome, before the error is rethrown.
    if (self)
        giveUpTransactionTurn();
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> Database::close()
{
    // A second call waits for the first close instead of starting another.
    if (m_closing) {
        if (m_closedPromise)
            co_await m_closedPromise->future();
        co_return;
    }
    QPointer<Database> self(this);
    // From here on new statements and transactions are refused, while those already held still
    // run.
    m_closing = true;
    m_closedPromise = std::make_shared<QPromise<void>>();
    m_closedPromise->start();
    QFuture<void> done = m_closedPromise->future();
    Q_EMIT closed();
    auto finished = std::make_shared<QPromise<void>>();
    finished->start();
    QFuture<void> workerDone = finished->future();
    // Waits in line like a statement, so a transaction that is still open ends first.
    auto closeJob = [this, finished] {
        postLastToWorker([finished](WorkerState& state) {
            state.connection.reset();
            finished->finish();
        });
    };
    if (m_opening || m_transactionActive || !m_held.empty())
        hold({false, closeJob, closeJob});
    else
        closeJob();
    co_await workerDone;
    // The calls made before the close have run, but their answers may still be on their way
    // when the worker is already done: a caller that closes and then lets go of the database
    // must not leave a coroutine waiting for an answer nobody delivers.
    co_await afterAnswersPostedSoFar();
    if (self) {
        m_thread.wait();
        m_workerStopped = true;
        m_closedPromise->finish();
    }
    co_await done;
}

void Database::stopWorker()
{
    if (m_workerStopped)
        return;
    m_closing = true;
    m_workerStopped = true;
    std::deque<HeldEntry> held;
    // Swapped out first, so a refusal that reaches back into the database cannot change the list
    // being walked.
    held.swap(m_held);
    for (HeldEntry& entry : held)
        entry.refuse();
    postLastToWorker([](WorkerState& state) { state.connection.reset(); });
    m_thread.wait();
    // Releases callers still waiting in close(), which can no longer finish the promise itself
    // once the database is gone.
    if (m_closedPromise && !m_closedPromise->future().isFinished())
        m_closedPromise->finish();
}

}  // namespace orsel
