#pragma once

#include <sqlite3.h>

#include <QString>

namespace orsel::bench {

// Opens an existing file for the direct side of a comparison, with the same journal settings as
// the application's own connections (SQLite's defaults), so both sides pay the same syncs.
inline sqlite3* openDirect(const QString& path)
{
    sqlite3* connection = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READWRITE, nullptr);
    return connection;
}

}  // namespace orsel::bench
