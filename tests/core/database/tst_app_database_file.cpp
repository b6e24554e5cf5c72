/*
 * Checks which SQLite file a user's database is opened from, and what happens to the rows of the
 * other files found beside it. The tests lay files in a fresh support folder: a shared legacy
 * file, the user's own file, or a provisional one kept while the shared file could not be read.
 * They then start the database through AppDatabase::forUser or prepareUserDatabasePath and compare
 * queues, rows, file digests and leftover side files. Opening runs as a task on the event loop, so
 * a test has to await something before it looks at the disk, and has to close the database before
 * it digests or reopens the file.
 */
#include "core/database/app_database.h"
#include "core/database/database_file_check.h"
#include "core/database/legacy_database_adoption.h"
#include "core/database/provisional_user_database.h"
#include "core/database/sqlite_connection.h"
#include "core/database/user_key_text.h"
#include "core/platform/application_support_folder.h"
#include "await_task.h"
#include "damaged_database_file.h"
#include "old_schema_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

using namespace orsel;
using orsel::test::awaitTask;
using orsel::test::DatabaseDamage;
using namespace std::chrono_literals;

namespace {

// The row lists and SQL literals below spell this id out as 'me', so changing it here means
// changing them too.
const QString kUser = QStringLiteral("me");

// A file that cannot be opened yields an empty digest, so two missing files compare equal.
// Comparisons that must prove a file survived need a non-empty digest taken beforehand.
QByteArray fileDigest(const QString& path)
{
    // Plain byte access, with no SQLite involved, so taking the digest cannot itself play back a
    // journal or touch the file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Rows of a legacy file: memos as id:author, create commands by memo id, receipt users.
void writeLegacy(const QString& path, const QStringList& memos, const QStringList& creates, const QStringList& receipts)
{
    // Opened by explicit path, so the choice of file that the tests examine plays no part in
    // building their input.
    auto database = AppDatabase::atPath(path);
    AppDatabase& db = *database;
    for (const QString& memo : memos) {
        // "m1:me" becomes id m1 and author me. Each entry needs its colon, because parts[1] is
        // read without a check.
        const QStringList parts = memo.split(QLatin1Char(':'));
        awaitTask(db.localMemos().insert(db, LocalMemosCompanion{.id = parts[0],
                                                                 .spaceId = QStringLiteral("s"),
                                                                 .authorId = parts[1],
                                                                 .content = QStringLiteral("예전 메모"),
                                                                 .createdAt = DateTime::fromDatabaseSeconds(1)}));
    }
    // A create may name a memo that was not inserted: "gone" gives command c-gone with no memo
    // row, which is how the tests build a queue whose author is unknown.
    for (const QString& memoId : creates)
        awaitTask(
            db.outboxCommands().insert(db, OutboxCommandsCompanion{.id = QStringLiteral("c-") + memoId,
                                                                   .spaceId = QStringLiteral("s"),
                                                                   .memoId = memoId,
                                                                   .commandType = QStringLiteral("create"),
                                                                   .createdAt = DateTime::fromDatabaseSeconds(1)}));
    // Receipts point at memo ids such as r-me that have no memo row, so they say who read
    // something but nothing about who wrote it.
    for (const QString& user : receipts)
        awaitTask(
            db.localMemoReceipts().insert(db, LocalMemoReceiptsCompanion{.memoId = QStringLiteral("r-") + user,
                                                                         .spaceId = QStringLiteral("s"),
                                                                         .userId = user,
                                                                         .seenAt = DateTime::fromDatabaseSeconds(1)}));
    // Callers digest, lock or reopen the file straight away, so the connection must be finished
    // with it first.
    awaitTask(db.close());
}

// QFAIL returns from this helper alone. The test is marked as failed, but the caller carries on
// with its next statement.
void execute(sqlite3* connection, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(connection, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before it is freed, since QFAIL leaves the function and nothing
        // after it would run.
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
    // Runs inside the transaction begun above and must change enough pages to overflow the tiny
    // cache. With a few small changes the copied file would still equal the committed one.
    execute(connection, statements);
    // Both copies have to be made while the transaction is open, because the rollback restores the
    // pages and disposes of the journal.
    QVERIFY(QFile::copy(source, target));
    // SQLite finds a journal by name alone, so the copy must be called after the target file, not
    // after the source.
    QVERIFY(QFile::copy(source + QStringLiteral("-journal"), target + QStringLiteral("-journal")));
    execute(connection, "ROLLBACK;");
    sqlite3_close(connection);
}

// Another program's write in progress on a file: it holds the file's lock until released.
class HeldWriteLock final {
public:
    // A constructor cannot report failure through QVERIFY, so a failed open or a lock already
    // taken merely leaves isHeld() false, and tests check that before relying on the lock.
    explicit HeldWriteLock(const QString& path)
    {
        // BEGIN EXCLUSIVE takes the lock at once. A plain BEGIN would wait for the first statement
        // and hold nothing until then.
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_connection, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            m_held = sqlite3_exec(m_connection, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldWriteLock() { release(); }
    // A copy would roll back and close the same connection a second time.
    HeldWriteLock(const HeldWriteLock&) = delete;
    HeldWriteLock& operator=(const HeldWriteLock&) = delete;

    [[nodiscard]] bool isHeld() const { return m_held; }
    // May run twice, once from the test and again from the destructor: the second call finds
    // m_held false and a null connection, which sqlite3_close accepts as a no-op.
    void release()
    {
        if (m_held)
            sqlite3_exec(m_connection, "ROLLBACK;", nullptr, nullptr, nullptr);
        m_held = false;
        sqlite3_close(m_connection);
        m_connection = nullptr;
    }

private:
    // Owned here. It can be non-null even when opening failed, so release() closes it whether or
    // not the lock was obtained.
    sqlite3* m_connection = nullptr;
    bool m_held = false;
};

// Covers space "s", which the rows in these tests use. The ids keep the order pendingCommands
// gives them, so comparing lists also checks the order of the queue.
QStringList queuedCommandIds(AppDatabase& database)
{
    QStringList ids;
    for (const OutboxCommand& command : awaitTask(database.pendingCommands(QStringLiteral("s"))))
        ids << command.id;
    return ids;
}

// A sound file answers with the single row "ok". Several problem rows are joined into one string,
// which then differs from "ok".
QString integrityOf(const QString& path)
{
    // Read-only, so the check cannot repair or alter the file it judges.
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
    // Must stay the first test. Qt Test runs the slots in the order declared, and this one
    // requires that no database has yet been made for a user in the process.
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
    void legacyFileLockedForAMomentIsAdopted();
    void legacyFileLockedThroughTheStartIsDecidedLater_data();
    void legacyFileLockedThroughTheStartIsDecidedLater();
    void provisionalRowsJoinTheAdoptedFileOnce();
    void provisionalFileThatCannotBeMergedWaits_data();
    void provisionalFileThatCannotBeMergedWaits();
    void damagedFileIsRefusedUntouched_data();
    void damagedFileIsRefusedUntouched();

private:
    // Replaced before each test and each data row, so files left by one row cannot decide the
    // outcome of the next.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Where the user's own file belongs. The other files are told apart from it: the provisional
    // path is derived from this one.
    QString m_userPath;
    // The file shared by users of the older program. Adoption moves it to m_userPath, so its
    // disappearance is the sign that it was adopted.
    QString m_legacyPath;
};

void TestAppDatabaseFile::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    // A subfolder, so that helper files such as older.sqlite and the saved copies can sit in
    // m_folder without being taken for files of the program.
    const QString support = m_folder->filePath(QStringLiteral("support"));
    // Has to come before forUser is called, or the test would work in the real support folder of
    // whoever runs it.
    setApplicationSupportFolderForTesting(support);
    QDir().mkpath(support);
    m_userPath = QDir(support).filePath(AppDatabase::userDatabaseName(kUser) + QStringLiteral(".sqlite"));
    m_legacyPath = QDir(support).filePath(QStringLiteral("orsel_bim.sqlite"));
}

// The override is dropped before the folder is deleted, so nothing is left pointing at a folder
// that no longer exists.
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
    // Awaiting the first query lets the queued opening run, and that creates the file. With no
    // legacy file about, the queue starts empty.
    QVERIFY(awaitTask(database->pendingCommands(QStringLiteral("s"))).empty());
    QVERIFY(QFile::exists(m_userPath));
    awaitTask(database->close());
}

// The text is the 64-bit hash as a signed hexadecimal number, filled with zeros on the left to 16
// characters. "b0a" gives -66d8e6ed4efb76, 15 characters with its sign, so one zero lands before
// the minus. "abc" needs 16 digits and a sign, and keeps all 17 characters.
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

// The key is part of the file name on disk. If its text changed for some user, that user's
// existing file would no longer be found.
void TestAppDatabaseFile::userKeyText()
{
    QFETCH(QString, userId);
    QFETCH(QString, expected);
    QCOMPARE(orsel::userKeyText(userId), expected);
    QCOMPARE(AppDatabase::userDatabaseName(userId), QStringLiteral("orsel_bim_user_") + expected);
}

void TestAppDatabaseFile::minimumHashText()
{
    // The lowest signed 64-bit value, whose magnitude does not fit a signed integer: negating it
    // as one would overflow. Its text is 17 characters long, so it gets no padding.
    QCOMPARE(userKeyTextForHash(0x8000000000000000ULL), QStringLiteral("-8000000000000000"));
    QCOMPARE(userKeyTextForHash(0), QStringLiteral("0000000000000000"));
    // All bits set is -1 when read as signed: two characters, filled up with 14 zeros in front of
    // the sign.
    QCOMPARE(userKeyTextForHash(~0ULL), QStringLiteral("00000000000000-1"));
}

void TestAppDatabaseFile::adoption_data()
{
    QTest::addColumn<QStringList>("memos");
    QTest::addColumn<QStringList>("creates");
    QTest::addColumn<QStringList>("receipts");
    QTest::addColumn<bool>("adopted");
    // Both queued creates lead to memos written by me, and that settles it: the receipt of another
    // user does not count against the file.
    QTest::newRow("owned") << QStringList{"m1:me", "m2:me"} << QStringList{"m1", "m2"} << QStringList{"other"} << true;
    // One create by another author is enough to refuse the file, and a receipt of the user's does
    // not outweigh it.
    QTest::newRow("foreign author") << QStringList{"m1:me", "m2:other"} << QStringList{"m1", "m2"} << QStringList{"me"}
                                    << false;
    // The memo behind the create is gone, so no author is known and the receipts decide. The one
    // reader is me.
    QTest::newRow("creates without rows, receipts of the user")
        << QStringList{} << QStringList{"gone"} << QStringList{"me"} << true;
    // m1 speaks for me, but the author of "gone" is unknown and the receipt names someone else, so
    // the file is not proven to be the user's.
    QTest::newRow("one create lost its row")
        << QStringList{"m1:me"} << QStringList{"m1", "gone"} << QStringList{"other"} << false;
    QTest::newRow("no creates, receipts of the user") << QStringList{} << QStringList{} << QStringList{"me"} << true;
    // With no creates to go by, receipts of more than one user leave the owner open.
    QTest::newRow("receipts of two users") << QStringList{} << QStringList{} << QStringList{"me", "other"} << false;
    // Nothing names an owner, so even an empty file stays where it is.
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
    // Asked on its own first, before a database is started, to show that the verdict matches the
    // table and that reaching it writes nothing to the file.
    QCOMPARE(legacyDatabaseOwnership(m_legacyPath, kUser) == LegacyOwnership::mine, adopted);
    QCOMPARE(fileDigest(m_legacyPath), before);

    auto database = AppDatabase::forUser(kUser);
    const auto commands = awaitTask(database->pendingCommands(QStringLiteral("s")));
    awaitTask(database->close());
    // Adoption brings the whole queue along, including a command whose memo row is missing: c-gone
    // still counts as one.
    QCOMPARE(commands.size(), adopted ? std::size_t(creates.size()) : 0u);
    // The file is moved, not copied. A copy left behind could be adopted a second time and send
    // the same commands twice.
    QCOMPARE(QFile::exists(m_legacyPath), !adopted);
    if (!adopted)
        QCOMPARE(fileDigest(m_legacyPath), before);
}

void TestAppDatabaseFile::ownFileIsNeverReplaced()
{
    // This file would qualify for adoption, so the empty queue found further down can only come
    // from the user's own file having been preferred.
    writeLegacy(m_legacyPath, {"m1:me"}, {"m1"}, {});
    // Not a database at all: refused, and left byte for byte.
    const QString garbage = m_folder->filePath(QStringLiteral("garbage.sqlite"));
    {
        // The inner scope closes the file, so its bytes are on disk before the digest is taken.
        QFile file(garbage);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The length counts bytes, not characters, and must stay within the literal, because
        // write() reads exactly that many from memory.
        file.write("이것은 데이터베이스가 아닙니다 🙂", 40);
    }
    const QByteArray garbageBefore = fileDigest(garbage);
    QCOMPARE(legacyDatabaseOwnership(garbage, kUser), LegacyOwnership::notMine);
    QCOMPARE(fileDigest(garbage), garbageBefore);

    // The user's own file exists but holds no rows. Its presence alone must decide, even though
    // the shared file has a command waiting.
    writeLegacy(m_userPath, {}, {}, {});
    const QByteArray legacyBefore = fileDigest(m_legacyPath);
    auto database = AppDatabase::forUser(kUser);
    QVERIFY(awaitTask(database->pendingCommands(QStringLiteral("s"))).empty());
    awaitTask(database->close());
    QCOMPARE(fileDigest(m_legacyPath), legacyBefore);

    // Another user finds nothing once the owner adopted the file.
    QFile::remove(m_userPath);
    // With the own file removed, the same shared file is adopted after all, which proves that it
    // was eligible the whole time.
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
    // Enough rows for the deletes to outgrow the one-page cache. The digest comparison below fails
    // if too little was written to the file before the copy.
    constexpr int kQueued = 600;
    const QString older = m_folder->filePath(QStringLiteral("older.sqlite"));
    orsel::test::writeMemoDatabase(older, author, kQueued);
    // The older file lies outside the support folder, so the program sees just the half-written
    // copy and its journal.
    copyMidTransaction(older, m_legacyPath, "DELETE FROM outbox_commands; DELETE FROM local_memos;");
    QVERIFY2(fileDigest(m_legacyPath) != fileDigest(older), "the copy should hold half-written pages");

    // The verdict must rest on the committed rows. Judged without the journal, the file would show
    // a queue that is partly or wholly deleted.
    QCOMPARE(legacyDatabaseOwnership(m_legacyPath, kUser) == LegacyOwnership::mine, adopted);
    auto database = AppDatabase::forUser(kUser);
    const auto commands = awaitTask(database->pendingCommands(QStringLiteral("s")));
    awaitTask(database->close());
    // An adopted file returns all 600 commands, although the interrupted transaction was deleting
    // them.
    QCOMPARE(commands.size(), adopted ? std::size_t(kQueued) : 0u);
    QCOMPARE(QFile::exists(m_legacyPath), !adopted);
    // Holds for both rows: a journal left at either path could later be played back into a file it
    // no longer matches.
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
    // A side file of either kind under the user's name marks a move that was begun, so both have
    // to be recognised.
    QTest::addColumn<QString>("suffix");
    QTest::newRow("write-ahead log") << QStringLiteral("-wal");
    QTest::newRow("rollback journal") << QStringLiteral("-journal");
}

void TestAppDatabaseFile::interruptedMoveIsFinished()
{
    // A foreign file that a crashed adoption had started to move: its side file already sits
    // under the user's name, so the move is finished without asking the contents again.
    QFETCH(QString, suffix);
    // The author is someone else, so an ownership check would refuse this file. Finding its one
    // command below shows that the check was skipped.
    writeLegacy(m_legacyPath, {"m1:other"}, {"m1"}, {});
    {
        // An empty file will do: what counts is that it exists under this name, and SQLite finds
        // nothing in it to replay.
        QFile side(m_userPath + suffix);
        QVERIFY(side.open(QIODevice::WriteOnly));
    }
    auto database = AppDatabase::forUser(kUser);
    QCOMPARE(awaitTask(database->pendingCommands(QStringLiteral("s"))).size(), 1u);
    awaitTask(database->close());
    QVERIFY(!QFile::exists(m_legacyPath));
}

void TestAppDatabaseFile::legacyFileLockedForAMomentIsAdopted()
{
    writeLegacy(m_legacyPath, {"m1:me", "m2:me"}, {"m1", "m2"}, {});
    HeldWriteLock lock(m_legacyPath);
    QVERIFY(lock.isHeld());
    // The other program's write ends while the start waits for the lock (here as long as a busy
    // machine may need to get to the release).
    QObject releaseScope;
    // The timer fires only while an event loop runs, which awaiting the preparation provides.
    // releaseScope is destroyed before the lock, so a timer still pending when the test ends early
    // cannot reach a dead object.
    QTimer::singleShot(200, &releaseScope, [&lock] { lock.release(); });

    // Called directly rather than through forUser, because the test passes its own limit for the
    // wait. The lock goes after about 200 ms, far inside the 50 seconds.
    const QString path = awaitTask(prepareUserDatabasePath(AppDatabase::userDatabaseName(kUser), kUser, 50s));
    QCOMPARE(path, m_userPath);
    auto database = AppDatabase::atPath(path);
    QCOMPARE(queuedCommandIds(*database), (QStringList{"c-m1", "c-m2"}));
    awaitTask(database->close());
    QVERIFY(!QFile::exists(m_legacyPath));
}

void TestAppDatabaseFile::legacyFileLockedThroughTheStartIsDecidedLater_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QStringList>("laterQueue");
    // The shared file's commands come before c-new, which was queued while that file could not be
    // read.
    QTest::newRow("the user's") << kUser << QStringList{"c-m1", "c-m2", "c-new"};
    QTest::newRow("someone else's") << QStringLiteral("다른 사람") << QStringList{"c-new"};
}

void TestAppDatabaseFile::legacyFileLockedThroughTheStartIsDecidedLater()
{
    QFETCH(QString, owner);
    QFETCH(QStringList, laterQueue);
    writeLegacy(m_legacyPath, {"m1:" + owner, "m2:" + owner}, {"m1", "m2"}, {});
    // Taken before the lock, so it is the state that a file belonging to someone else must still
    // have at the end.
    const QByteArray legacyBefore = fileDigest(m_legacyPath);
    HeldWriteLock lock(m_legacyPath);
    QVERIFY(lock.isHeld());

    // The first start cannot read the shared file, yet the user gets a database to work in.
    auto first = AppDatabase::forUser(kUser);
    // The shared file already holds two commands, so an empty queue shows that the user is working
    // in a different file.
    QVERIFY(queuedCommandIds(*first).isEmpty());
    awaitTask(first->localMemos().insert(
        *first, LocalMemosCompanion{.id = QStringLiteral("새 메모"),
                                    .spaceId = QStringLiteral("s"),
                                    .authorId = kUser,
                                    .content = QStringLiteral("기다리는 동안 쓴 메모 ✍️"),
                                    .createdAt = DateTime::fromDatabaseSeconds(2),
                                    .syncState = QStringLiteral("pending")}));
    // The memo and its create command are both written, so the later start has a row and a queue
    // entry to carry over.
    awaitTask(
        first->outboxCommands().insert(*first, OutboxCommandsCompanion{.id = QStringLiteral("c-new"),
                                                                       .spaceId = QStringLiteral("s"),
                                                                       .memoId = QStringLiteral("새 메모"),
                                                                       .commandType = QStringLiteral("create"),
                                                                       .createdAt = DateTime::fromDatabaseSeconds(2)}));
    awaitTask(first->close());
    // Nothing stands for the user's own file yet, so the next start asks the shared file again.
    QVERIFY(!QFile::exists(m_userPath));
    QVERIFY(QFile::exists(m_legacyPath));
    // Released after the first database is closed, so that the decision falls to the next start
    // and not to the one still running.
    lock.release();

    // The user's shared file is adopted: its older commands go first, then what the user did
    // meanwhile. Someone else's stays as it was, and the provisional file becomes the user's own.
    // Either way each row is there once, however often the user starts again.
    const bool adopted = owner == kUser;
    // The first pass does the adopting or merging. The second would show duplicates if that work
    // were repeated.
    for (int start = 0; start < 2; ++start) {
        auto later = AppDatabase::forUser(kUser);
        QCOMPARE(queuedCommandIds(*later), laterQueue);
        // Three are m1, m2 and the memo written meanwhile. With a foreign shared file there is
        // just the last one.
        QCOMPARE(awaitTask(later->localMemos().select(*later)).size(), adopted ? 3u : 1u);
        awaitTask(later->close());
        QVERIFY(QFile::exists(m_userPath));
        QVERIFY(!QFile::exists(provisionalDatabasePath(m_userPath)));
        QCOMPARE(QFile::exists(m_legacyPath), !adopted);
    }
    if (!adopted)
        QCOMPARE(fileDigest(m_legacyPath), legacyBefore);
}

void TestAppDatabaseFile::provisionalRowsJoinTheAdoptedFileOnce()
{
    // The shared file of an older version (its memo table lacks the later columns), and the
    // provisional file of a start that could not read it, holding some of the same rows.
    orsel::test::writeOldSchemaFile(
        m_legacyPath, 1,
        {QStringLiteral("INSERT INTO local_memos (id, space_id, author_id, content, created_at, sync_state) VALUES "
                        "('queued', 's', 'me', '보내지 못한 메모', 1, 'pending'), "
                        "('edited', 's', 'me', '예전에 고친 메모', 1, 'pending'), "
                        "('both', 's', 'me', '예전 글', 1, 'pending'), "
                        "('fetched', 's', 'other', '예전 사본', 1, 'synced')"),
         QStringLiteral("INSERT INTO outbox_commands (id, space_id, memo_id, command_type, created_at) VALUES "
                        "('c-queued', 's', 'queued', 'create', 1), ('c-edited', 's', 'edited', 'update', 1), "
                        "('c-both-old', 's', 'both', 'update', 1), ('c-twice', 's', 'both', 'update', 1)"),
         QStringLiteral("INSERT INTO local_memo_receipts VALUES ('fetched', 's', 'me', 1, NULL)"),
         QStringLiteral("INSERT INTO sync_cursors VALUES ('s', 'memos', 100, 'fetched'), "
                        "('s', 'memo_receipts', 50, 'x')")});
    const QString provisional = provisionalDatabasePath(m_userPath);
    // The rows overlap on purpose. 'edited' is pending in the shared file but synced here, 'both'
    // is pending in each, 'fetched' is synced in each, 'later' exists here alone, and command
    // c-twice has the same id in both files.
    orsel::test::writeOldSchemaFile(
        provisional, 5,
        {QStringLiteral("INSERT INTO local_memos (id, space_id, author_id, content, created_at, sync_state) VALUES "
                        "('edited', 's', 'me', '서버의 새 글', 1, 'synced'), "
                        "('both', 's', 'me', '나중에 고친 글', 1, 'pending'), "
                        "('fetched', 's', 'other', '새 사본 🙂', 1, 'synced'), "
                        "('later', 's', 'me', '나중에 쓴 메모', 2, 'pending')"),
         QStringLiteral("INSERT INTO outbox_commands (id, space_id, memo_id, command_type, created_at) VALUES "
                        "('c-twice', 's', 'both', 'update', 1), ('c-later', 's', 'later', 'create', 2), "
                        "('c-both-new', 's', 'both', 'update', 2)"),
         QStringLiteral("INSERT INTO local_memo_receipts VALUES ('fetched', 's', 'me', 9, NULL)"),
         QStringLiteral("INSERT INTO sync_cursors VALUES ('s', 'memos', 90, 'zzz'), "
                        "('s', 'memo_receipts', 60, 'a')")});
    // Kept outside the support folder, so that the second round can put back the provisional file
    // the merge has removed.
    const QString copy = m_folder->filePath(QStringLiteral("provisional-copy.sqlite"));
    QVERIFY(QFile::copy(provisional, copy));

    // The second round is a start after a crash that came between the merge and the removal.
    for (int round = 0; round < 2; ++round) {
        const QString path = awaitTask(prepareUserDatabasePath(AppDatabase::userDatabaseName(kUser), kUser));
        QCOMPARE(path, m_userPath);
        QVERIFY(!QFile::exists(provisional));
        auto database = AppDatabase::atPath(path);
        // The shared file's four commands keep their places and the provisional ones follow.
        // c-twice appears once, at its place in the shared file.
        QCOMPARE(queuedCommandIds(*database),
                 (QStringList{"c-queued", "c-edited", "c-both-old", "c-twice", "c-later", "c-both-new"}));
        QStringList memos;
        for (const LocalMemo& memo :
             awaitTask(database->localMemos().select(*database, {}, std::vector<SqlOrder>{SqlOrder{"id"}})))
            memos << memo.id + u':' + memo.content + u':' + memo.syncState;
        // 'edited' keeps the text of its unsent change instead of the synced copy. 'both' takes
        // the later pending text from the provisional file, and 'fetched' its newer copy.
        QCOMPARE(memos, (QStringList{"both:나중에 고친 글:pending", "edited:예전에 고친 메모:pending",
                                     "fetched:새 사본 🙂:synced", "later:나중에 쓴 메모:pending",
                                     "queued:보내지 못한 메모:pending"}));
        const auto receipt = awaitTask(
            database->localMemoReceipts().single(*database, SqlFilter::equals("memo_id", QStringLiteral("fetched"))));
        // The two files hold 1 and 9 for the same receipt, and the later time is kept.
        QCOMPARE(receipt.seenAt.toDatabaseSeconds(), 9);
        const auto memoCursor = awaitTask(database->syncCursor({QStringLiteral("s"), QStringLiteral("memos")}));
        // The cursor that is further on wins: 100 against 90 keeps the shared one. Row ids do not
        // override that, as 'zzz' sorts after 'fetched' and still loses.
        QCOMPARE(memoCursor->rowId, QStringLiteral("fetched"));
        const auto receiptCursor =
            awaitTask(database->syncCursor({QStringLiteral("s"), QStringLiteral("memo_receipts")}));
        // Here the provisional cursor is ahead, 60 against 50, so its row id is taken even though
        // 'a' sorts before 'x'. Each cursor is decided separately.
        QCOMPARE(receiptCursor->rowId, QStringLiteral("a"));
        awaitTask(database->close());
        // Puts the already merged file back beside the user's own. Merging it again must change
        // nothing, so the second round expects the same lists.
        if (round == 0)
            QVERIFY(QFile::copy(copy, provisional));
    }
}

void TestAppDatabaseFile::provisionalFileThatCannotBeMergedWaits_data()
{
    // Selects the obstacle in the test body: "lock" holds the file open in a transaction, "header"
    // and "middle page" overwrite parts of it.
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<bool>("ownFileFirst");
    QTest::newRow("damaged header, beside the user's file") << "header" << true;
    QTest::newRow("garbage in a middle page, beside the user's file") << "middle page" << true;
    QTest::newRow("held by another program through the start") << "lock" << true;
    // No older file of the user's stands in for the unreadable one, so the start has to create an
    // empty one to work in.
    QTest::newRow("damaged header, no file of the user's yet") << "header" << false;
}

void TestAppDatabaseFile::provisionalFileThatCannotBeMergedWaits()
{
    QFETCH(QString, trouble);
    QFETCH(bool, ownFileFirst);
    constexpr int kOwnMemos = 200;
    constexpr int kProvisionalMemos = 300;
    if (ownFileFirst)
        orsel::test::writeOldSchemaFile(
            m_userPath, 5,
            orsel::test::memoInserts(kUser, kOwnMemos)
                << QStringLiteral("INSERT INTO local_memos (id, space_id, author_id, content, created_at, "
                                  "sync_state) VALUES ('both', 's', 'me', '처음 글', 1, 'pending')")
                << QStringLiteral("INSERT INTO outbox_commands (id, space_id, memo_id, command_type, created_at) "
                                  "VALUES ('c-both-old', 's', 'both', 'update', 1)"));
    const QString provisional = provisionalDatabasePath(m_userPath);
    // The generated ids are renamed from memo- to temp-, so they do not collide with those of the
    // user's file. Only 'both' is meant to exist in the two files.
    orsel::test::writeOldSchemaFile(
        provisional, 5,
        orsel::test::memoInserts(kUser, kProvisionalMemos).replaceInStrings(QStringLiteral("memo-"),
                                                                            QStringLiteral("temp-"))
            << QStringLiteral("INSERT INTO local_memos (id, space_id, author_id, content, created_at, sync_state) "
                              "VALUES ('both', 's', 'me', '임시 파일의 글', 1, 'pending')")
            << QStringLiteral("INSERT INTO outbox_commands (id, space_id, memo_id, command_type, created_at) "
                              "VALUES ('c-both-temp', 's', 'both', 'update', 2)")
            << QStringLiteral("INSERT INTO local_memos (id, space_id, author_id, content, created_at, "
                              "remote_updated_at) VALUES ('fetched', 's', 'other', '예전 사본', 1, 5)")
            << QStringLiteral("INSERT INTO local_memo_receipts VALUES ('fetched', 's', 'me', 4, NULL)"));
    // Saved before the damage is done, as it later replaces the damaged file to stand for one that
    // has become readable.
    const QString whole = m_folder->filePath(QStringLiteral("provisional-whole.sqlite"));
    QVERIFY(QFile::copy(provisional, whole));
    // Stays null for the damaged rows, and the test uses that further down to choose between
    // releasing the lock and restoring the file.
    std::unique_ptr<HeldWriteLock> lock;
    if (trouble == u"lock") {
        lock = std::make_unique<HeldWriteLock>(provisional);
        QVERIFY(lock->isHeld());
    } else {
        orsel::test::damageDatabaseFile(provisional,
                                        trouble == u"header" ? DatabaseDamage::header : DatabaseDamage::middlePage);
    }
    const QByteArray troubled = fileDigest(provisional);

    // The user's own file opens all the same, and the provisional one waits as it is.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                         "^Provisional database kept aside until a later start can merge it: ")));
    // ignoreMessage also demands the message: the row fails if this start keeps the provisional
    // file aside without saying so.
    auto first = AppDatabase::forUser(kUser);
    awaitTask(first->opened());
    // 200 generated commands plus c-both-old, or none when the file was just created. Nothing of
    // the provisional file may show yet.
    QCOMPARE(queuedCommandIds(*first).size(), ownFileFirst ? qsizetype(kOwnMemos + 1) : 0);
    awaitTask(first->close());
    QCOMPARE(fileDigest(provisional), troubled);
    // Meanwhile the user changes a memo of both files again, writes a new one, and fetches and
    // reads a later version of another member's memo.
    {
        // Written straight into the user's file with the database closed. This also relies on the
        // first start having created that file when there was none.
        auto connection = SqliteConnection::open(m_userPath, SqliteConnection::Mode::ReadWrite);
        // The remote time 9 is later than the 5 in the provisional file, so this time the user's
        // own copy is the newer one and must survive the merge.
        connection->execute(QStringLiteral(
            "INSERT INTO local_memos (id, space_id, author_id, content, created_at, remote_updated_at) VALUES "
            "('fetched', 's', 'other', '새 사본 🙂', 1, 9)"));
        connection->execute(QStringLiteral("INSERT INTO local_memo_receipts VALUES ('fetched', 's', 'me', 8, NULL)"));
        // 'both' exists already if the user had a file before and is absent otherwise. The
        // conflict clause makes one statement serve both cases.
        connection->execute(QStringLiteral(
            "INSERT INTO local_memos (id, space_id, author_id, content, created_at, sync_state) VALUES "
            "('both', 's', 'me', '나중에 고친 글', 1, 'pending'), ('new', 's', 'me', '새 메모', 3, 'pending') "
            "ON CONFLICT (id) DO UPDATE SET content = excluded.content, sync_state = excluded.sync_state"));
        connection->execute(QStringLiteral(
            "INSERT INTO outbox_commands (id, space_id, memo_id, command_type, created_at) VALUES "
            "('c-both-later', 's', 'both', 'update', 3), ('c-new', 's', 'new', 'create', 3)"));
    }

    // Once it can be read, it joins the user's file exactly once, however often the user starts again.
    if (lock)
        lock.reset();
    else
        QVERIFY(QFile::remove(provisional) && QFile::copy(whole, provisional));
    for (int start = 0; start < 2; ++start) {
        auto later = AppDatabase::forUser(kUser);
        const QStringList queue = queuedCommandIds(*later);
        // The three extra commands are c-both-temp, c-both-later and c-new. That makes 504 with an
        // earlier file of the user's and 303 without.
        QCOMPARE(queue.size(), (ownFileFirst ? kOwnMemos + 1 : 0) + kProvisionalMemos + 3);
        // A set drops repeated ids, so equal sizes mean that no command is queued twice.
        QCOMPARE(QSet<QString>(queue.begin(), queue.end()).size(), queue.size());
        QStringList ofBoth;
        for (const QString& id : queue) {
            if (id.startsWith(QLatin1String("c-both")))
                ofBoth << id;
        }
        // Each change of the memo reaches the backend in the order it was made.
        QStringList inOrder{"c-both-temp", "c-both-later"};
        // c-both-old was written to the user's earlier file, so it is expected only where there
        // was one.
        if (ownFileFirst)
            inOrder.prepend(QStringLiteral("c-both-old"));
        // Appending the provisional rows at the end would not do: c-both-temp has to come before
        // c-both-later, which was already in the user's file when the merge ran.
        QCOMPARE(ofBoth, inOrder);
        const LocalMemo both =
            awaitTask(later->localMemos().single(*later, SqlFilter::equals("id", QStringLiteral("both"))));
        // The text from the user's own file wins here, because that change was made after the one
        // in the provisional file.
        QCOMPARE(both.content, QStringLiteral("나중에 고친 글"));
        const LocalMemo fetched =
            awaitTask(later->localMemos().single(*later, SqlFilter::equals("id", QStringLiteral("fetched"))));
        QCOMPARE(fetched.content, QStringLiteral("새 사본 🙂"));
        const auto receipt = awaitTask(
            later->localMemoReceipts().single(*later, SqlFilter::equals("memo_id", QStringLiteral("fetched"))));
        // The user's file says 8 and the provisional one 4, so the merge must not turn a receipt
        // back to an earlier time.
        QCOMPARE(receipt.seenAt.toDatabaseSeconds(), 8);
        // The three extra memos are 'both', 'fetched' and 'new', each counted once although the
        // first two were in both files.
        QCOMPARE(awaitTask(later->localMemos().select(*later)).size(),
                 std::size_t((ownFileFirst ? kOwnMemos : 0) + kProvisionalMemos + 3));
        awaitTask(later->close());
        QVERIFY(!QFile::exists(provisional));
        QCOMPARE(integrityOf(m_userPath), QStringLiteral("ok"));
    }
}

void TestAppDatabaseFile::damagedFileIsRefusedUntouched_data()
{
    QTest::addColumn<DatabaseDamage>("damage");
    QTest::newRow("first bytes overwritten") << DatabaseDamage::header;
    // The header is still intact in this case, so opening has to look further than the first bytes
    // to notice the damage.
    QTest::newRow("garbage in a middle page") << DatabaseDamage::middlePage;
}

void TestAppDatabaseFile::damagedFileIsRefusedUntouched()
{
    QFETCH(DatabaseDamage, damage);
    // Enough rows for the file to have pages in the middle that can be overwritten.
    orsel::test::writeMemoDatabase(m_userPath, kUser, 300);
    orsel::test::damageDatabaseFile(m_userPath, damage);
    const QByteArray damaged = fileDigest(m_userPath);

    // Making the object does not report the damage. The error arrives through the tasks awaited
    // below.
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
    // Even clearing everything is refused, so a damaged file is not emptied while its rows might
    // still be recovered.
    QVERIFY_THROWS_EXCEPTION(DatabaseDamagedError, awaitTask(database->clearAllLocalData()));
    awaitTask(database->close());
    QCOMPARE(fileDigest(m_userPath), damaged);
    // A write transaction that had begun could have left a journal here, which the digest of the
    // main file would not reveal.
    QVERIFY(!QFile::exists(m_userPath + QStringLiteral("-journal")));

    // A whole file of the same rows opens as before.
    QFile::remove(m_userPath);
    orsel::test::writeMemoDatabase(m_userPath, kUser, 300);
    auto whole = AppDatabase::forUser(kUser);
    awaitTask(whole->opened());
    QCOMPARE(awaitTask(whole->pendingCommands(QStringLiteral("s"))).size(), 300u);
    awaitTask(whole->close());
}

// The variant without a GUI still creates a QCoreApplication, whose event loop the awaited tasks
// and the timer depend on, and it needs no display.
QTEST_GUILESS_MAIN(TestAppDatabaseFile)
#include "tst_app_database_file.moc"
