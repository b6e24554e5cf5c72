/*
 * Turns database errors into text and builds the closed-database one.
 */
#include "core/database/database_error.h"

#include <sqlite3.h>

namespace orsel {

QString DatabaseError::toText() const
{
    // One arg() for both strings leaves any %2 in the message untouched.
    return QStringLiteral("DatabaseError(%1, %2): %3")
        .arg(m_extendedCode)
        .arg(QString::fromUtf8(sqlite3_errstr(m_extendedCode)), message());
}

DatabaseError databaseClosedError()
{
    return DatabaseError(SQLITE_MISUSE, QStringLiteral("The database is closed."));
}

}  // namespace orsel
