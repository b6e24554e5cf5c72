#pragma once

#include <QString>
#include <QStringList>

namespace orsel {

// The side files SQLite keeps beside a database file, named by appending these to its path.
// "-journal" too: a program that stopped in the middle of a write leaves its rollback journal,
// which holds the pages to restore and must stay beside the file it belongs to.
[[nodiscard]] const QStringList& databaseSidecarSuffixes();

// Whether any side file of the database at path exists.
[[nodiscard]] bool hasDatabaseSidecars(const QString& path);

}  // namespace orsel
