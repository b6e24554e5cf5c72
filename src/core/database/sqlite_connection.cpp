/*
 * Runs SQL on one SQLite connection and turns failures into DatabaseError. SQL text goes to
 * prepared(), which compiles it once and caches the statement; a run then binds the arguments,
 * steps through the rows and resets the statement when its scope ends. SqliteRow reads the columns
 * of the row the statement stands on. While a statement is compiled, authorize() collects the
 * tables it writes; noteWrites() adds them to the connection's set after a completed run, and
 * takeCommittedWrites() hands that set out once no transaction is open.
 */
#include "core/database/sqlite_connection.h"

#include "core/database/database_error.h"

#include <sqlite3.h>

namespace orsel {

// With a connection, code and message come from SQLite's record of its latest failed call, so this
// must run before another call on the connection overwrites them. Without one, only the general
// text for resultCode is available.
void throwSqliteError(sqlite3* connection, int resultCode, const QString& context)
{
    int extended = resultCode;
    QString message = QString::fromUtf8(sqlite3_errstr(resultCode));
    if (connection) {
        extended = sqlite3_extended_errcode(connection);
        message = QString::fromUtf8(sqlite3_errmsg(connection));
    }
    if (!context.isEmpty())
        message += QStringLiteral(" (while running: %1)").arg(context);
    throw DatabaseError(extended, message);
}

// --- SqliteRow ---

int SqliteRow::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString SqliteRow::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

bool SqliteRow::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

// Follows the type SQLite stored in this row, not the declared column type, so one column can give
// different alternatives from row to row. NULL ends in the default branch as std::monostate.
SqlValue SqliteRow::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return std::int64_t{sqlite3_column_int64(m_statement, column)};
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_TEXT:
        return text(column);
    case SQLITE_BLOB: {
        // The pointer is fetched before the length, and QByteArray copies the bytes, because
        // SQLite's buffer is gone after the next step.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        return QByteArray(data, sqlite3_column_bytes(m_statement, column));
    }
    default:
        return {};
    }
}

// SQLite's own readers turn NULL into 0 or no text without an error; this check is what makes a
// NULL visible to the caller.
void SqliteRow::requireValue(int column) const
{
    if (isNull(column))
        throw DatabaseError(SQLITE_MISMATCH,
                            QStringLiteral("Unexpected null in column \"%1\".").arg(columnName(column)));
}

// Text is read before its type is asked: SQLite answers no text only for NULL (or an empty blob,
// or no memory), so most reads make one call fewer.
QString SqliteRow::text(int column) const
{
    // The text call must come before sqlite3_column_bytes: it may convert the value to UTF-8, and
    // only then is the byte count that of the converted text.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (!data)
        requireValue(column);
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
}

// Gives a view into SQLite's buffer without a copy. Reading the same column as another type may
// convert the value and move that buffer, so the view should be used up first.
QByteArrayView SqliteRow::utf8(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (!data)
        requireValue(column);
    return QByteArrayView(data, sqlite3_column_bytes(m_statement, column));
}

std::optional<QString> SqliteRow::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

std::int64_t SqliteRow::integer(int column) const
{
    requireValue(column);
    return sqlite3_column_int64(m_statement, column);
}

std::optional<std::int64_t> SqliteRow::optionalInteger(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return sqlite3_column_int64(m_statement, column);
}

double SqliteRow::real(int column) const
{
    requireValue(column);
    return sqlite3_column_double(m_statement, column);
}

DateTime SqliteRow::time(int column) const
{
    // integer() has already refused NULL, so an empty result here means a number that DateTime
    // cannot hold.
    if (const std::optional<DateTime> time = DateTime::fromStoredSeconds(integer(column)))
        return *time;
    throw DatabaseError(
        SQLITE_RANGE,
        QStringLiteral("The time in column \"%1\" lies outside the supported years.").arg(columnName(column)));
}

OptionalDateTime SqliteRow::optionalTime(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return time(column);
}

