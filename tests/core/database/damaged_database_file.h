#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringList>

namespace orsel::test {

// How a database file is damaged: its first bytes overwritten, or garbage over a page in the
// middle of the file (a page of a table or index: a freshly written file has no free pages).
enum class DatabaseDamage { header, middlePage };

// The inserts of memos memo rows of the user in space "s", each with its "create" command.
[[nodiscard]] QStringList memoInserts(const QString& userId, int memos);
// A database at path, at the current schema version, holding those rows; closed when this returns.
void writeMemoDatabase(const QString& path, const QString& userId, int memos);
void damageDatabaseFile(const QString& path, DatabaseDamage damage);
[[nodiscard]] QByteArray fileDigest(const QString& path);

}  // namespace orsel::test

Q_DECLARE_METATYPE(orsel::test::DatabaseDamage)
