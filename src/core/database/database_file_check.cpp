#include "core/database/database_file_check.h"

#include "core/database/sqlite_connection.h"

#include <QFile>

#include <sqlite3.h>

namespace orsel {
namespace {

// The first 16 bytes of every SQLite database file, the closing NUL included.
constexpr char kHeader[] = "SQLite format 3";
constexpr qsizetype kHeaderSize = sizeof kHeader;

bool hasForeignHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return false;
    return file.read(kHeaderSize) != QByteArray(kHeader, kHeaderSize);
}

[[noreturn]] void throwDamaged(int code, const QString& path, const QString& reason)
{
    throw DatabaseDamagedError(code, QStringLiteral("The database file %1 is damaged: %2").arg(path, reason));
}

}  // namespace

void checkDatabaseFileIsWhole(SqliteConnection& connection)
{
    const QString& path = connection.path();
    QString findings;
    try {
        // One finding is enough to refuse the file; the quick check reads every page, but compares
        // no index with its table.
        connection.query(QStringLiteral("PRAGMA quick_check(1)"), {},
                         [&](const SqliteRow& row) { findings += row.optionalText(0).value_or(QString()); });
        // The findings come as lines; a debug line is one.
        findings.replace(u'\n', u' ');
    } catch (const DatabaseError& error) {
        if (error.primaryCode() == SQLITE_CORRUPT || error.primaryCode() == SQLITE_NOTADB)
            throwDamaged(error.extendedCode(), path, error.message());
        throw;
    }
    if (findings != u"ok")
        throwDamaged(SQLITE_CORRUPT, path, findings);
    // Read once the check has played back a hot journal, which restores a torn first page too.
    if (hasForeignHeader(path))
        throwDamaged(SQLITE_NOTADB, path, QStringLiteral("its header is not that of a SQLite database"));
}

}  // namespace orsel