// --- SqliteStatement ---

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::bind(std::span<const SqlValue> arguments)
{
    // SQLite treats an unbound parameter as NULL without complaint. With three marks and two
    // values the third column would silently become NULL, so a count that differs is refused
    // before anything is bound.
    const int expected = sqlite3_bind_parameter_count(m_statement);
    if (expected != static_cast<int>(arguments.size()))
        throw DatabaseError(SQLITE_RANGE, QStringLiteral("The statement takes %1 values, %2 were given: %3")
                                              .arg(expected)
                                              .arg(arguments.size())
                                              .arg(QString::fromUtf8(sqlite3_sql(m_statement))));
    // SQLite numbers its parameters from 1, not 0.
    int index = 1;
    for (const SqlValue& argument : arguments) {
        int result = SQLITE_OK;
        if (const auto* number = std::get_if<std::int64_t>(&argument)) {
            result = sqlite3_bind_int64(m_statement, index, *number);
        } else if (const auto* real = std::get_if<double>(&argument)) {
            result = sqlite3_bind_double(m_statement, index, *real);
        } else if (const auto* text = std::get_if<QString>(&argument)) {
            const QByteArray utf8 = text->toUtf8();
            // The converted bytes die at the end of this branch, so SQLITE_TRANSIENT makes SQLite
            // take its own copy. The Utf8Text and blob branches pass SQLITE_STATIC instead and
            // point straight into the arguments.
            result = sqlite3_bind_text64(m_statement, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (const auto* utf8 = std::get_if<Utf8Text>(&argument)) {
            // A null pointer would bind NULL; empty text stays text.
            result = sqlite3_bind_text64(m_statement, index, utf8->bytes.isNull() ? "" : utf8->bytes.constData(),
                                         static_cast<sqlite3_uint64>(utf8->bytes.size()), SQLITE_STATIC, SQLITE_UTF8);
        } else if (const auto* blob = std::get_if<QByteArray>(&argument)) {
            result = sqlite3_bind_blob64(m_statement, index, blob->constData(),
                                         static_cast<sqlite3_uint64>(blob->size()), SQLITE_STATIC);
        } else {
            result = sqlite3_bind_null(m_statement, index);
        }
        if (result != SQLITE_OK)
            throwSqliteError(m_connection, result, QString::fromUtf8(sqlite3_sql(m_statement)));
        ++index;
    }
}

// Busy, constraint and other failures throw, so false means that the statement ran to its end.
bool SqliteStatement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    throwSqliteError(m_connection, result, QString::fromUtf8(sqlite3_sql(m_statement)));
}

void SqliteStatement::reset()
{
    // sqlite3_reset repeats the error of the last step, which step() has already thrown, so its
    // result is ignored. Clearing the bindings drops the pointers into the caller's arguments,
    // which may be destroyed right after the run.
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

// --- SqliteConnection ---

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString& path, Mode mode, int busyTimeoutMs)
{
    const int access = mode == Mode::ReadOnly    ? SQLITE_OPEN_READONLY
                       : mode == Mode::ReadWrite ? SQLITE_OPEN_READWRITE
                                                 : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    // NOMUTEX leaves out SQLite's lock per connection; in return two threads must never use the
    // connection at the same time.
    const int flags = access | SQLITE_OPEN_NOMUTEX;
    sqlite3* connection = nullptr;
    const int result = sqlite3_open_v2(path.toUtf8().constData(), &connection, flags, nullptr);
    if (result != SQLITE_OK) {
        // A failed open usually still yields a handle that holds the error and has to be closed.
        // Code and message are copied first, since closing frees them; closing a null handle does
        // nothing.
        const int extended = connection ? sqlite3_extended_errcode(connection) : result;
        const QString message =
            connection ? QString::fromUtf8(sqlite3_errmsg(connection)) : QString::fromUtf8(sqlite3_errstr(result));
        sqlite3_close_v2(connection);
        throw DatabaseError(extended, QStringLiteral("Could not open %1: %2").arg(path, message));
    }
    sqlite3_extended_result_codes(connection, 1);
    // Another connection to the file (a legacy check, a program that is just ending) may hold a lock
    // for a moment; waiting a bounded time beats failing the whole database at once.
    sqlite3_busy_timeout(connection, busyTimeoutMs);
    std::unique_ptr<SqliteConnection> opened(new SqliteConnection(connection, path));
    // SQLite keeps this raw pointer for its callbacks. It stays valid because the object lives on
    // the heap and cannot be copied or moved.
    sqlite3_set_authorizer(connection, &SqliteConnection::authorize, opened.get());
    return opened;
}

SqliteConnection::SqliteConnection(sqlite3* connection, QString path)
    : m_connection(connection), m_path(std::move(path))
{
}

SqliteConnection::~SqliteConnection()
{
    // The raw pointers go first, then the owning cache, which finalizes the statements. With
    // statements left over, sqlite3_close_v2 would put off the real closing.
    m_statementsByBuffer.clear();
    m_statements.clear();
    sqlite3_close_v2(m_connection);
}

// Never forbids anything; it only listens. SQLite calls it for each action it compiles, including
// those inside triggers, so a statement's tables also cover what its triggers write.
int SqliteConnection::authorize(void* self, int action, const char* first, const char*, const char* database,
                                const char*)
{
    auto* connection = static_cast<SqliteConnection*>(self);
    // SQLite may recompile a cached statement during a step after a schema change; outside
    // prepared() such reports are ignored.
    if (!connection->m_preparing || !first)
        return SQLITE_OK;
    if (action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE)
        return SQLITE_OK;
    if (database && qstrcmp(database, "main") != 0)
        return SQLITE_OK;
    const QString table = QString::fromUtf8(first);
    // Creating or dropping a table writes SQLite's own sqlite_ tables, which are not noted.
    if (!table.startsWith(QLatin1String("sqlite_")))
        connection->m_preparingWrites.insert(table);
    return SQLITE_OK;
}

// One statement exists per SQL text, so a text must not be run again from inside its own row
// callback.
SqliteStatement& SqliteConnection::prepared(const QString& sql)
{
    if (const auto same = m_statementsByBuffer.constFind({sql.constData(), sql.size()});
        same != m_statementsByBuffer.cend())
        return **same;
    // A hit here does not add the caller's buffer to the fast index: the cache does not hold that
    // buffer, and its address could later carry other text.
    if (const auto found = m_statements.constFind(sql); found != m_statements.cend())
        return **found;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    m_preparing = true;
    m_preparingWrites.clear();
    const int result = sqlite3_prepare_v3(m_connection, utf8.constData(), static_cast<int>(utf8.size()),
                                          SQLITE_PREPARE_PERSISTENT, &statement, &tail);
    m_preparing = false;
    if (result != SQLITE_OK)
        throwSqliteError(m_connection, result, sql);
    // Blank text or a lone comment compiles without error but gives no statement.
    if (!statement)
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("Empty statement: %1").arg(sql));
    // Blanks after the first statement pass, as in "SELECT 1;  ", while "SELECT 1; SELECT 2" is
    // refused. The statement has no owner yet, so it is finalized by hand.
    if (tail && *tail && QByteArray(tail).trimmed() != QByteArray()) {
        sqlite3_finalize(statement);
        throw DatabaseError(SQLITE_MISUSE, QStringLiteral("Only one statement at a time: %1").arg(sql));
    }
    auto cached = std::make_shared<SqliteStatement>(m_connection, statement, m_preparingWrites);
    const auto inserted = m_statements.insert(sql, cached);
    // The index uses the address inside the stored key, which keeps its buffer alive. A rehash
    // moves the QString but not its characters.
    m_statementsByBuffer.insert({inserted.key().constData(), inserted.key().size()}, cached.get());
    return *cached;
}

