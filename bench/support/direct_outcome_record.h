/*
 * Stores each sent command's outcome in one transaction of its own. The constructor opens the file
 * and compiles three statements once; record binds, steps and resets them on every call, and the
 * destructor releases them with the connection.
 */
#pragma once

#include "support/direct_sqlite.h"

#include <QByteArray>
#include <QString>

namespace orsel::bench {

// What the sender must make durable after each successful call, written with the C API: the
// command's row deleted and, when none of the memo's commands is left, the memo marked synced.
class DirectOutcomeRecord {
public:
    explicit DirectOutcomeRecord(const QString& path) : m_connection(openDirect(path))
    {
        prepare("DELETE FROM \"outbox_commands\" WHERE \"id\" = ?;", &m_delete);
        prepare("SELECT 1 FROM \"outbox_commands\" WHERE \"space_id\" = ? AND \"memo_id\" = ? AND \"status\" IN "
                "('pending', 'sending', 'paused') LIMIT 1;",
                &m_remaining);
        prepare("UPDATE \"local_memos\" SET \"sync_state\" = 'synced' WHERE \"id\" = ?;", &m_synced);
    }
    ~DirectOutcomeRecord()
    {
        // Statements go first: sqlite3_close refuses a connection that still has unfinalized ones.
        sqlite3_finalize(m_delete);
        sqlite3_finalize(m_remaining);
        sqlite3_finalize(m_synced);
        sqlite3_close(m_connection);
    }
    DirectOutcomeRecord(const DirectOutcomeRecord&) = delete;
    DirectOutcomeRecord& operator=(const DirectOutcomeRecord&) = delete;

    void record(const QString& commandId, const QString& spaceId, const QString& memoId)
    {
        const QByteArray id = commandId.toUtf8();
        const QByteArray memo = memoId.toUtf8();
        const QByteArray space = spaceId.toUtf8();
        // Takes the write lock up front, so the delete, the check and the update commit together.
        sqlite3_exec(m_connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        bind(m_delete, 1, id);
        sqlite3_step(m_delete);
        sqlite3_reset(m_delete);
        bind(m_remaining, 1, space);
        bind(m_remaining, 2, memo);
        // Sees the delete above: with two pending commands for a memo, the first call still finds
        // a row, the second finds none and marks the memo synced.
        const bool left = sqlite3_step(m_remaining) == SQLITE_ROW;
        // The SELECT may stop on a row; without a reset it would stay open past the COMMIT and
        // could not be bound again.
        sqlite3_reset(m_remaining);
        if (!left) {
            bind(m_synced, 1, memo);
            sqlite3_step(m_synced);
            sqlite3_reset(m_synced);
        }
        sqlite3_exec(m_connection, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    void prepare(const char* sql, sqlite3_stmt** statement)
    {
        sqlite3_prepare_v2(m_connection, sql, -1, statement, nullptr);
    }
    static void bind(sqlite3_stmt* statement, int index, const QByteArray& text)
    {
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }

    sqlite3* m_connection;
    sqlite3_stmt* m_delete = nullptr;
    sqlite3_stmt* m_remaining = nullptr;
    sqlite3_stmt* m_synced = nullptr;
};

}  // namespace orsel::bench
