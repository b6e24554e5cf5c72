#include "core/database/app_database.h"
#include "core/database/database_file_check.h"
#include "core/database/legacy_database_adoption.h"
#include "core/database/sqlite_connection.h"
#include "core/database/user_key_text.h"
#include "core/platform/application_support_folder.h"
#include "await_task.h"
#include "damaged_database_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace orsel;
using orsel::test::awaitTask;
using orsel::test::DatabaseDamage;

namespace {

const QString kUser = QStringLiteral("me");

QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Rows of a legacy file: memos as id:author, create commands by memo id, receipt users.
void writeLegacy(const QString& path, const QStringList& memos, const QStringList& creates, const QStringList& receipts)
{
    auto database = AppDatabase::atPath(path);
    AppDatabase& db = *database;
    for (const QString& memo : memos) {
        const QStringList parts = memo.split(QLatin1Char(':'));
        awaitTask(db.localMemos().insert(db, LocalMemosCompanion{.id = parts[0],
                                                                 .spaceId = QStringLiteral("s"),
                                                                 .authorId = parts[1],
                                                                 .content = QStringLiteral("예전 메모"),
                                                                 .createdAt = DateTime::fromDatabaseSeconds(1)}));
    }
    for (const QString& memoId : creates)
        awaitTask(
            db.outboxCommands().insert(db, OutboxCommandsCompanion{.id = QStringLiteral("c-") + memoId,
                                                                   .spaceId = QStringLiteral("s"),
                                                                   .memoId = memoId,
                                                                   .commandType = QStringLiteral("create"),
                                                                   .createdAt = DateTime::fromDatabaseSeconds(1)}));
    for (const QString& user : receipts)
        awaitTask(
            db.localMemoReceipts().insert(db, LocalMemoReceiptsCompanion{.memoId = QStringLiteral("r-") + user,
                                                                         .spaceId = QStringLiteral("s"),
                                                                         .userId = user,
                                                                         .seenAt = DateTime::fromDatabaseSeconds(1)}));
    awaitTask(db.close());
}

void execute(sqlite3* connection, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(connection, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        QFAIL(qPrintable(message));
    }
}

// The files a writer leaves when it is killed inside a transaction that ran statements on source:
// a copy of the file, holding pages the transaction had already written, and of its hot rollback
// journal, which holds the pages to restore. The source itself is rolled back.
void copyMidTransaction(const QString& source, const QString& target, const char* statements)
{
    sqlite3* connection = nullptr;
    QCOMPARE(sqlite3_open_v2(source.toUtf8().constData(), &connection, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // A cache this small spills changed pages into the file long before the commit.
    execute(connection, "PRAGMA cache_size = 1; BEGIN IMMEDIATE;");
    execute(connection, statements);
    QVERIFY(QFile::copy(source, target));
    QVERIFY(QFile::copy(source + QStringLiteral("-journal"), target + QStringLiteral("-journal")));
    execute(connection, "ROLLBACK;");
    sqlite3_close(connection);
}

QString integrityOf(const QString& path)
{
    auto connection = SqliteConnection::open(path, SqliteConnection::Mode::ReadOnly);
    QString result;
    connection->query(QStringLiteral("PRAGMA integrity_check"), {},
                      [&](const SqliteRow& row) { result += row.text(0); });
    return result;
}

}  // namespace

class TestAppDatabaseFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void temporaryDirectoryIsSupportFolder();
    void userKeyText_data();
    void userKeyText();
    void minimumHashText();
    void adoption_data();
    void adoption();
    void ownFileIsNeverReplaced();
    void crashedLegacyWriterIsRolledBack_data();
    void crashedLegacyWriterIsRolledBack();
    void interruptedMoveIsFinished_data();
    void interruptedMoveIsFinished();
    void damagedFileIsRefusedUntouched_data();
    void damagedFileIsRefusedUntouched();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_userPath;
    QString m_legacyPath;
};

void TestAppDatabaseFile::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    const QString support = m_folder->filePath(QStringLiteral("support"));
    setApplicationSupportFolderForTesting(support);
    QDir().mkpath(support);
    m_userPath = QDir(support).filePath(AppDatabase::userDatabaseName(kUser) + QStringLiteral(".sqlite"));
    m_legacyPath = QDir(support).filePath(QStringLiteral("orsel_bim.sqlite"));
}