void SqliteConnection::noteWrites(const SqliteStatement& statement)
{
    // Runs after every statement, so a write into a table already noted stays a look-up.
    for (const QString& table : statement.writtenTables()) {
        if (!m_writtenTables.contains(table))
            m_writtenTables.insert(table);
    }
}

std::int64_t SqliteConnection::execute(const QString& sql, const SqlArguments& arguments)
{
    return prepare(sql).execute(arguments);
}

// --- SqlitePreparedStatement ---

std::int64_t SqlitePreparedStatement::execute(std::span<const SqlValue> arguments)
{
    // Declared before bind() so that the statement is also reset when binding or stepping throws.
    SqliteConnection::StatementScope scope(*m_statement);
    m_statement->bind(arguments);
    while (m_statement->step()) {
    }
    m_connection->noteWrites(*m_statement);
    return sqlite3_changes64(m_connection->handle());
}

int SqliteConnection::userVersion()
{
    int version = 0;
    query(QStringLiteral("PRAGMA user_version"), {}, [&](const SqliteRow& row) { version = int(row.integer(0)); });
    return version;
}

void SqliteConnection::setUserVersion(int version)
{
    execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

std::int64_t SqliteConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_connection);
}

bool SqliteConnection::isAutocommit() const
{
    return sqlite3_get_autocommit(m_connection) != 0;
}

void SqliteConnection::beginTransaction()
{
    // IMMEDIATE takes the write lock now, so a conflict with another writer shows here and not at
    // the first write in the middle of the work.
    execute(QStringLiteral("BEGIN IMMEDIATE"));
    m_inTransaction = true;
}

void SqliteConnection::commitTransaction()
{
    try {
        execute(QStringLiteral("COMMIT"));
    } catch (...) {
        // A commit that fails, as busy for instance, can leave the transaction open; it is ended
        // before the commit's own error travels on.
        rollbackTransaction();
        throw;
    }
    m_inTransaction = false;
}

void SqliteConnection::rollbackTransaction()
{
    // Flag and notes are cleared before ROLLBACK runs, so they are also gone if it throws.
    m_inTransaction = false;
    m_writtenTables.clear();
    // SQLite may already have rolled back by itself after some errors (a full disk, for one).
    if (!isAutocommit())
        execute(QStringLiteral("ROLLBACK"));
    m_writtenTables.clear();
}

QSet<QString> SqliteConnection::takeCommittedWrites()
{
    QSet<QString> taken;
    // Both tests are needed. The second catches a BEGIN run as plain SQL; the first still holds
    // after SQLite has rolled back by itself, when autocommit is on again but the noted writes are
    // lost.
    if (m_inTransaction || !isAutocommit())
        return taken;
    taken.swap(m_writtenTables);
    return taken;
}

}  // namespace orsel
