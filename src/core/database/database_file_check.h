#pragma once

#include "core/database/database_error.h"

namespace orsel {

class SqliteConnection;

// A database file that failed the check made when it is opened: its header is not SQLite's, or its
// pages do not hold together. Nothing is ever written into such a file.
class DatabaseDamagedError final : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// Throws DatabaseDamagedError when the connection's file is damaged: a header other than SQLite's
// (an empty or missing file is a new database, and passes) or a failed quick integrity check. Runs
// before any statement of the program reads or writes the file's tables; a hot journal that a
// killed writer left is played back first, as for every reader.
void checkDatabaseFileIsWhole(SqliteConnection& connection);

}  // namespace orsel