void TestAppDatabaseFile::cleanup()
{
    setApplicationSupportFolderForTesting(QString());
    m_folder.reset();
}

void TestAppDatabaseFile::temporaryDirectoryIsSupportFolder()
{
    // Process-wide and set once, by the first database made for a user.
    QVERIFY(!sqlite3_temp_directory);
    auto database = AppDatabase::forUser(kUser);
    QCOMPARE(QString::fromUtf8(sqlite3_temp_directory), applicationSupportFolder());
    // Built at once: the file appears only once the event loop has run the opening.
    QVERIFY(!QFile::exists(m_userPath));
    QVERIFY(awaitTask(database->pendingCommands(QStringLiteral("s"))).empty());
    QVERIFY(QFile::exists(m_userPath));
    awaitTask(database->close());
}

void TestAppDatabaseFile::userKeyText_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("expected");
    QTest::newRow("abc") << QStringLiteral("abc") << QStringLiteral("-18e05de6fabea8b5");
    QTest::newRow("user") << QStringLiteral("user") << QStringLiteral("7d6780e4032b48f2");
    QTest::newRow("aa") << QStringLiteral("aa") << QStringLiteral("089c4307b54596b7");
    QTest::newRow("b0a") << QStringLiteral("b0a") << QStringLiteral("0-66d8e6ed4efb76");
    QTest::newRow("Korean, hashed as UTF-8") << QStringLiteral("사용자") << QStringLiteral("-68e03c5922be6f88");
    QTest::newRow("empty") << QString() << QStringLiteral("-340d631b7bdddcdb");
}

void TestAppDatabaseFile::userKeyText()
{
    QFETCH(QString, userId);
    QFETCH(QString, expected);
    QCOMPARE(orsel::userKeyText(userId), expected);
    QCOMPARE(AppDatabase::userDatabaseName(userId), QStringLiteral("orsel_bim_user_") + expected);
}

void TestAppDatabaseFile::minimumHashText()
{
    QCOMPARE(userKeyTextForHash(0x8000000000000000ULL), QStringLiteral("-8000000000000000"));
    QCOMPARE(userKeyTextForHash(0), QStringLiteral("0000000000000000"));
    QCOMPARE(userKeyTextForHash(~0ULL), QStringLiteral("00000000000000-1"));
}

void TestAppDatabaseFile::adoption_data()
{
    QTest::addColumn<QStringList>("memos");
    QTest::addColumn<QStringList>("creates");
    QTest::addColumn<QStringList>("receipts");
    QTest::addColumn<bool>("adopted");
    QTest::newRow("owned") << QStringList{"m1:me", "m2:me"} << QStringList{"m1", "m2"} << QStringList{"other"} << true;
    QTest::newRow("foreign author") << QStringList{"m1:me", "m2:other"} << QStringList{"m1", "m2"} << QStringList{"me"}
                                    << false;
    QTest::newRow("creates without rows, receipts of the user")
        << QStringList{} << QStringList{"gone"} << QStringList{"me"} << true;
    QTest::newRow("one create lost its row")
        << QStringList{"m1:me"} << QStringList{"m1", "gone"} << QStringList{"other"} << false;
    QTest::newRow("no creates, receipts of the user") << QStringList{} << QStringList{} << QStringList{"me"} << true;
    QTest::newRow("receipts of two users") << QStringList{} << QStringList{} << QStringList{"me", "other"} << false;
    QTest::newRow("empty") << QStringList{} << QStringList{} << QStringList{} << false;
}

