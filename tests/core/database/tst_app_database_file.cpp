#include "core/database/app_database.h"
#include "core/database/legacy_database_adoption.h"
#include "core/database/user_key_text.h"
#include "core/platform/application_support_folder.h"
#include "await_task.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace orsel;
using orsel::test::awaitTask;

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
    void interruptedMoveIsFinished();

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

void TestAppDatabaseFile::interruptedMoveIsFinished()
{
    // A foreign file that a crashed adoption had started to move: its side file already sits
    // under the user's name, so the move is finished without asking the contents again.
    writeLegacy(m_legacyPath, {"m1:other"}, {"m1"}, {});
    {
        QFile wal(m_userPath + QStringLiteral("-wal"));
        QVERIFY(wal.open(QIODevice::WriteOnly));
    }
    auto database = AppDatabase::forUser(kUser);
    QCOMPARE(awaitTask(database->pendingCommands(QStringLiteral("s"))).size(), 1u);
    awaitTask(database->close());
    QVERIFY(!QFile::exists(m_legacyPath));
}

QTEST_GUILESS_MAIN(TestAppDatabaseFile)
#include "tst_app_database_file.moc"
