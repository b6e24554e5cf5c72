#include "core/database/database_executor.h"

namespace orsel {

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
        return connection.lastInsertRowId();
    });
}

}  // namespace orsel