void TestAppDatabaseFile::adoption()
{
    QFETCH(QStringList, memos);
    QFETCH(QStringList, creates);
    QFETCH(QStringList, receipts);
    QFETCH(bool, adopted);
    writeLegacy(m_legacyPath, memos, creates, receipts);
    const QByteArray before = fileDigest(m_legacyPath);
    QCOMPARE(legacyDatabaseBelongsToUser(m_legacyPath, kUser), adopted);
    QCOMPARE(fileDigest(m_legacyPath), before);

    auto database = AppDatabase::forUser(kUser);
    const auto commands = awaitTask(database->pendingCommands(QStringLiteral("s")));
    awaitTask(database->close());
    QCOMPARE(commands.size(), adopted ? std::size_t(creates.size()) : 0u);
    QCOMPARE(QFile::exists(m_legacyPath), !adopted);
    if (!adopted)
        QCOMPARE(fileDigest(m_legacyPath), before);
}

void TestAppDatabaseFile::ownFileIsNeverReplaced()
{
    writeLegacy(m_legacyPath, {"m1:me"}, {"m1"}, {});
    // Not a database at all: refused, and left byte for byte.
    const QString garbage = m_folder->filePath(QStringLiteral("garbage.sqlite"));
    {
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("이것은 데이터베이스가 아닙니다 🙂", 40);
    }
    const QByteArray garbageBefore = fileDigest(garbage);
    QVERIFY(!legacyDatabaseBelongsToUser(garbage, kUser));
    QCOMPARE(fileDigest(garbage), garbageBefore);

    writeLegacy(m_userPath, {}, {}, {});
    const QByteArray legacyBefore = fileDigest(m_legacyPath);
    auto database = AppDatabase::forUser(kUser);
    QVERIFY(awaitTask(database->pendingCommands(QStringLiteral("s"))).empty());
    awaitTask(database->close());
    QCOMPARE(fileDigest(m_legacyPath), legacyBefore);

    // Another user finds nothing once the owner adopted the file.
    QFile::remove(m_userPath);
    auto owner = AppDatabase::forUser(kUser);
    QCOMPARE(awaitTask(owner->pendingCommands(QStringLiteral("s"))).size(), 1u);
    awaitTask(owner->close());
    auto later = AppDatabase::forUser(QStringLiteral("other"));
    QVERIFY(awaitTask(later->pendingCommands(QStringLiteral("s"))).empty());
    awaitTask(later->close());
}

void TestAppDatabaseFile::crashedLegacyWriterIsRolledBack_data()
{
    QTest::addColumn<QString>("author");
    QTest::addColumn<bool>("adopted");
    QTest::newRow("the user's") << kUser << true;
    QTest::newRow("someone else's") << QStringLiteral("other") << false;
}

void TestAppDatabaseFile::crashedLegacyWriterIsRolledBack()
{
    // The older program was killed while a transaction emptied its queue: its hot journal decides
    // what the file holds, and a read-only look cannot play it back.
    QFETCH(QString, author);
    QFETCH(bool, adopted);
    constexpr int kQueued = 600;
    const QString older = m_folder->filePath(QStringLiteral("older.sqlite"));
    orsel::test::writeMemoDatabase(older, author, kQueued);
    copyMidTransaction(older, m_legacyPath, "DELETE FROM outbox_commands; DELETE FROM local_memos;");
    QVERIFY2(fileDigest(m_legacyPath) != fileDigest(older), "the copy should hold half-written pages");

    QCOMPARE(legacyDatabaseBelongsToUser(m_legacyPath, kUser), adopted);
    auto database = AppDatabase::forUser(kUser);
    const auto commands = awaitTask(database->pendingCommands(QStringLiteral("s")));
    awaitTask(database->close());
    QCOMPARE(commands.size(), adopted ? std::size_t(kQueued) : 0u);
    QCOMPARE(QFile::exists(m_legacyPath), !adopted);
    QVERIFY(!QFile::exists(m_legacyPath + QStringLiteral("-journal")));
    QVERIFY(!QFile::exists(m_userPath + QStringLiteral("-journal")));
    QCOMPARE(integrityOf(adopted ? m_userPath : m_legacyPath), QStringLiteral("ok"));
    if (!adopted) {
        // Left to its owner with every queued command of the committed state.
        auto connection = SqliteConnection::open(m_legacyPath, SqliteConnection::Mode::ReadOnly);
        int count = 0;
        connection->query(QStringLiteral("SELECT count(*) FROM outbox_commands"), {},
                          [&](const SqliteRow& row) { count = int(row.integer(0)); });
        QCOMPARE(count, kQueued);
    }
}

