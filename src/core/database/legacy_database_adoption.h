#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>

namespace orsel {

// How long the ownership test waits for the shared file's lock (a write of another program in
// progress) before it leaves the question to a later start. The start waits for it, so it is short.
inline constexpr std::chrono::milliseconds kLegacyLockWait{3000};

// The file the user's database opens, in the application-support folder (created when missing).
// When the user has no file yet and the shared file of earlier versions belongs to the user, that
// file and its side files ("-wal", "-shm", "-journal") are moved to the user's name first. An
// interrupted move (the user's side files are there, the main file is not) is finished without
// testing again. While the shared file cannot be read, the user works in a provisional file and
// the user's own file stays missing, so a later start asks again: then the provisional file
// becomes the user's file, or its rows join the adopted one. A provisional file that cannot be
// merged (damaged, or a full disk) never keeps the user's own file from opening: it waits beside
// it for a later start. The file work runs off the caller's thread.
QCoro::Task<QString> prepareUserDatabasePath(QString databaseName, QString userId,
                                             std::chrono::milliseconds lockWait = kLegacyLockWait);

// Moves a side file when it exists.
void moveDatabaseSidecar(const QString& from, const QString& to);

enum class LegacyOwnership {
    mine,
    notMine,
    // The file cannot be read now (locked, or unreachable for a moment): ask again later.
    undecided,
};

// Whether the shared file's contents show that it is the user's: the authors of its queued
// "create" commands, else its receipts. Reads through a read-only connection that runs no schema
// step, so the file keeps its rows and version; only a hot journal that a crashed writer left is
// played back first, as any reader of the file would. A lock held elsewhere is waited for up to
// lockWait. A file that is no database of ours is not the user's; a file that cannot be read now
// is undecided.
[[nodiscard]] LegacyOwnership legacyDatabaseOwnership(const QString& path, const QString& userId,
                                                      std::chrono::milliseconds lockWait = kLegacyLockWait);

}  // namespace orsel
