/*
 * Compiles one SQL text up front, then executes it repeatedly with fresh values, so each run costs
 * only a reset, the binds and the steps. Each failure is thrown with the SQL text attached.
 */
#include "features/memos/data/memo_merge_statement.h"

#include <sqlite3.h>

namespace orsel {

MemoMergeStatement::MemoMergeStatement(SqliteConnection& connection, const QByteArray& sql) : m_connection(connection)
{
    const int result = sqlite3_prepare_v3(connection.handle(), sql.constData(), static_cast<int>(sql.size()),
                                          SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr);
    if (result != SQLITE_OK)
        throwSqliteError(connection.handle(), result, QString::fromUtf8(sql));
}

MemoMergeStatement::~MemoMergeStatement()
{
    sqlite3_finalize(m_statement);
}

std::int64_t MemoMergeStatement::run(const std::vector<MergeValue>& values)
{
    // The result is ignored because reset only repeats the error of the previous run, which that
    // run already threw.
    sqlite3_reset(m_statement);
    // A monostate value binds nothing below, so it is NULL only because the previous row's
    // bindings are cleared here.
    sqlite3_clear_bindings(m_statement);
    int index = 1;
    for (const MergeValue& value : values) {
        int result = SQLITE_OK;
        if (const auto* number = std::get_if<std::int64_t>(&value))
            result = sqlite3_bind_int64(m_statement, index, *number);
        else if (const auto* real = std::get_if<double>(&value))
            result = sqlite3_bind_double(m_statement, index, *real);
        else if (const auto* text = std::get_if<QByteArray>(&value))
            result = sqlite3_bind_text64(m_statement, index, text->constData(),
                                         static_cast<sqlite3_uint64>(text->size()), SQLITE_STATIC, SQLITE_UTF8);
        if (result != SQLITE_OK)
            throwSqliteError(m_connection.handle(), result, QString::fromUtf8(sqlite3_sql(m_statement)));
        ++index;
    }
    // Result rows are stepped over and discarded; the loop ends at SQLITE_DONE or an error.
    int result = SQLITE_ROW;
    while (result == SQLITE_ROW)
        result = sqlite3_step(m_statement);
    if (result != SQLITE_DONE) {
        const QString sql = QString::fromUtf8(sqlite3_sql(m_statement));
        throwSqliteError(m_connection.handle(), result, sql);
    }
    // Rows changed by triggers are not counted.
    return sqlite3_changes64(m_connection.handle());
}

}  // namespace orsel
