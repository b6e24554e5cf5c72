/*
 * Builds the SQL text and the bound values for the common operations on one table, using its
 * TableDefinition and the present columns of a companion row. Most public methods build both at
 * once and move them into the executor, which returns the task; two variants work directly on a
 * connection for code already on the worker. The private builders share one rule: values are
 * appended in the order in which their question marks appear in the text. Column and table names
 * are quoted into the text, while values are always bound.
 */
#pragma once

#include "core/database/database_error.h"
#include "core/database/database_executor.h"
#include "core/database/table_schema.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace orsel {

// On a conflict Plain fails, OrIgnore leaves the stored row alone, and OrReplace deletes the
// stored row before inserting. After OrReplace, columns absent from the new row therefore hold
// their defaults, whereas insertOnConflictUpdate() keeps their stored values.
enum class InsertMode { Plain, OrIgnore, OrReplace };

// Gives back a task that fails with the error. The co_return is never reached, but it makes this a
// coroutine: the throw is then kept in the task and met on awaiting it, not at the call. T needs a
// default constructor for that line to compile.
template <typename T> QCoro::Task<T> failedTask(std::exception_ptr error)
{
    std::rethrow_exception(error);
    co_return T{};
}

// The generic operations on one table, through the executor given to each call (the database or
// an open transaction). Companion is the table's partial row; Companion::Record its row record.
template <typename Companion> class TableAccessor final {
public:
    using Record = typename Companion::Record;

    [[nodiscard]] const TableDefinition& definition() const { return Record::table(); }

    // Inserts the present columns; a missing required column is refused before SQLite. Answers the rowid.
    // The statement text is built outside any coroutine frame: GCC 12 mishandles such locals.
    QCoro::Task<std::int64_t> insert(DatabaseExecutor& executor, const Companion& row,
                                     InsertMode mode = InsertMode::Plain) const
    {
        // This method is no coroutine, so a throw would escape at the call itself. Wrapping it in
        // a failed task lets callers meet this refusal in the same place as errors from the
        // database.
        try {
            row.checkInsertable();
        } catch (...) {
            return failedTask<std::int64_t>(std::current_exception());
        }
        const char* verb = mode == InsertMode::OrIgnore    ? "INSERT OR IGNORE INTO "
                           : mode == InsertMode::OrReplace ? "INSERT OR REPLACE INTO "
                                                           : "INSERT INTO ";
        Statement statement = insertText(QString::fromUtf8(verb), row.presentColumns());
        // Text and values are moved out of here, so the companion row need not outlive the call.
        return executor.insert(std::move(statement.sql), std::move(statement.arguments));
    }

    // Inserts, or on a conflict of the key columns (the primary key unless given) updates the
    // columns present in the row.
    QCoro::Task<std::int64_t> insertOnConflictUpdate(DatabaseExecutor& executor, const Companion& row,
                                                     std::vector<const char*> conflictColumns = {}) const
    {
        // As in insert(), a refused row becomes a failed task and no SQL is built.
        try {
            row.checkInsertable();
        } catch (...) {
            return failedTask<std::int64_t>(std::current_exception());
        }
        Statement statement = upsertText(row.presentColumns(), std::move(conflictColumns));
        return executor.insert(std::move(statement.sql), std::move(statement.arguments));
    }
    // The same, on the worker, inside work that already runs there.
    void insertOnConflictUpdate(SqliteConnection& connection, const Companion& row,
                                std::vector<const char*> conflictColumns = {}) const
    {
        // There is no task to carry an error here, so a refused row throws straight to the calling
        // work.
        row.checkInsertable();
        const Statement statement = upsertText(row.presentColumns(), std::move(conflictColumns));
        connection.execute(statement.sql, statement.arguments);
    }

    // Writes the present columns to every row the filter matches; answers the rows changed.
    QCoro::Task<std::int64_t> update(DatabaseExecutor& executor, const Companion& row, const SqlFilter& filter) const
    {
        Statement statement = updateText(row.presentColumns(), filter);
        // Empty text means that the row has no present columns, and an UPDATE without assignments
        // is not valid SQL. The answer 0 still goes through the executor, and no row is touched.
        if (statement.sql.isEmpty())
            return executor.run([](SqliteConnection&) { return std::int64_t{0}; });
        return executor.execute(std::move(statement.sql), std::move(statement.arguments));
    }

    // Deletes the rows the filter matches (every row for an empty filter); answers the rows deleted.
    QCoro::Task<std::int64_t> remove(DatabaseExecutor& executor, const SqlFilter& filter = {}) const
    {
        SqlArguments arguments;
        // whereText() fills the arguments while the text is put together, so they may be moved
        // only in the following statement.
        QString sql = QLatin1String("DELETE FROM ") + tableName() + whereText(filter, arguments) + QLatin1Char(';');
        return executor.execute(std::move(sql), std::move(arguments));
    }

    QCoro::Task<std::vector<Record>> select(DatabaseExecutor& executor, const SqlFilter& filter = {},
                                            const std::vector<SqlOrder>& order = {},
                                            std::optional<int> limit = {}) const
    {
        SqlArguments arguments;
        QString sql = selectText(filter, order, limit, arguments);
        // Filter, order and limit are used up before the task is returned; the references need not
        // live until it finishes.
        return executor.select(std::move(sql), std::move(arguments),
                               [](const SqliteRow& row) { return Record::fromRow(row); });
    }

    // The same query as a function of the connection, for work that already runs on the worker
    // (a watch's re-run right after a commit).
    [[nodiscard]] std::function<std::vector<Record>(SqliteConnection&)>
    workerSelect(const SqlFilter& filter, const std::vector<SqlOrder>& order = {}) const
    {
        SqlArguments arguments;
        QString sql = selectText(filter, order, std::nullopt, arguments);
        // The function owns its text and values, so it can run repeatedly after the filter is
        // gone. Each run starts with an empty list and lets errors through to its caller.
        return [sql = std::move(sql), arguments = std::move(arguments)](SqliteConnection& connection) {
            std::vector<Record> rows;
            connection.query(sql, arguments, [&](const SqliteRow& row) { rows.push_back(Record::fromRow(row)); });
            return rows;
        };
    }

    // Exactly one matching row, else a DatabaseNoSingleRowError.
    QCoro::Task<Record> single(DatabaseExecutor& executor, SqlFilter filter) const
    {
        // Two rows are enough to tell one match from several: with 1,000 matches only two are
        // read. The filter is taken by value so that the coroutine's frame holds it while it
        // waits.
        std::vector<Record> rows = co_await select(executor, std::move(filter), std::vector<SqlOrder>(), 2);
        if (rows.size() != 1)
            throw DatabaseNoSingleRowError(1 /* SQLITE_ERROR */,
                                           QStringLiteral("Expected exactly one row of \"%1\", found %2.")
                                               .arg(QString::fromUtf8(definition().name),
                                                    rows.empty() ? QStringLiteral("none") : QStringLiteral("several")));
        co_return std::move(rows.front());
    }

    // The one matching row or none; several rows fail as in single().
    QCoro::Task<std::optional<Record>> singleOrNone(DatabaseExecutor& executor, SqlFilter filter) const
    {
        std::vector<Record> rows = co_await select(executor, std::move(filter), std::vector<SqlOrder>(), 2);
        // The limit of 2 makes any size above 1 mean several, not an exact count.
        if (rows.size() > 1)
            throw DatabaseNoSingleRowError(1 /* SQLITE_ERROR */,
                                           QStringLiteral("Expected at most one row of \"%1\", found several.")
                                               .arg(QString::fromUtf8(definition().name)));
        if (rows.empty())
            co_return std::nullopt;
        co_return std::move(rows.front());
    }

    // The SELECT text of select(), for watch queries and the like.
    [[nodiscard]] QString selectText(const SqlFilter& filter, const std::vector<SqlOrder>& order,
                                     std::optional<int> limit, SqlArguments& arguments) const
    {
        // The filter's values are appended here, before the limit's. A filter with one value and a
        // limit of 2 thus ends with two arguments: the filter's value, then 2.
        QString sql = QLatin1String("SELECT ") + columnList(definition()) + QLatin1String(" FROM ") + tableName() +
                      whereText(filter, arguments);
        if (!order.empty()) {
            QStringList terms;
            // Terms keep the order given: the first sorts, and later ones only decide between
            // equal rows.
            for (const SqlOrder& term : order)
                terms << quoteIdentifier(QString::fromUtf8(term.column)) +
                             (term.descending ? QLatin1String(" DESC") : QLatin1String(" ASC"));
            sql += QLatin1String(" ORDER BY ") + terms.join(QLatin1String(", "));
        }
        if (limit) {
            // The limit is bound rather than written out, so queries that differ only in it have
            // the same text and can share one cached statement.
            sql += QLatin1String(" LIMIT ?");
            arguments.push_back(std::int64_t{*limit});
        }
        return sql + QLatin1Char(';');
    }

private:
    [[nodiscard]] QString tableName() const { return quoteIdentifier(QString::fromUtf8(definition().name)); }

    // Appends to the arguments and never clears them, so it has to be called when the values of
    // all earlier marks are already in the list. An empty filter adds neither text nor values.
    static QString whereText(const SqlFilter& filter, SqlArguments& arguments)
    {
        if (filter.isEmpty())
            return {};
        arguments.insert(arguments.end(), filter.arguments().begin(), filter.arguments().end());
        return QLatin1String(" WHERE ") + filter.sql();
    }

    // The number and order of the arguments must match the question marks in sql, because binding
    // goes purely by position.
    struct Statement {
        QString sql;
        SqlArguments arguments;
    };
    using Columns = std::vector<std::pair<QString, SqlValue>>;

    // For present columns a and b this gives INSERT INTO t (a, b) VALUES (?, ?); with the values
    // of a and b in that order. Absent columns are not named, which leaves them to their defaults.
    [[nodiscard]] Statement insertText(const QString& verb, const Columns& columns) const
    {
        QStringList names;
        QStringList marks;
        Statement statement;
        for (const auto& column : columns) {
            names << quoteIdentifier(column.first);
            marks << QStringLiteral("?");
            statement.arguments.push_back(column.second);
        }
        statement.sql = verb + tableName();
        // SQL does not allow an empty column list, so a row without present columns takes this
        // form.
        if (names.isEmpty())
            statement.sql += QLatin1String(" DEFAULT VALUES;");
        else
            statement.sql += QLatin1String(" (") + names.join(QLatin1String(", ")) + QLatin1String(") VALUES (") +
                             marks.join(QLatin1String(", ")) + QLatin1String(");");
        return statement;
    }

    [[nodiscard]] Statement upsertText(const Columns& columns, std::vector<const char*> conflictColumns) const
    {
        Statement statement = insertText(QStringLiteral("INSERT INTO "), columns);
        // No columns given means a conflict on the primary key. SQLite accepts the conflict
        // columns only if a primary key or unique index covers exactly them.
        if (conflictColumns.empty())
            conflictColumns = definition().primaryKey;
        QStringList targets;
        for (const char* column : conflictColumns)
            targets << quoteIdentifier(QString::fromUtf8(column));
        QStringList assignments;
        for (const auto& column : columns) {
            const QString quoted = quoteIdentifier(column.first);
            // "excluded" is SQLite's name for the row that could not be inserted. Its values are
            // bound already, so the update part adds no arguments; columns absent from the row
            // keep what is stored.
            assignments << quoted + QLatin1String(" = excluded.") + quoted;
        }
        // Removes the semicolon that insertText() puts last, so that the conflict clause can
        // follow. Both places must change together.
        statement.sql.chop(1);
        statement.sql += QLatin1String(" ON CONFLICT(") + targets.join(QLatin1String(", ")) +
                         QLatin1String(") DO UPDATE SET ") + assignments.join(QLatin1String(", ")) + QLatin1Char(';');
        return statement;
    }

    [[nodiscard]] Statement updateText(const Columns& columns, const SqlFilter& filter) const
    {
        Statement statement;
        // The empty text is the sign that update() tests for.
        if (columns.empty())
            return statement;
        QStringList assignments;
        for (const auto& column : columns) {
            assignments << quoteIdentifier(column.first) + QLatin1String(" = ?");
            statement.arguments.push_back(column.second);
        }
        // The SET values are in the list before whereText() adds the filter's. Two present columns
        // and a filter with one value give three arguments, the filter's last, just as the marks
        // stand in the text.
        statement.sql = QLatin1String("UPDATE ") + tableName() + QLatin1String(" SET ") +
                        assignments.join(QLatin1String(", ")) + whereText(filter, statement.arguments) +
                        QLatin1Char(';');
        return statement;
    }
};

}  // namespace orsel