void TestAppDatabaseFile::interruptedMoveIsFinished_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("write-ahead log") << QStringLiteral("-wal");
    QTest::newRow("rollback journal") << QStringLiteral("-journal");
}

void TestAppDatabaseFile::interruptedMoveIsFinished()
{
    // A foreign file that a crashed adoption had started to move: its side file already sits
    // under the user's name, so the move is finished without asking the contents again.
    QFETCH(QString, suffix);
    writeLegacy(m_legacyPath, {"m1:other"}, {"m1"}, {});
    {
        QFile side(m_userPath + suffix);
        QVERIFY(side.open(QIODevice::WriteOnly));
    }
    auto database = AppDatabase::forUser(kUser);
    QCOMPARE(awaitTask(database->pendingCommands(QStringLiteral("s"))).size(), 1u);
    awaitTask(database->close());
    QVERIFY(!QFile::exists(m_legacyPath));
}

void TestAppDatabaseFile::damagedFileIsRefusedUntouched_data()
{
    QTest::addColumn<DatabaseDamage>("damage");
    QTest::newRow("first bytes overwritten") << DatabaseDamage::header;
    QTest::newRow("garbage in a middle page") << DatabaseDamage::middlePage;
}

void TestAppDatabaseFile::damagedFileIsRefusedUntouched()
{
    QFETCH(DatabaseDamage, damage);
    orsel::test::writeMemoDatabase(m_userPath, kUser, 300);
    orsel::test::damageDatabaseFile(m_userPath, damage);
    const QByteArray damaged = fileDigest(m_userPath);

    auto database = AppDatabase::forUser(kUser);
    QVERIFY_THROWS_EXCEPTION(DatabaseDamagedError, awaitTask(database->opened()));
    // Every later statement fails the same way, and none of them reaches the file.
    QVERIFY_THROWS_EXCEPTION(DatabaseDamagedError,
                             awaitTask(database->localMemos().insert(
                                 *database, LocalMemosCompanion{.id = QStringLiteral("새 메모"),
                                                                .spaceId = QStringLiteral("s"),
                                                                .authorId = kUser,
                                                                .content = QStringLiteral("🙂"),
                                                                .createdAt = DateTime::fromDatabaseSeconds(1)})));
    QVERIFY_THROWS_EXCEPTION(DatabaseDamagedError, awaitTask(database->clearAllLocalData()));
    awaitTask(database->close());
    QCOMPARE(fileDigest(m_userPath), damaged);
    QVERIFY(!QFile::exists(m_userPath + QStringLiteral("-journal")));

    // A whole file of the same rows opens as before.
    QFile::remove(m_userPath);
    orsel::test::writeMemoDatabase(m_userPath, kUser, 300);
    auto whole = AppDatabase::forUser(kUser);
    awaitTask(whole->opened());
    QCOMPARE(awaitTask(whole->pendingCommands(QStringLiteral("s"))).size(), 300u);
    awaitTask(whole->close());
}

QTEST_GUILESS_MAIN(TestAppDatabaseFile)
#include "tst_app_database_file.moc"
