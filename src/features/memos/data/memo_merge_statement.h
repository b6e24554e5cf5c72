#pragma once

#include "core/database/sqlite_connection.h"

#include <QByteArray>

#include <cstdint>
#include <variant>
#include <vector>

struct sqlite3_stmt;

namespace orsel {

// A value bound as it is: text as UTF-8 bytes, so a page of rows is never converted twice.
using MergeValue = std::variant<std::monostate, std::int64_t, double, QByteArray>;

// One statement prepared once on the worker's connection and run for every row of a merged page.
// The connection's statement cache hashes the whole text and re-encodes every text value on each
// call, which doubles the cost of a page; this binds the bytes it is given. Statements run this
// way are not seen by the watch queries: the caller writes through the connection as well.
// Failures throw the database's error, which rolls the merge back.
class MemoMergeStatement final {
public:
    MemoMergeStatement(SqliteConnection& connection, const QByteArray& sql);
    ~MemoMergeStatement();
    MemoMergeStatement(const MemoMergeStatement&) = delete;
    MemoMergeStatement& operator=(const MemoMergeStatement&) = delete;

    // Binds values (which must outlive the run) and steps to the end; answers the rows changed.
    std::int64_t run(const std::vector<MergeValue>& values);

private:
    SqliteConnection& m_connection;
    sqlite3_stmt* m_statement = nullptr;
};

}  // namespace orsel
