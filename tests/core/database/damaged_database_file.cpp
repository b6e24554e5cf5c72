/*
 * Builds memo databases for tests, spoils them in a chosen way and fingerprints them. The inserts
 * go through writeOldSchemaFile first; damageDatabaseFile then treats the finished file as plain
 * bytes. Comparing two digests tells whether anything in the file changed.
 */
#include "damaged_database_file.h"

#include "old_schema_file.h"

#include <QCryptographicHash>
#include <QFile>

namespace orsel::test {
namespace {

// SQLite's default page size, which every file of this program has.
constexpr qint64 kPageSize = 4096;

}  // namespace

QStringList memoInserts(const QString& userId, int memos)
{
    QStringList statements;
    for (int index = 0; index < memos; ++index) {
        statements << QStringLiteral(
                          "INSERT INTO local_memos (id, space_id, author_id, content, created_at) "
                          "VALUES ('memo-%1', 's', '%2', '장보기 목록 🛒 %1번째 메모입니다', %3);")
                          .arg(index)
                          .arg(userId)
                          .arg(1000 + index);
        statements << QStringLiteral("INSERT INTO outbox_commands (id, space_id, memo_id, command_type, created_at) "
                                     "VALUES ('c-memo-%1', 's', 'memo-%1', 'create', 1);")
                          .arg(index);
    }
    return statements;
}

void writeMemoDatabase(const QString& path, const QString& userId, int memos)
{
    writeOldSchemaFile(path, 5, memoInserts(userId, memos));
}

void damageDatabaseFile(const QString& path, DatabaseDamage damage)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        qFatal("cannot open the database file to damage it");
    // Only the first 23 bytes change, which covers SQLite's 16-byte signature; the rest stays.
    if (damage == DatabaseDamage::header) {
        file.write("garbage, not a database");
        return;
    }
    const qint64 pages = file.size() / kPageSize;
    if (pages < 4)
        qFatal("the database file is too small to have middle pages");
    // Starts on a page boundary: 10 pages give page index 5, offset 20480, so one whole page is
    // hit.
    file.seek((pages / 2) * kPageSize);
    QByteArray garbage(kPageSize, '\0');
    // A fixed pattern (11, 48, 85, ...) makes each run damage the file alike.
    for (qint64 index = 0; index < kPageSize; ++index)
        garbage[index] = char((index * 37 + 11) & 0xff);
    file.write(garbage);
}

QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    // An unreadable file gives an empty digest, so two missing files compare equal.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

}  // namespace orsel::test
