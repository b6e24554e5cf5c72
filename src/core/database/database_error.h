#pragma once

#include "core/util/app_failure.h"

namespace orsel {

// Every failure of the local database: the SQLite extended result code and its message.
class DatabaseError : public AppFailure {
public:
    DatabaseError(int extendedCode, QString message) : AppFailure(std::move(message)), m_extendedCode(extendedCode) {}

    [[nodiscard]] int extendedCode() const { return m_extendedCode; }
    // The primary result code (the low byte of the extended code).
    [[nodiscard]] int primaryCode() const { return m_extendedCode & 0xff; }
    [[nodiscard]] QString toText() const override;

private:
    int m_extendedCode = 0;
};

// A row refused before it reached SQLite, e.g. an insert missing a required column.
class DatabaseIntegrityError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A query that expected exactly one row found none or several.
class DatabaseNoSingleRowError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

[[nodiscard]] DatabaseError databaseClosedError();

}  // namespace orsel
