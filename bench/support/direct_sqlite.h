#pragma once

#include <sqlite3.h>

#include <QString>

namespace orsel::bench {

// Opens an existing file for the direct side of a comparison, with the same journal settings as
// the application's own connections (SQLite's defaults), so both sides pay the same syncs.
inline sqlite3* openDirect(const QString& path, int flags = SQLITE_OPEN_READWRITE)
{
    sqlite3* connection = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &connection, flags, nullptr);
    return connection;
}

// Creates a new file (or opens an existing one), with the same settings as openDirect.
inline sqlite3* createDirect(const QString& path)
{
    return openDirect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

// A memo row of the backend stored as the merge stores it: every column, in table order.
inline constexpr const char* kMemoUpsertSql =
    "INSERT INTO \"local_memos\" (\"id\", \"space_id\", \"author_id\", \"content\", \"created_at\", \"due_on\", "
    "\"remind_at\", \"done_at\", \"done_by\", \"deleted_at\", \"remote_updated_at\", \"items_json\", "
    "\"attachments_json\", \"sort_order\", \"activity_at\", \"activity_by\", \"activity_id\", \"sync_state\") "
    "VALUES (?, ?, ?, ?, ?, NULL, NULL, NULL, NULL, NULL, ?, ?, ?, ?, ?, ?, ?, 'synced') ON CONFLICT(\"id\") DO "
    "UPDATE SET \"id\" = excluded.\"id\", \"space_id\" = excluded.\"space_id\", \"author_id\" = "
    "excluded.\"author_id\", \"content\" = excluded.\"content\", \"created_at\" = excluded.\"created_at\", "
    "\"due_on\" = excluded.\"due_on\", \"remind_at\" = excluded.\"remind_at\", \"done_at\" = excluded.\"done_at\", "
    "\"done_by\" = excluded.\"done_by\", \"deleted_at\" = excluded.\"deleted_at\", \"remote_updated_at\" = "
    "excluded.\"remote_updated_at\", \"items_json\" = excluded.\"items_json\", \"attachments_json\" = "
    "excluded.\"attachments_json\", \"sort_order\" = excluded.\"sort_order\", \"activity_at\" = "
    "excluded.\"activity_at\", \"activity_by\" = excluded.\"activity_by\", \"activity_id\" = "
    "excluded.\"activity_id\", \"sync_state\" = excluded.\"sync_state\";";

}  // namespace orsel::bench
