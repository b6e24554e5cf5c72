#pragma once

#include "core/database/sql_value.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace orsel {

// Read access to the current row of a running statement; valid only inside the row callback.
class SqliteRow final {
public:
    explicit SqliteRow(sqlite3_stmt* statement) : m_statement(statement) {}

    [[nodiscard]] int columnCount() const;
    [[nodiscard]] QString columnName(int column) const;
    [[nodiscard]] bool isNull(int column) const;
    [[nodiscard]] SqlValue value(int column) const;

    // The typed readers fail with a DatabaseError when a NOT NULL read meets NULL, and the time
    // readers also when the stored number lies outside the years a time can hold.
    [[nodiscard]] QString text(int column) const;
    [[nodiscard]] std::optional<QString> optionalText(int column) const;
    // The UTF-8 bytes of a text column as SQLite holds them, valid until the next step: for
    // comparing many rows without converting each.
    [[nodiscard]] QByteArrayView utf8(int column) const;
    [[nodiscard]] std::int64_t integer(int column) const;
    [[nodiscard]] std::optional<std::int64_t> optionalInteger(int column) const;
    [[nodiscard]] double real(int column) const;
    [[nodiscard]] DateTime time(int column) const;
    [[nodiscard]] OptionalDateTime optionalTime(int column) const;

private:
    void requireValue(int column) const;

    sqlite3_stmt* m_statement = nullptr;
};

// One prepared statement; finalized when destroyed.
class SqliteStatement final {
public:
    SqliteStatement(sqlite3* connection, sqlite3_stmt* statement, QSet<QString> writtenTables)
        : m_connection(connection), m_statement(statement), m_writtenTables(writtenTables.begin(), writtenTables.end())
    {
    }
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Text and blobs are bound without a copy: the arguments must outlive the run, up to reset().
    void bind(std::span<const SqlValue> arguments);
    // Steps once: true while a row is available.
    bool step();
    void reset();
    [[nodiscard]] sqlite3_stmt* handle() const { return m_statement; }
    // The tables this statement writes, as SQLite reported while preparing it.
    [[nodiscard]] const QStringList& writtenTables() const { return m_writtenTables; }

private:
    sqlite3* m_connection = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    // A list: it is walked after every step, and walking a hash visits all of its buckets.
    QStringList m_writtenTables;
};

class SqliteConnection;

// A statement of the connection's cache, for running many times in a row on the worker (every row
// of a page, say): prepared once, its values bound as they stand (Utf8Text without converting), its
// writes noted like those of every other statement. Valid while its connection is open.
class SqlitePreparedStatement final {
public:
    // Binds, steps to the end and resets; answers the number of rows changed.
    std::int64_t execute(std::span<const SqlValue> arguments);
    // Binds and calls onRow for every row, then resets. An onRow that answers false stops the run there.
    template <typename OnRow> void query(const SqlArguments& arguments, OnRow&& onRow);

private:
    friend class SqliteConnection;
    SqlitePreparedStatement(SqliteConnection& connection, SqliteStatement& statement)
        : m_connection(&connection), m_statement(&statement)
    {
    }

    SqliteConnection* m_connection;
    SqliteStatement* m_statement;
};

// An open SQLite connection. Not thread-safe: one thread uses it at a time.
// Every value reaches SQLite as a bound parameter; SQL text comes from this program only.
class SqliteConnection final {
public:
    // ReadWrite never creates a file: for opening one that must already exist.
    enum class Mode { ReadWriteCreate, ReadWrite, ReadOnly };
    // How long a statement waits by default for a lock that another connection holds before it
    // fails as busy.
    static constexpr int kBusyTimeoutMs = 5000;

    // busyTimeoutMs 0: a lock held elsewhere fails a statement at once.
    [[nodiscard]] static std::unique_ptr<SqliteConnection> open(const QString& path, Mode mode,
                                                                int busyTimeoutMs = kBusyTimeoutMs);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs a statement that returns no rows; answers the number of rows it changed.
    std::int64_t execute(const QString& sql, const SqlArguments& arguments = {});
    // Runs a query and calls onRow for every row (or until onRow answers false).
    template <typename OnRow> void query(const QString& sql, const SqlArguments& arguments, OnRow&& onRow)
    {
        prepare(sql).query(arguments, std::forward<OnRow>(onRow));
    }
    // The cached statement of sql, prepared on first use.
    [[nodiscard]] SqlitePreparedStatement prepare(const QString& sql) { return {*this, prepared(sql)}; }

    [[nodiscard]] int userVersion();
    // The version is a number of this program, never outside input.
    void setUserVersion(int version);
    [[nodiscard]] std::int64_t lastInsertRowId() const;
    [[nodiscard]] bool isAutocommit() const;
    [[nodiscard]] const QString& path() const { return m_path; }

    // Transactions of the typed layer. A failed commit rolls back before it rethrows.
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();

    // Tables written by statements that have been committed since the last take; empty while a
    // transaction is open. Writes of a rolled-back transaction are dropped.
    [[nodiscard]] QSet<QString> takeCommittedWrites();
    void discardWrites() { m_writtenTables.clear(); }

    [[nodiscard]] sqlite3* handle() const { return m_connection; }

private:
    friend class SqlitePreparedStatement;
    class StatementScope final {
    public:
        explicit StatementScope(SqliteStatement& statement) : m_statement(statement) {}
        ~StatementScope() { m_statement.reset(); }
        StatementScope(const StatementScope&) = delete;
        StatementScope& operator=(const StatementScope&) = delete;

    private:
        SqliteStatement& m_statement;
    };

    SqliteConnection(sqlite3* connection, QString path);
    SqliteStatement& prepared(const QString& sql);
    void noteWrites(const SqliteStatement& statement);
    static int authorize(void* self, int action, const char* first, const char* second, const char* database,
                         const char* trigger);

    sqlite3* m_connection = nullptr;
    QString m_path;
    QHash<QString, std::shared_ptr<SqliteStatement>> m_statements;
    // The same statements by the text buffer of their cached key. A key holds its buffer, so a caller
    // passing a copy of it (a literal or a static string, mostly) finds its statement without hashing
    // the text. SQL text is never QString::fromRawData over a buffer that is reused.
    QHash<std::pair<const QChar*, qsizetype>, SqliteStatement*> m_statementsByBuffer;
    QSet<QString> m_preparingWrites;
    bool m_preparing = false;
    bool m_inTransaction = false;
    QSet<QString> m_writtenTables;
};

template <typename OnRow> void SqlitePreparedStatement::query(const SqlArguments& arguments, OnRow&& onRow)
{
    SqliteConnection::StatementScope scope(*m_statement);
    m_statement->bind(arguments);
    while (m_statement->step()) {
        if constexpr (std::is_same_v<std::invoke_result_t<OnRow&, const SqliteRow&>, bool>) {
            if (!onRow(SqliteRow(m_statement->handle())))
                break;
        } else {
            onRow(SqliteRow(m_statement->handle()));
        }
    }
    m_connection->noteWrites(*m_statement);
}

// Throws the DatabaseError of a failed SQLite call on this connection.
[[noreturn]] void throwSqliteError(sqlite3* connection, int resultCode, const QString& context);

}  // namespace orsel
