#include "core/database/legacy_database_adoption.h"

#include "core/database/database_error.h"
#include "core/database/sqlite_connection.h"
#include "core/log/debug_log.h"
#include "core/platform/application_support_folder.h"
#include "core/util/app_failure.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <sqlite3.h>

namespace orsel {
namespace {

// "-journal" too: a program that stopped in the middle of a write leaves its rollback journal,
// which holds the pages to restore and must stay beside the file it belongs to.
const QStringList kSidecarSuffixes{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};

void renameFile(const QString& from, const QString& to)
{
    QFile file(from);
    if (!file.rename(to))
        throw DatabaseError(SQLITE_CANTOPEN,
                            QStringLiteral("Could not move %1 to %2: %3").arg(from, to, file.errorString()));
}

bool sidecarsWithoutMainFile(const QString& path)
{
    for (const QString& suffix : kSidecarSuffixes) {
        if (QFile::exists(path + suffix))
            return true;
    }
    return false;
}

void moveLegacyFiles(const QString& legacy, const QString& path)
{
    for (const QString& suffix : kSidecarSuffixes) {
        // After an interrupted move the user's side file may already be in place.
        if (!QFile::exists(path + suffix))
            moveDatabaseSidecar(legacy + suffix, path + suffix);
    }
    renameFile(legacy, path);
}

}  // namespace

void moveDatabaseSidecar(const QString& from, const QString& to)
{
    if (QFile::exists(from))
        renameFile(from, to);
}

namespace {

// A read-only connection cannot restore a file from a hot rollback journal (SQLite answers
// SQLITE_READONLY_ROLLBACK), so the journal is played back once through a writable one. That
// only brings the file back to its last committed state, which is what any reader sees.
void rollBackHotJournal(const QString& path)
{
    auto connection = SqliteConnection::open(path, SqliteConnection::Mode::ReadWrite, 0);
    connection->query(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, [](const SqliteRow&) {});
}

bool ownedBy(const QString& path, const QString& userId)
{
    // Runs on the caller's thread: a file locked elsewhere answers false at once instead of waiting.
    auto connection = SqliteConnection::open(path, SqliteConnection::Mode::ReadOnly, 0);
    QSet<QString> authors;
    int creates = 0;
    bool everyCreateHasRow = true;
    connection->query(QStringLiteral("SELECT c.memo_id, m.author_id FROM outbox_commands AS c "
                                     "LEFT JOIN local_memos AS m ON m.id = c.memo_id "
                                     "WHERE c.command_type = 'create'"),
                      {}, [&](const SqliteRow& row) {
                          ++creates;
                          const SqlValue author = row.value(1);
                          if (const auto* text = std::get_if<QString>(&author))
                              authors.insert(*text);
                          else
                              everyCreateHasRow = false;
                      });
    if (creates > 0) {
        for (const QString& author : authors) {
            if (author != userId)
                return false;
        }
        if (!authors.isEmpty() && everyCreateHasRow)
            return true;
    }
    QSet<QString> users;
    connection->query(QStringLiteral("SELECT DISTINCT user_id FROM local_memo_receipts"), {},
                      [&](const SqliteRow& row) {
                          const SqlValue user = row.value(0);
                          if (const auto* text = std::get_if<QString>(&user))
                              users.insert(*text);
                      });
    return users.size() == 1 && *users.cbegin() == userId;
}

}  // namespace

bool legacyDatabaseBelongsToUser(const QString& path, const QString& userId)
{
    try {
        try {
            return ownedBy(path, userId);
        } catch (const DatabaseError& error) {
            if (error.extendedCode() != SQLITE_READONLY_ROLLBACK)
                throw;
        }
        rollBackHotJournal(path);
        return ownedBy(path, userId);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("Legacy database check failed: ") + describeError(error));
        return false;
    }
}

QCoro::Task<QString> prepareUserDatabasePath(QString databaseName, QString userId)
{
    const QString support = applicationSupportFolder();
    if (!QDir().mkpath(support))
        throw DatabaseError(SQLITE_CANTOPEN, QStringLiteral("Could not create the folder %1").arg(support));
    const QDir folder(support);
    const QString path = folder.filePath(databaseName + QStringLiteral(".sqlite"));
    if (QFile::exists(path))
        co_return path;
    const QString legacy = folder.filePath(QStringLiteral("orsel_bim.sqlite"));
    if (!QFile::exists(legacy))
        co_return path;
    if (sidecarsWithoutMainFile(path) || legacyDatabaseBelongsToUser(legacy, userId))
        moveLegacyFiles(legacy, path);
    co_return path;
}

}  // namespace orsel
