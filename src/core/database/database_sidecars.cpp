/*
 * Looks for a database's side files by appending each known suffix to its path.
 */
#include "core/database/database_sidecars.h"

#include <QFile>

namespace orsel {

const QStringList& databaseSidecarSuffixes()
{
    static const QStringList suffixes{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    return suffixes;
}

bool hasDatabaseSidecars(const QString& path)
{
    // One match is enough: for data.db, a lone data.db-journal answers true.
    for (const QString& suffix : databaseSidecarSuffixes()) {
        if (QFile::exists(path + suffix))
            return true;
    }
    return false;
}

}  // namespace orsel
