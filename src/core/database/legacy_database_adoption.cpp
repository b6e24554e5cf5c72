/*
 * Picks the SQLite file a user's database opens, moving or merging files on the way when that is
 * due. prepareUserDatabasePath hands the blocking work to a pool thread, where
 * preparedUserDatabasePath walks through the cases: the user's own file, an interrupted move, then
 * the ownership test of the shared file. No progress is stored anywhere; which files exist on disk
 * is the only state, so the order of the renames is what makes a restart possible.
 */
#include "core/database/legacy_database_adoption.h"

#include "core/database/database_error.h"
#include "core/database/database_sidecars.h"
#include "core/database/provisional_user_database.h"
#include "core/database/sqlite_connection.h"
#include "core/log/debug_log.h"
#include "core/platform/application_support_folder.h"
#include "core/util/app_failure.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QPromise>
#include <QSet>
#include <QThreadPool>

#include <sqlite3.h>

namespace orsel {
namespace {

// Throws where QFile::rename would return false, so a failed step ends the whole move. An existing
// target also counts as a failure, since QFile does not overwrite it.
void renameFile(const QString& from, const QString& to)
{
    QFile file(from);
    if (!file.rename(to))
        throw DatabaseError(SQLITE_CANTOPEN,
                            QStringLiteral("Could not move %1 to %2: %3").arg(from, to, file.errorString()));
}

void moveLegacyFiles(const QString& legacy, const QString& path)
{
    for (const QString& suffix : databaseSidecarSuffixes()) {
        // After an interrupted move the user's side file may already be in place.
        if (!QFile::exists(path + suffix))
            moveDatabaseSidecar(legacy + suffix, path + suffix);
    }
    // The main file goes last because its presence under the user's name means the move is
    // complete. If the program stops after "-wal" has moved, the next start finds a side file
    // without its main file and calls this again. With the main file first, that start would open
    // it without the side files still waiting under the old name.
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
void rollBackHotJournal(const QString& path, std::chrono::milliseconds lockWait)
{
    auto connection = SqliteConnection::open(path, SqliteConnection::Mode::ReadWrite, int(lockWait.count()));
    // SQLite plays a hot journal back when a statement first reads the file, so the query is
    // needed although its rows are ignored.
    connection->query(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, [](const SqliteRow&) {});
}

// Weighs two kinds of evidence. Queued creates come first: one by another author settles it as
// false, and if they are all by the user and still have their memo rows, it is true. Otherwise the
// receipts decide. For user A, creates by A and B give false at once, while one create by A plus
// one without a memo row leads on to the receipts.
bool ownedBy(const QString& path, const QString& userId, std::chrono::milliseconds lockWait)
{
    auto connection = SqliteConnection::open(path, SqliteConnection::Mode::ReadOnly, int(lockWait.count()));
    QSet<QString> authors;
    int creates = 0;
    // The left join keeps a create whose memo row is gone, with a null author. Such a create
    // cannot speak for the user, so it rules out a yes from the creates alone.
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
        // Runs before everyCreateHasRow is looked at, so a foreign author counts even when other
        // creates have lost their rows.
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
    // No receipts, or receipts of two users, prove nothing and give false.
    return users.size() == 1 && *users.cbegin() == userId;
}

// Failures that say nothing about the contents: the file may read fine at the next start.
bool cannotBeReadNow(const DatabaseError& error)
{
    // The primary code also covers the extended variants: SQLITE_READONLY_ROLLBACK is 776, which
    // is 8 + 3 * 256, and 8 is SQLITE_READONLY. Codes outside the list, such as SQLITE_NOTADB or
    // the SQLITE_ERROR of a missing table, do speak about the contents.
    switch (error.primaryCode()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
        return true;
    default:
        return false;
    }
}

LegacyOwnership ownership(bool owned)
{
    return owned ? LegacyOwnership::mine : LegacyOwnership::notMine;
}

QString preparedUserDatabasePath(const QString& support, const QString& databaseName, const QString& userId,
                                 std::chrono::milliseconds lockWait)
{
    if (!QDir().mkpath(support))
        throw DatabaseError(SQLITE_CANTOPEN, QStringLiteral("Could not create the folder %1").arg(support));
    const QDir folder(support);
    const QString path = folder.filePath(databaseName + QStringLiteral(".sqlite"));
    const QString provisional = provisionalDatabasePath(path);
    // For the cases where the user's own file is in place: path is returned whatever the join
    // reports.
    const auto adopted = [&] {
        if (QFile::exists(provisional))
            joinProvisionalDatabase(provisional, path);
        return path;
    };
    // For the cases without a shared file to adopt. The provisional file is returned only when its
    // promotion answers staysInUse; without a provisional file the promotion is not tried and path
    // is returned.
    const auto withoutLegacy = [&] {
        return QFile::exists(provisional) &&
                       promoteProvisionalDatabase(provisional, path) == ProvisionalPromotion::staysInUse
                   ? provisional
                   : path;
    };
    // From the moment this file exists the shared file is not tested again, so it must not be
    // created while the ownership is undecided.
    if (QFile::exists(path))
        return adopted();
    const QString legacy = folder.filePath(QStringLiteral("orsel_bim.sqlite"));
    if (!QFile::exists(legacy))
        return withoutLegacy();
    // Only a move of the shared file puts side files under the user's name without the file.
    if (hasDatabaseSidecars(path)) {
        moveLegacyFiles(legacy, path);
        return adopted();
    }
    switch (legacyDatabaseOwnership(legacy, userId, lockWait)) {
    case LegacyOwnership::mine:
        moveLegacyFiles(legacy, path);
        return adopted();
    case LegacyOwnership::notMine:
        return withoutLegacy();
    case LegacyOwnership::undecided:
        break;
    }
    debugLine(QStringLiteral("Legacy database cannot be read now; a later start asks again"));
    return provisional;
}

}  // namespace

// Only SQLITE_READONLY_ROLLBACK leads to a second try; other database errors pass from the inner
// handler to the outer one. The second test stands outside the inner try, so a repeated rollback
// error ends as undecided instead of looping. Up to three connections are opened in turn, and each
// gets the full lockWait.
LegacyOwnership legacyDatabaseOwnership(const QString& path, const QString& userId, std::chrono::milliseconds lockWait)
{
    try {
        try {
            return ownership(ownedBy(path, userId, lockWait));
        } catch (const DatabaseError& error) {
            if (error.extendedCode() != SQLITE_READONLY_ROLLBACK)
                throw;
        }
        rollBackHotJournal(path, lockWait);
        return ownership(ownedBy(path, userId, lockWait));
    } catch (const DatabaseError& error) {
        debugLine(QStringLiteral("Legacy database check failed: ") + describeError(error));
        return cannotBeReadNow(error) ? LegacyOwnership::undecided : LegacyOwnership::notMine;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("Legacy database check failed: ") + describeError(error));
        // An error from outside SQLite tells nothing about the owner, so the question stays open
        // rather than ending as notMine.
        return LegacyOwnership::undecided;
    }
}

QCoro::Task<QString> prepareUserDatabasePath(QString databaseName, QString userId, std::chrono::milliseconds lockWait)
{
    // The test may wait for a lock and a merge copies rows: neither may hold up the UI thread.
    struct Prepared {
        QString path;
        std::exception_ptr error;
    };
    const QString support = applicationSupportFolder();
    // QPromise cannot be copied; the shared pointer lets the lambda hold it and keeps it alive
    // until the job has finished.
    auto promise = std::make_shared<QPromise<Prepared>>();
    QFuture<Prepared> prepared = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, support, databaseName, userId, lockWait] {
        Prepared result;
        try {
            result.path = preparedUserDatabasePath(support, databaseName, userId, lockWait);
        } catch (...) {
            // An exception must not leave a pool job, so it travels as part of the result and is
            // rethrown in the coroutine, where the caller can catch it.
            result.error = std::current_exception();
        }
        promise->addResult(std::move(result));
        promise->finish();
    });
    Prepared result = co_await std::move(prepared);
    if (result.error)
        std::rethrow_exception(result.error);
    co_return result.path;
}

}  // namespace orsel
