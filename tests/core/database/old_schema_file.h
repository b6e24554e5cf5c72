#pragma once

#include <QString>
#include <QStringList>

namespace orsel::test {

// Writes a database file at an older schema version: local_memos without the columns that the later
// versions add, then runs the statements (inserts of memos, say) and stamps the version.
void writeOldSchemaFile(const QString& path, int version, const QStringList& statements);

}  // namespace orsel::test
