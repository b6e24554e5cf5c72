/*
 * Wraps each statement in a lambda that run() queues for the worker at once, returning a task for
 * its answer. The lambda owns the SQL and arguments, so the caller need not keep them. Answers
 * return through the calling thread's event loop, on the object callerContext() picks.
 */
#include "core/database/database_executor.h"

#include <QCoreApplication>
#include <QThread>

namespace orsel {

QObject* DatabaseExecutor::callerContext()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (application && application->thread() == QThread::currentThread())
        return application;
    // Rare: a database used from a thread of its own. The object lives as long as that thread.
    thread_local QObject threadContext;
    return &threadContext;
}

QCoro::Task<> DatabaseExecutor::afterAnswersPostedSoFar()
{
    auto state = std::make_shared<CallState<void>>();
    state->context = callerContext();
    // Queued although the thread is the same: a direct call would finish before the answers
    // already waiting there.
    QMetaObject::invokeMethod(
        state->context, [state] { state->finish(); }, Qt::QueuedConnection);
    return awaitCall<void>(std::move(state));
}

QCoro::Task<std::int64_t> DatabaseExecutor::execute(QString sql, SqlArguments arguments)
{
    return run([sql = std::move(sql), arguments = std::move(arguments)](SqliteConnection& connection) {
        return connection.execute(sql, arguments);
    });
}

QCoro::Task<std::int64_t> DatabaseExecutor::insert(QString sql, SqlArguments arguments)
{
    return run([sql = std::move(sql), arguments = std::move(arguments)](SqliteConnection& connection) {
        connection.execute(sql, arguments);
        // Read in the same job, before another job's insert can change the connection's last
        // rowid.
        return connection.lastInsertRowId();
    });
}

QCoro::Task<std::vector<std::int64_t>> DatabaseExecutor::executeBatch(QString sql, std::vector<SqlArguments> rows)
{
    return run([sql = std::move(sql), rows = std::move(rows)](SqliteConnection& connection) {
        SqlitePreparedStatement statement = connection.prepare(sql);
        // One count per argument list, in order; a row that throws ends the batch without counts.
        std::vector<std::int64_t> changed;
        changed.reserve(rows.size());
        for (const SqlArguments& row : rows)
            changed.push_back(statement.execute(row));
        return changed;
    });
}

}  // namespace orsel
