#pragma once

#include <QCoroTask>
#include <QString>

namespace orsel {

// The user's database file in the application-support folder (created when missing). When the
// user has no file yet and the shared file of earlier versions belongs to the user, that file and
// its side files ("-wal", "-shm", "-journal") are moved to the user's name first. An interrupted
// move (the user's side files are there, the main file is not) is finished without testing again.
QCoro::Task<QString> prepareUserDatabasePath(QString databaseName, QString userId);

// Moves a side file when it exists.
void moveDatabaseSidecar(const QString& from, const QString& to);

// Whether the shared file's contents show that it is the user's: the authors of its queued
// "create" commands, else its receipts. Reads through a read-only connection that runs no schema
// step, so the file keeps its rows and version; only a hot journal that a crashed writer left is
// played back first, as any reader of the file would. Any error answers false.
[[nodiscard]] bool legacyDatabaseBelongsToUser(const QString& path, const QString& userId);

}  // namespace orsel
