/*
 * Drives AppDatabase on real files in a temporary folder and checks its schema, upgrades,
 * transactions, outbox queue, watches and shutdown. init() gives each test a database at a new
 * path, and awaitTask turns its coroutines into blocking calls. Results are read back through the
 * same database or through a separate raw connection, which sees committed data only. Tests of
 * ordering start several tasks before awaiting one, so the order of the calls decides the queue.
 * cleanup() closes the database before the folder is deleted.
 */
#include "core/database/app_database.h"
#include "core/database/app_schema.h"
#include "core/database/database_error.h"
#include "await_task.h"
#include "old_schema_file.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QCoroTimer>
#include <QTimer>

#include <sqlite3.h>

using namespace orsel;
using orsel::test::awaitTask;

namespace {

// Reads through a connection of its own, so uncommitted writes of the database under test stay
// invisible. The callback overwrites value for each row, so the last row wins. A query without
// rows gives an empty string, while SQL NULL gives the text "null"; a blob would read as "null"
// too.
QString rawScalar(const QString& path, const QString& sql)
{
    auto connection = SqliteConnection::open(path, SqliteConnection::Mode::ReadOnly);
    QString value;
    connection->query(sql, {}, [&](const SqliteRow& row) {
        const SqlValue cell = row.value(0);
        if (const auto* text = std::get_if<QString>(&cell))
            value = *text;
        else if (const auto* number = std::get_if<std::int64_t>(&cell))
            value = QString::number(*number);
        else if (const auto* real = std::get_if<double>(&cell))
            value = QString::number(*real);
        else
            value = QStringLiteral("null");
    });
    return value;
}

// Returns one string per row, not per column: the cells are joined with "|", so a row of 0, id and
// NULL becomes "0|id|null". Reals get one decimal place, which is why a sort order of 1024 is
// expected as "1024.0". A row is easy to compare this way as long as no cell holds a "|" itself.
QStringList rawColumn(const QString& path, const QString& sql)
{
    auto connection = SqliteConnection::open(path, SqliteConnection::Mode::ReadOnly);
    QStringList values;
    connection->query(sql, {}, [&](const SqliteRow& row) {
        QStringList cells;
        for (int column = 0; column < row.columnCount(); ++column) {
            const SqlValue cell = row.value(column);
            if (const auto* text = std::get_if<QString>(&cell))
                cells << *text;
            else if (const auto* number = std::get_if<std::int64_t>(&cell))
                cells << QString::number(*number);
            else if (const auto* real = std::get_if<double>(&cell))
                cells << QString::number(*real, 'f', 1);
            else
                cells << QStringLiteral("null");
        }
        values << cells.join(QLatin1Char('|'));
    });
    return values;
}

// Sets just the five fields that have no default in the table, so whatever else a test finds in
// the row came from the schema. Tests of watches pass different creation times because the list
// order depends on them.
LocalMemosCompanion memoRow(const QString& id, const QString& spaceId, qint64 createdSeconds = 1'700'000'000)
{
    return LocalMemosCompanion{.id = id,
                               .spaceId = spaceId,
                               .authorId = QStringLiteral("author"),
                               .content = QStringLiteral("메모 ") + id,
                               .createdAt = DateTime::fromDatabaseSeconds(createdSeconds)};
}

// Leaves status and sequence to the database: the row becomes "pending" and takes the next
// sequence. The creation time is the same for all rows made here, so it can't tell two commands
// apart; the insertion order does.
OutboxCommandsCompanion commandRow(const QString& id, const QString& spaceId, const QString& memoId)
{
    return OutboxCommandsCompanion{.id = id,
                                   .spaceId = spaceId,
                                   .memoId = memoId,
                                   .commandType = QStringLiteral("create"),
                                   .createdAt = DateTime::fromDatabaseSeconds(1'700'000'000)};
}

// Watches space "s", keeping the ids of every delivery.
auto watchMemoIds(AppDatabase& db, QList<QStringList>& emissions)
{
    // The callback writes through a reference, so the list has to outlive the watch. Callers
    // declare it before the handle for that reason.
    return db.watchMemos(QStringLiteral("s"), [&emissions](const LocalMemoList& memos) {
        QStringList ids;
        for (const LocalMemo& memo : memos)
            ids << memo.id;
        // The ids keep the order of the delivery, so comparing them checks the sorting as well as
        // the content.
        emissions << ids;
    });
}

}  // namespace

// Qt Test runs init() before and cleanup() after each test function, and again for each row of a
// data table, so no run meets rows left by another. A slot whose name ends in _data fills the
// table for the slot of the same name without that ending.
class TestAppDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void freshFileHasExactSchema();
    void insertsTakeDefaults();
    void insertMissingRequiredFieldIsRefused_data();
    void insertMissingRequiredFieldIsRefused();
    void timesKeepWholeSeconds();
    void duplicateKeyFailsWithExtendedCode();
    void recordTextAndJson();
    void upgradeLadder_data();
    void upgradeLadder();
    void failedUpgradeLeavesOldVersion();
    void openFailureFailsEveryStatement();

    void transactionRollsBackAndRethrows();
    void outsideStatementsWaitForTransaction();
    void concurrentTransactionsRunOneAtATime();
    void transactionOnWorkerCommitsOrRollsBackInItsTurn();

    void pendingCommandsOrder();
    void markCommandSucceeded();
    void markCommandSucceededWithAReading_data();
    void markCommandSucceededWithAReading();
    void markCommandRetry_data();
    void markCommandRetry();
    void deadLetterCommandAndTail();
    void resumePausedAndCounts();
    void syncCursorUpsert();
    void watchRules();
    void watchResultArrivesWithTheWrite();
    void watchStopsOnCancelAndClose();
    void watchLeavesOutRowsThatCannotBeRead();
    void openingWaitsForALockHeldElsewhere();
    void batchWritesReachWatchesOnlyOnCommit();
    void boundTextRoundTrip_data();
    void boundTextRoundTrip();
    void statementCacheKeepsTextsApart();
    void clearingScope();
    void closeWaitsForOpenTransaction();
    void closeDeliversTheAnswersOfEarlierCalls();
    void destroyWithoutClose();
    void destroyWhileAWorkerJobReadsTheTables();

private:
    // Declared before m_database: members are destroyed in reverse order, so the database goes
    // first even if cleanup() did not run.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_path;
    // May be null or already closed at the end of a test, as some tests destroy or close it
    // themselves.
    std::unique_ptr<AppDatabase> m_database;
};

void TestAppDatabase::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_path = m_folder->filePath(QStringLiteral("test.sqlite"));
    // A failure to open is not reported here. It comes out of the statements asked for later,
    // which openFailureFailsEveryStatement relies on.
    m_database = AppDatabase::atPath(m_path);
}

void TestAppDatabase::cleanup()
{
    // A test that destroyed the database leaves null here. A test that only closed it gets a
    // second close, which has to succeed as well.
    if (m_database)
        awaitTask(m_database->close());
    // The database must go before the folder, since removing the folder deletes the file it works
    // on.
    m_database.reset();
    m_folder.reset();
}

// Pins the layout of a new file column by column. A changed column, default or column order fails
// here, which is a reminder that existing files then need an upgrade step to reach the same
// layout.
void TestAppDatabase::freshFileHasExactSchema()
{
    // The answer to a first statement shows that the schema steps have finished; a raw connection
    // opened earlier could meet a file without tables.
    QCOMPARE(awaitTask(m_database->deadLetterCount(QStringLiteral("s"))), 0);
    QCOMPARE(rawScalar(m_path, QStringLiteral("PRAGMA user_version")), QStringLiteral("5"));
    // Ordering by rowid gives the order of creation. The name filter hides SQLite's own tables,
    // such as sqlite_sequence, which exists because outbox_commands uses AUTOINCREMENT.
    QCOMPARE(rawColumn(m_path, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                              "'sqlite_%' ORDER BY rowid")),
             QStringList({"local_memos", "local_memo_receipts", "outbox_commands", "sync_cursors"}));
    // cid|name|type|notnull|dflt_value|pk
    QCOMPARE(
        rawColumn(m_path, QStringLiteral("PRAGMA table_info(\"local_memos\")")),
        QStringList({"0|id|TEXT|1|null|1", "1|space_id|TEXT|1|null|0", "2|author_id|TEXT|1|null|0",
                     "3|content|TEXT|1|null|0", "4|created_at|INTEGER|1|null|0", "5|due_on|INTEGER|0|null|0",
                     "6|remind_at|INTEGER|0|null|0", "7|done_at|INTEGER|0|null|0", "8|done_by|TEXT|0|null|0",
                     "9|deleted_at|INTEGER|0|null|0", "10|remote_updated_at|INTEGER|0|null|0",
                     "11|items_json|TEXT|1|'[]'|0", "12|attachments_json|TEXT|1|'[]'|0", "13|sort_order|REAL|1|0.0|0",
                     "14|activity_at|INTEGER|0|null|0", "15|activity_by|TEXT|0|null|0", "16|activity_id|TEXT|0|null|0",
                     "17|sync_state|TEXT|1|'synced'|0"}));
    // The last figure is the column's place in the primary key, not a yes or no: memo_id is 1 and
    // user_id is 2, so the pair forms the key and a memo can hold one receipt per user.
    QCOMPARE(rawColumn(m_path, QStringLiteral("PRAGMA table_info(\"local_memo_receipts\")")),
             QStringList({"0|memo_id|TEXT|1|null|1", "1|space_id|TEXT|1|null|0", "2|user_id|TEXT|1|null|2",
                          "3|seen_at|INTEGER|1|null|0", "4|remote_updated_at|INTEGER|0|null|0"}));
    QCOMPARE(
        rawColumn(m_path, QStringLiteral("PRAGMA table_info(\"outbox_commands\")")),
        QStringList({"0|sequence|INTEGER|1|null|1", "1|id|TEXT|1|null|0", "2|space_id|TEXT|1|null|0",
                     "3|memo_id|TEXT|1|null|0", "4|command_type|TEXT|1|null|0", "5|payload_json|TEXT|1|'{}'|0",
                     "6|created_at|INTEGER|1|null|0", "7|status|TEXT|1|'pending'|0", "8|attempt_count|INTEGER|1|0|0",
                     "9|total_attempt_count|INTEGER|1|0|0", "10|next_attempt_at|INTEGER|0|null|0",
                     "11|last_error_code|TEXT|0|null|0", "12|last_error_message|TEXT|0|null|0",
                     "13|blocked_by_command_id|TEXT|0|null|0", "14|failed_at|INTEGER|0|null|0"}));
    QCOMPARE(rawColumn(m_path, QStringLiteral("PRAGMA table_info(\"sync_cursors\")")),
             QStringList({"0|space_id|TEXT|1|null|1", "1|resource_type|TEXT|1|null|2", "2|updated_at|INTEGER|1|null|0",
                          "3|row_id|TEXT|1|null|0"}));
    // The full text is compared because table_info shows neither UNIQUE on id nor AUTOINCREMENT on
    // sequence, and other tests depend on both.
    QCOMPARE(rawScalar(m_path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'outbox_commands'")),
             QStringLiteral(
                 "CREATE TABLE \"outbox_commands\" (\"sequence\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, \"id\" "
                 "TEXT NOT NULL UNIQUE, \"space_id\" TEXT NOT NULL, \"memo_id\" TEXT NOT NULL, \"command_type\" TEXT "
                 "NOT NULL, \"payload_json\" TEXT NOT NULL DEFAULT '{}', \"created_at\" INTEGER NOT NULL, \"status\" "
                 "TEXT NOT NULL DEFAULT 'pending', \"attempt_count\" INTEGER NOT NULL DEFAULT 0, "
                 "\"total_attempt_count\" INTEGER NOT NULL DEFAULT 0, \"next_attempt_at\" INTEGER NULL, "
                 "\"last_error_code\" TEXT NULL, \"last_error_message\" TEXT NULL, \"blocked_by_command_id\" TEXT "
                 "NULL, \"failed_at\" INTEGER NULL)"));
    QCOMPARE(rawScalar(m_path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'sync_cursors'")),
             QStringLiteral("CREATE TABLE \"sync_cursors\" (\"space_id\" TEXT NOT NULL, \"resource_type\" TEXT NOT "
                            "NULL, \"updated_at\" INTEGER NOT NULL, \"row_id\" TEXT NOT NULL, PRIMARY KEY "
                            "(\"space_id\", \"resource_type\"))"));
    // SQLite makes automatic indexes for primary keys and UNIQUE columns; with those left out, no
    // index or trigger may remain.
    QCOMPARE(rawScalar(m_path, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('index', 'trigger') "
                                              "AND name NOT LIKE 'sqlite_autoindex%'")),
             QStringLiteral("0"));
}

// Checks that fields left unset in an insert get the column defaults, and that optional ones come
// back empty instead of as zero or an empty text.
void TestAppDatabase::insertsTakeDefaults()
{
    AppDatabase& db = *m_database;
    awaitTask(db.localMemos().insert(db, memoRow(QStringLiteral("m1"), QStringLiteral("s"))));
    const LocalMemo memo = awaitTask(db.localMemos().single(db, SqlFilter::equals("id", QStringLiteral("m1"))));
    QCOMPARE(memo.itemsJson, QStringLiteral("[]"));
    QCOMPARE(memo.attachmentsJson, QStringLiteral("[]"));
    QCOMPARE(memo.sortOrder, 0.0);
    QCOMPARE(memo.syncState, QStringLiteral("synced"));
    QVERIFY(!memo.dueOn && !memo.remindAt && !memo.doneAt && !memo.doneBy && !memo.deletedAt && !memo.remoteUpdatedAt &&
            !memo.activityAt && !memo.activityBy && !memo.activityId);

    for (const char* id : {"c1", "c2", "c3"})
        awaitTask(db.outboxCommands().insert(db, commandRow(QString::fromUtf8(id), QStringLiteral("s"), "m1")));
    // c1 to c3 took the sequences 1 to 3. Removing the highest one and inserting again must give
    // 4: without AUTOINCREMENT SQLite would hand out 3 a second time, and a removed command and a
    // new one would share a number.
    awaitTask(db.outboxCommands().remove(db, SqlFilter::equals("id", QStringLiteral("c3"))));
    awaitTask(db.outboxCommands().insert(db, commandRow(QStringLiteral("c4"), QStringLiteral("s"), "m1")));
    const OutboxCommand command =
        awaitTask(db.outboxCommands().single(db, SqlFilter::equals("id", QStringLiteral("c4"))));
    QCOMPARE(command.sequence, 4);
    QCOMPARE(command.status, QStringLiteral("pending"));
    QCOMPARE(command.attemptCount, 0);
    QCOMPARE(command.totalAttemptCount, 0);
    QCOMPARE(command.payloadJson, QStringLiteral("{}"));
    QVERIFY(!command.nextAttemptAt && !command.lastErrorCode && !command.failedAt);
}

// The five names are the fields of the memo row without a default, written as the companion's
// members and not as the columns.
void TestAppDatabase::insertMissingRequiredFieldIsRefused_data()
{
    QTest::addColumn<QString>("field");
    for (const char* field : {"id", "spaceId", "authorId", "content", "createdAt"})
        QTest::newRow(field) << QString::fromUtf8(field);
}

void TestAppDatabase::insertMissingRequiredFieldIsRefused()
{
    QFETCH(QString, field);
    LocalMemosCompanion row = memoRow(QStringLiteral("m1"), QStringLiteral("s"));
    // Clears exactly one field of an otherwise complete row. The last branch stands for createdAt,
    // so a further name in the data table needs a branch of its own or it would clear createdAt
    // unnoticed.
    if (field == u"id")
        row.id = {};
    else if (field == u"spaceId")
        row.spaceId = {};
    else if (field == u"authorId")
        row.authorId = {};
    else if (field == u"content")
        row.content = {};
    else
        row.createdAt = {};
    AppDatabase& db = *m_database;
    try {
        awaitTask(db.localMemos().insert(db, row));
        QFAIL("insert was not refused");
    } catch (const DatabaseIntegrityError& error) {
        // The message must name the missing field in quotes and in the form of the member,
        // "spaceId" and not "space_id".
        QVERIFY2(error.message().contains(QLatin1Char('"') + field + QLatin1Char('"')), qPrintable(error.message()));
    }
    // A refused insert leaves no row behind, whichever field was missing.
    QVERIFY(awaitTask(db.localMemos().select(db)).empty());

    // The same rule for another table. This row has no sequence either, yet other tests insert
    // such rows without trouble, so it is the missing command type that counts.
    OutboxCommandsCompanion command = commandRow(QStringLiteral("c"), QStringLiteral("s"), QStringLiteral("m"));
    command.commandType = {};
    QVERIFY_THROWS_EXCEPTION(DatabaseIntegrityError, awaitTask(db.outboxCommands().insert(db, command)));
}

// Times are stored as whole seconds, so fractions are lost on the way through the database. The
// test covers a time after 1970 and one before it, where the direction of rounding shows.
void TestAppDatabase::timesKeepWholeSeconds()
{
    AppDatabase& db = *m_database;
    LocalMemosCompanion row = memoRow(QStringLiteral("m1"), QStringLiteral("s"));
    row.createdAt = DateTime::utc(2026, 3, 7, 3, 34, 56, 789);
    // Half a second before the epoch, that is -0.5 seconds. Rounding down gives -1, read back as
    // -1'000'000 microseconds; cutting the fraction off towards zero would give 0 and move the
    // time into 1970.
    row.dueOn = OptionalDateTime(DateTime::utc(1969, 12, 31, 23, 59, 59, 500));
    awaitTask(db.localMemos().insert(db, row));
    const LocalMemo memo = awaitTask(db.localMemos().single(db, SqlFilter::equals("id", QStringLiteral("m1"))));
    // The expected value takes local time to be nine hours ahead of UTC, so the test needs such a
    // time zone: 03:34:56.789 UTC comes back as 12:34:56 local with the milliseconds gone.
    QCOMPARE(memo.createdAt, DateTime::local(2026, 3, 7, 12, 34, 56));
    QVERIFY(!memo.createdAt.isUtc());
    QCOMPARE(memo.dueOn->microsecondsSinceEpoch(), -1'000'000);
}

void TestAppDatabase::duplicateKeyFailsWithExtendedCode()
{
    AppDatabase& db = *m_database;
    awaitTask(db.outboxCommands().insert(db, commandRow(QStringLiteral("c"), QStringLiteral("s"), "m")));
    try {
        awaitTask(db.outboxCommands().insert(db, commandRow(QStringLiteral("c"), QStringLiteral("s"), "m")));
        QFAIL("duplicate id accepted");
    } catch (const DatabaseError& error) {
        // The extended code tells a UNIQUE conflict from other broken constraints, which all share
        // one primary code. Its number, 2067, has to show in the text of the error too.
        QCOMPARE(error.extendedCode(), SQLITE_CONSTRAINT_UNIQUE);
        QVERIFY(error.toText().contains(QLatin1String("2067")));
    }
    // With OrIgnore the conflicting row is skipped without an error. The count below shows that it
    // neither replaced the first row nor added a second.
    awaitTask(db.outboxCommands().insert(db, commandRow(QStringLiteral("c"), QStringLiteral("s"), "m"),
                                         InsertMode::OrIgnore));
    QCOMPARE(awaitTask(db.outboxCommands().select(db)).size(), 1u);
}

void TestAppDatabase::recordTextAndJson()
{
    // 1'500'000 microseconds is one and a half seconds, a value with a fraction, so the forms can
    // be told apart: the text shows 00:00:01.500Z and the JSON holds 1500 milliseconds. Unlike a
    // stored row, the record itself keeps the fraction.
    const SyncCursor cursor{QStringLiteral("공간"), QStringLiteral("memos"), DateTime::utcFromMicroseconds(1'500'000),
                            QStringLiteral("🙂")};
    QCOMPARE(cursor.toText(), QStringLiteral("SyncCursor(spaceId: 공간, resourceType: memos, updatedAt: "
                                             "1970-01-01T00:00:01.500Z, rowId: 🙂)"));
    QCOMPARE(
        toJsonText(cursor.toJson()),
        QStringLiteral("{\"spaceId\":\"공간\",\"resourceType\":\"memos\",\"updatedAt\":1500,\"rowId\":\"🙂\"}"));
    SyncCursor other = cursor;
    QCOMPARE(other, cursor);
    // Equal records must hash alike, or a hash container would hold both.
    QCOMPARE(qHash(other), qHash(cursor));
    other.rowId = QString();
    QVERIFY(other != cursor);
}

// Gives each old version the same five rows and expects the same result, as the upgrade must not
// depend on where it starts. The rows go in out of order, so insertion order can't pass for the
// right one.
void TestAppDatabase::upgradeLadder_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("inserts");
    QTest::addColumn<QStringList>("expected");
    // One text serves all versions because it names only columns that local_memos has in each of
    // them; that is why the version goes unused.
    const auto insert = [](int version, const char* id, const char* space, int created) {
        Q_UNUSED(version);
        return QStringLiteral("INSERT INTO local_memos (id, space_id, author_id, content, created_at, sync_state) "
                              "VALUES ('%1', '%2', 'a', 'x', %3, 'synced')")
            .arg(QString::fromUtf8(id), QString::fromUtf8(space))
            .arg(created);
    };
    // The upgrade numbers the memos of each space by creation time and then id, in steps of 1024.
    // In space A, a (10) gets 1024 and b (20) gets 2048; d and e share the time 30, so the id
    // decides: 3072 and 4096. Space B starts again, so c gets 1024.
    for (int version : {1, 2, 3, 4}) {
        QTest::addRow("version %d", version)
            << version
            << QStringList{insert(version, "b", "A", 20), insert(version, "a", "A", 10), insert(version, "c", "B", 5),
                           insert(version, "e", "A", 30), insert(version, "d", "A", 30)}
            << QStringList{"a|A|1024.0|[]|[]|null|null", "b|A|2048.0|[]|[]|null|null", "c|B|1024.0|[]|[]|null|null",
                           "d|A|3072.0|[]|[]|null|null", "e|A|4096.0|[]|[]|null|null"};
    }
}

void TestAppDatabase::upgradeLadder()
{
    QFETCH(int, version);
    QFETCH(QStringList, inserts);
    QFETCH(QStringList, expected);
    // The database made by init() has the file in use, so it is closed and destroyed before the
    // file is replaced by an old one at the same path.
    awaitTask(m_database->close());
    m_database.reset();
    QFile::remove(m_path);
    orsel::test::writeOldSchemaFile(m_path, version, inserts);
    m_database = AppDatabase::atPath(m_path);
    // Waits for the upgrade: the raw reads below would otherwise race with it.
    QCOMPARE(awaitTask(m_database->deadLetterCount(QStringLiteral("A"))), 0);
    QCOMPARE(rawScalar(m_path, QStringLiteral("PRAGMA user_version")), QStringLiteral("5"));
    QCOMPARE(rawColumn(m_path, QStringLiteral("SELECT id, space_id, sort_order, items_json, attachments_json, "
                                              "activity_at, remind_at FROM local_memos ORDER BY id")),
             expected);
    // 18 is the number of columns a new file has, so an upgraded file ends with as many.
    QCOMPARE(rawColumn(m_path, QStringLiteral("PRAGMA table_info(\"local_memos\")")).size(), 18);
}

void TestAppDatabase::failedUpgradeLeavesOldVersion()
{
    awaitTask(m_database->close());
    m_database.reset();
    QFile::remove(m_path);
    // A version-3 file whose attachments column exists already: the step that adds it fails.
    orsel::test::writeOldSchemaFile(m_path, 4, {});
    {
        // The block ends this connection before the database opens the file. The stamp of 3 makes
        // the upgrade start with a step whose column is there already.
        auto connection = SqliteConnection::open(m_path, SqliteConnection::Mode::ReadWriteCreate);
        connection->setUserVersion(3);
    }
    m_database = AppDatabase::atPath(m_path);
    // Asked twice on purpose: the failed upgrade must fail the later statements too, not just the
    // one that happened to come first.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(m_database->deadLetterCount(QStringLiteral("s"))));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(m_database->deadLetterCount(QStringLiteral("s"))));
    awaitTask(m_database->close());
    m_database.reset();
    // The version is still 3 and the column count is what the file started with: 18 less
    // sort_order makes 17. So the failed upgrade left neither a new stamp nor a new column behind.
    QCOMPARE(rawScalar(m_path, QStringLiteral("PRAGMA user_version")), QStringLiteral("3"));
    QCOMPARE(rawColumn(m_path, QStringLiteral("PRAGMA table_info(\"local_memos\")")).size(), 17);
    QCOMPARE(rawScalar(m_path, QStringLiteral("SELECT count(*) FROM pragma_table_info('local_memos') WHERE name = "
                                              "'remind_at'")),
             QStringLiteral("1"));
    // The version above the current one is stamped back and nothing else changes.
    {
        auto connection = SqliteConnection::open(m_path, SqliteConnection::Mode::ReadWriteCreate);
        // Adding sort_order by hand completes the current layout. Only the stamp of 7 is then out
        // of line, and the statement after reopening must work.
        connection->execute(QStringLiteral("ALTER TABLE local_memos ADD COLUMN sort_order REAL NOT NULL DEFAULT 0.0"));
        connection->setUserVersion(7);
    }
    m_database = AppDatabase::atPath(m_path);
    QCOMPARE(awaitTask(m_database->deadLetterCount(QStringLiteral("s"))), 0);
    QCOMPARE(rawScalar(m_path, QStringLiteral("PRAGMA user_version")), QStringLiteral("5"));
    QCOMPARE(rawColumn(m_path, QStringLiteral("PRAGMA table_info(\"local_memos\")")).size(), 18);
}

// A database that can't be opened still exists as an object. It has to answer each statement with
// the reason instead of leaving the caller waiting.
void TestAppDatabase::openFailureFailsEveryStatement()
{
    awaitTask(m_database->close());
    // SQLite creates a missing file but not missing folders, so opening this path fails. cleanup()
    // closes this database later, which shows that closing works after a failed opening too.
    m_database = AppDatabase::atPath(m_folder->filePath(QStringLiteral("missing/folder/x.sqlite")));
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            awaitTask(m_database->pendingCommands(QStringLiteral("s")));
            QFAIL("statement on an unopenable file succeeded");
        } catch (const DatabaseError& error) {
            // Compares the primary code, as the extended code may carry further detail about why
            // the file could not be opened.
            QCOMPARE(error.primaryCode(), SQLITE_CANTOPEN);
        }
    }
}

// Goes through three endings of a transaction: a failing statement, an exception from the body and
// a normal return. The last also shows that the two rollbacks left the database ready for further
// changes.
void TestAppDatabase::transactionRollsBackAndRethrows()
{
    AppDatabase& db = *m_database;
    auto failing = db.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        co_await db.localMemos().insert(tx, memoRow(QStringLiteral("m1"), QStringLiteral("s")));
        co_await db.outboxCommands().insert(tx, commandRow(QStringLiteral("c1"), QStringLiteral("s"), "m1"));
        // Repeats the id c1, which is UNIQUE, after two inserts that succeeded. Both of those have
        // to disappear again, in both tables.
        co_await db.outboxCommands().insert(tx, commandRow(QStringLiteral("c1"), QStringLiteral("s"), "m1"));
    });
    try {
        awaitTask(std::move(failing));
        QFAIL("failed transaction reported success");
    } catch (const DatabaseError& error) {
        QCOMPARE(error.extendedCode(), SQLITE_CONSTRAINT_UNIQUE);
    }
    QVERIFY(awaitTask(db.localMemos().select(db)).empty());
    QVERIFY(awaitTask(db.outboxCommands().select(db)).empty());

    auto thrown = db.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<int> {
        co_await db.localMemos().insert(tx, memoRow(QStringLiteral("m2"), QStringLiteral("s")));
        // An exception that has nothing to do with the database must also undo the insert and
        // reach the caller with its own type, not wrapped in a DatabaseError.
        throw AppFailure(QStringLiteral("본문 실패"));
    });
    QVERIFY_THROWS_EXCEPTION(AppFailure, awaitTask(std::move(thrown)));
    QVERIFY(awaitTask(db.localMemos().select(db)).empty());

    // The value returned by the body becomes the result of the transaction, and the row is there
    // once the task has ended.
    const int answer = awaitTask(db.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<int> {
        co_await db.localMemos().insert(tx, memoRow(QStringLiteral("m3"), QStringLiteral("s")));
        co_return 42;
    }));
    QCOMPARE(answer, 42);
    QCOMPARE(awaitTask(db.localMemos().select(db)).size(), 1u);
}

// Holds a transaction open across a pause and asks for reads in the meantime. Reads made outside
// the transaction have to wait until it is over, or they would see a memo without its command.
void TestAppDatabase::outsideStatementsWaitForTransaction()
{
    AppDatabase& db = *m_database;
    QStringList events;
    auto slow = db.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        co_await db.localMemos().insert(tx, memoRow(QStringLiteral("m1"), QStringLiteral("s")));
        events << QStringLiteral("first insert");
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(50);
        // Awaiting the timer gives control back to the event loop with the transaction still open.
        // Without this pause nothing else could run between the two inserts.
        co_await timer;
        co_await db.outboxCommands().insert(tx, commandRow(QStringLiteral("c1"), QStringLiteral("s"), "m1"));
        // Noted by the body after its last write, shortly before the actual commit. The order of
        // the events still proves the point, since the reader can only note its counts afterwards.
        events << QStringLiteral("commit");
    });
    // Issued while the transaction is open: it must see both rows or neither.
    auto outside = [&]() -> QCoro::Task<> {
        const auto memos = co_await db.localMemos().select(db);
        const auto commands = co_await db.outboxCommands().select(db);
        events << QStringLiteral("outside %1 %2").arg(memos.size()).arg(commands.size());
    };
    // 10 ms let the first insert happen while the 50 ms pause is still running, so the reader asks
    // in the middle of the transaction.
    QTest::qWait(10);
    auto reader = outside();
    awaitTask(std::move(slow));
    awaitTask(std::move(reader));
    // "outside 1 0" would mean a read between the two writes, and "outside 0 0" one from before
    // them.
    QCOMPARE(events, QStringList({"first insert", "commit", "outside 1 1"}));
}

namespace {

// A change that yields to the event loop between its two writes.
QCoro::Task<> slowChange(AppDatabase& db, QStringList* events, QString id)
{
    // slowChange is not a coroutine itself, so its parameters are gone once it returns. The body
    // therefore copies the id and the pointer to the events. db and the list of events are only
    // referred to and must outlive the task.
    return db.transaction([&db, events, id](DatabaseTransaction& tx) -> QCoro::Task<> {
        *events << QStringLiteral("begin ") + id;
        co_await db.localMemos().insert(tx, memoRow(id, QStringLiteral("s")));
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(5);
        co_await timer;
        co_await db.outboxCommands().insert(tx, commandRow(QStringLiteral("c-") + id, QStringLiteral("s"), id));
        *events << QStringLiteral("end ") + id;
    });
}

}  // namespace

// Three changes that each pause halfway are started together. If the database let them overlap,
// the pauses would mix their begin and end notes.
void TestAppDatabase::concurrentTransactionsRunOneAtATime()
{
    AppDatabase& db = *m_database;
    // Gets the opening out of the way, so the changes compete with each other and not with the
    // schema steps.
    QCOMPARE(awaitTask(db.deadLetterCount(QStringLiteral("s"))), 0);
    QStringList events;
    std::vector<QCoro::Task<>> changes;
    for (const char* id : {"a", "b", "c"})
        changes.push_back(slowChange(db, &events, QString::fromUtf8(id)));
    // Asked for before any of the changes is awaited, so its place in the queue comes from the
    // moment of the call.
    auto count = db.localMemos().select(db);
    for (auto& change : changes)
        awaitTask(std::move(change));
    QCOMPARE(events, QStringList({"begin a", "end a", "begin b", "end b", "begin c", "end c"}));
    // Issued after the three changes, so it runs after all of them, never between their writes.
    QCOMPARE(awaitTask(std::move(count)).size(), 3u);
}

// transactionOnWorker runs its whole body on the worker with the raw connection, while
// transaction() runs a coroutine that can pause between statements. The test mixes the two kinds
// and checks that they share one queue and roll back independently.
void TestAppDatabase::transactionOnWorkerCommitsOrRollsBackInItsTurn()
{
    AppDatabase& db = *m_database;
    QCOMPARE(awaitTask(db.deadLetterCount(QStringLiteral("s"))), 0);
    // Counts the notices of changed tables. Committed changes add to it; the failed ones below
    // must not.
    QSignalSpy updates(&db, &Database::tablesUpdated);
    const QString insertMemo = QStringLiteral(
        R"(INSERT INTO "local_memos" ("id", "space_id", "author_id", "content", "created_at") VALUES (?, 's', 'a', '', 0);)");
    // Reads through the connection handed to the job, so it sees the job's own writes before they
    // are committed.
    const auto countRows = [](SqliteConnection& connection, const char* table) {
        std::int64_t count = 0;
        connection.query(QStringLiteral("SELECT count(*) FROM \"%1\";").arg(QLatin1String(table)), {},
                         [&count](const SqliteRow& row) { count = row.integer(0); });
        return count;
    };
    // Asked for while another change is open between its two writes: it runs after that change,
    // never between its writes, and answers what its work answered.
    QStringList events;
    // Not awaited yet: this change is to be still under way when the next one is asked for.
    auto open = slowChange(db, &events, QStringLiteral("a"));
    auto counted = db.transactionOnWorker([&](SqliteConnection& connection) {
        connection.execute(insertMemo, sqlArguments(QStringLiteral("b")));
        return std::pair{countRows(connection, "local_memos"), countRows(connection, "outbox_commands")};
    });
    awaitTask(std::move(open));
    // Two memos, a and b, but one command, c-a. Had the job run between the two writes of a, it
    // would have counted {2, 0}.
    QCOMPARE(awaitTask(std::move(counted)), (std::pair<std::int64_t, std::int64_t>{2, 1}));
    // One notice for each of the two commits. The spy may hear of them a little later than the
    // awaited answers, hence the retrying comparison.
    QTRY_COMPARE(updates.size(), 2);
    QVERIFY(updates.last().first().value<QSet<QString>>().contains(QStringLiteral("local_memos")));

    // A failure of the work takes back its writes, is rethrown and announces nothing.
    auto failing = db.transactionOnWorker([&](SqliteConnection& connection) {
        connection.execute(insertMemo, sqlArguments(QStringLiteral("c")));
        throw AppFailure(QStringLiteral("작업 실패"));
    });
    QVERIFY_THROWS_EXCEPTION(AppFailure, awaitTask(std::move(failing)));
    // So does a failing statement, and the next change still gets its turn.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(db.transactionOnWorker([&](SqliteConnection& connection) {
        connection.execute(insertMemo, sqlArguments(QStringLiteral("d")));
        // The second insert of d breaks the primary key; the first one succeeded and must be
        // rolled back with it.
        connection.execute(insertMemo, sqlArguments(QStringLiteral("d")));
    })));
    // a and b are still the only rows, and the two failed jobs added no notice.
    QCOMPARE(awaitTask(db.localMemos().select(db)).size(), 2u);
    QCOMPARE(updates.size(), 2);

    // The next change is queued behind it before its caller hears the outcome: a rollback takes
    // back only its own writes, and a statement asked for meanwhile sees the state after both.
    auto rolledBack = db.transactionOnWorker([&](SqliteConnection& connection) {
        connection.execute(insertMemo, sqlArguments(QStringLiteral("e")));
        throw AppFailure(QStringLiteral("작업 실패"));
    });
    // Queued while the fate of the job before it is unknown to the caller. If its writes got into
    // that job's transaction, the rollback would take f away as well.
    auto next = slowChange(db, &events, QStringLiteral("f"));
    auto seen = db.localMemos().select(db);
    QVERIFY_THROWS_EXCEPTION(AppFailure, awaitTask(std::move(rolledBack)));
    awaitTask(std::move(next));
    QStringList ids;
    for (const LocalMemo& memo : awaitTask(std::move(seen)))
        ids << memo.id;
    // e is missing because its job failed, and f is present because the read was asked for after
    // it.
    QCOMPARE(ids, QStringList({"a", "b", "f"}));
}

// Seven commands with the sequences 1 to 7 cover the cases: 1 and 2 belong to another space, 3 is
// paused, 5 is a dead letter, 6 is being sent, and 4 and 7 belong to the same memo as 5.
void TestAppDatabase::pendingCommandsOrder()
{
    AppDatabase& db = *m_database;
    const QStringList statuses{"pending", "pending", "paused", "pending", "dead_letter", "pending", "pending"};
    const QStringList memos{"X", "X", "A", "B", "B", "C", "B"};
    for (int index = 0; index < statuses.size(); ++index) {
        OutboxCommandsCompanion row =
            commandRow(QStringLiteral("c%1").arg(index + 1), index < 2 ? QStringLiteral("other") : QStringLiteral("s"),
                       memos[index]);
        row.status = statuses[index];
        awaitTask(db.outboxCommands().insert(db, row));
    }
    // c6 is given "sending" afterwards, so the queue also holds a command that was on its way. It
    // still counts as unfinished.
    awaitTask(db.outboxCommands().update(db, OutboxCommandsCompanion{.status = QStringLiteral("sending")},
                                         SqlFilter::equals("id", QStringLiteral("c6"))));
    QList<qint64> sequences;
    for (const OutboxCommand& command : awaitTask(db.pendingCommands(QStringLiteral("s"))))
        sequences << command.sequence;
    // Paused and sending commands are listed along with pending ones. Only the other space (1, 2)
    // and the dead letter (5) are left out, and the order is that of the sequences.
    QCOMPARE(sequences, QList<qint64>({3, 4, 6, 7}));

    // The first unfinished command of each memo; B's dead letter 5 is no longer in its way.
    const auto heads = [&db] {
        QList<qint64> found;
        for (const OutboxCommand& command : awaitTask(db.pendingHeadCommands(QStringLiteral("s"))))
            found << command.sequence;
        return found;
    };
    // 7 is missing because 4, an earlier command of memo B, is unfinished. A, B and C each show
    // one head.
    QCOMPARE(heads(), QList<qint64>({3, 4, 6}));
    // The read may stop at the first head the caller can use.
    QList<qint64> upToB;
    for (const OutboxCommand& command : awaitTask(db.pendingHeadCommands(
             QStringLiteral("s"), [](const OutboxCommand& head) { return head.memoId == QLatin1String("B"); })))
        upToB << command.sequence;
    // The command that satisfies the condition is part of the answer and ends it: 3 does not match
    // and is passed on, 4 matches, and 6 is not returned.
    QCOMPARE(upToB, QList<qint64>({3, 4}));
    awaitTask(db.outboxCommands().remove(db, SqlFilter::equals("id", QStringLiteral("c4"))));
    // With 4 gone, 7 moves up as the head of B. The dead letter 5 is older but does not hold it
    // back.
    QCOMPARE(heads(), QList<qint64>({3, 6, 7}));
}

// A memo counts as synced only when none of its commands is left to send. Memo A has one command
// and memo B has two, so the success of one command each must lead to different states.
void TestAppDatabase::markCommandSucceeded()
{
    AppDatabase& db = *m_database;
    for (const char* memo : {"A", "B"}) {
        LocalMemosCompanion row = memoRow(QString::fromUtf8(memo), QStringLiteral("s"));
        row.syncState = QStringLiteral("pending");
        awaitTask(db.localMemos().insert(db, row));
    }
    awaitTask(db.outboxCommands().insert(db, commandRow(QStringLiteral("a1"), QStringLiteral("s"), "A")));
    awaitTask(db.outboxCommands().insert(db, commandRow(QStringLiteral("b1"), QStringLiteral("s"), "B")));
    OutboxCommandsCompanion paused = commandRow(QStringLiteral("b2"), QStringLiteral("s"), "B");
    // A paused command still has to be sent, so it keeps its memo unsynced just as a pending one
    // would.
    paused.status = QStringLiteral("paused");
    awaitTask(db.outboxCommands().insert(db, paused));

    // Marks a1 and b1 as done and leaves out b2, which the list of pending commands contains
    // because paused commands belong to it.
    for (const OutboxCommand& command : awaitTask(db.pendingCommands(QStringLiteral("s")))) {
        if (command.id != u"b2")
            awaitTask(db.markCommandSucceeded(command));
    }
    const auto memo = [&](const char* id) {
        return awaitTask(db.localMemos().single(db, SqlFilter::equals("id", QString::fromUtf8(id)))).syncState;
    };
    QCOMPARE(memo("A"), QStringLiteral("synced"));
    QCOMPARE(memo("B"), QStringLiteral("pending"));
    QCOMPARE(awaitTask(db.pendingCommands(QStringLiteral("s"))).size(), 1u);
    // The set of unsynced memos has to agree with the states checked above: B is in it and A is
    // not.
    QCOMPARE(awaitTask(db.unsyncedMemoIds(QStringLiteral("s"))), QSet<QString>{QStringLiteral("B")});
}

// The queue is changed through rows "id:space:memo:status" inserted, "-id" removed and
// "~id:status" given another status; a1 (memo A of space s) is the command that succeeds.
void TestAppDatabase::markCommandSucceededWithAReading_data()
{
    // beforeReading is applied before the queue is read, afterReading between that and the success
    // of a1. memoState is what memo A must end with. answered holds the unfinished commands of the
    // space that were queued after the reading, in order.
    QTest::addColumn<QStringList>("beforeReading");
    QTest::addColumn<QStringList>("afterReading");
    QTest::addColumn<QString>("memoState");
    QTest::addColumn<QStringList>("answered");
    const QStringList alone{"a1:s:A:pending"};
    const QStringList withA2{"a1:s:A:pending", "b1:s:B:pending", "a2:s:A:pending"};
    QTest::newRow("the memo's only command") << alone << QStringList() << "synced" << QStringList();
    QTest::newRow("a later command read") << withA2 << QStringList() << "pending" << QStringList();
    // The reading saw a2 as pending, but its status has changed since. A paused command still
    // keeps the memo pending, while in the next two rows a2 no longer counts, so the state must
    // come from the queue as it is now and not from the reading.
    QTest::newRow("a later command read, paused since")
        << withA2 << QStringList{"~a2:paused"} << "pending" << QStringList();
    QTest::newRow("a later command read, a dead letter since")
        << withA2 << QStringList{"~a2:dead_letter"} << "synced" << QStringList();
    QTest::newRow("a later command read, gone since") << withA2 << QStringList{"-a2"} << "synced" << QStringList();
    // Both new commands are answered, including b1, which belongs to another memo. Only a2 matters
    // for the state of A.
    QTest::newRow("a later command queued after the reading")
        << alone << QStringList{"b1:s:B:pending", "a2:s:A:pending"} << "pending" << QStringList{"b1", "a2"};
    // A dead letter will not be sent any more, so it neither keeps the memo pending nor appears in
    // the answer.
    QTest::newRow("a later dead letter queued after the reading")
        << alone << QStringList{"a2:s:A:dead_letter"} << "synced" << QStringList();
    // The memo id alone is not enough to find the memo's commands: the same id in another space
    // must have no effect.
    QTest::newRow("the same memo id queued in another space")
        << alone << QStringList{"a2:other:A:pending"} << "synced" << QStringList();
    QTest::newRow("a dead letter before, another memo after")
        << QStringList{"x1:s:X:dead_letter", "a1:s:A:pending"} << QStringList{"b1:s:B:paused"} << "synced"
        << QStringList{"b1"};
}

// The reading only bounds what is read: the memo ends as the whole queue says, either way.
void TestAppDatabase::markCommandSucceededWithAReading()
{
    QFETCH(QStringList, beforeReading);
    QFETCH(QStringList, afterReading);
    QFETCH(QString, memoState);
    QFETCH(QStringList, answered);
    // Applies one step to the queue. The first character selects the action: "-a2" removes a2,
    // "~a2:paused" changes its status, and anything else is inserted from its four parts, so an id
    // must not start with "-" or "~".
    const auto change = [](AppDatabase& db, const QString& step) {
        if (step.startsWith(QLatin1Char('-'))) {
            awaitTask(db.outboxCommands().remove(db, SqlFilter::equals("id", step.mid(1))));
            return;
        }
        if (step.startsWith(QLatin1Char('~'))) {
            const QStringList parts = step.mid(1).split(QLatin1Char(':'));
            awaitTask(db.outboxCommands().update(db, OutboxCommandsCompanion{.status = parts[1]},
                                                 SqlFilter::equals("id", parts[0])));
            return;
        }
        const QStringList parts = step.split(QLatin1Char(':'));
        OutboxCommandsCompanion row = commandRow(parts[0], parts[1], parts[2]);
        row.status = parts[3];
        awaitTask(db.outboxCommands().insert(db, row));
    };
    // Runs the same steps twice, on separate files, once with and once without the reading. Both
    // must leave memo A in the same state.
    for (const bool withReading : {false, true}) {
        auto owned = AppDatabase::atPath(m_folder->filePath(withReading ? "read.sqlite" : "plain.sqlite"));
        AppDatabase& db = *owned;
        LocalMemosCompanion memo = memoRow(QStringLiteral("A"), QStringLiteral("s"));
        memo.syncState = QStringLiteral("pending");
        awaitTask(db.localMemos().insert(db, memo));
        for (const QString& step : beforeReading)
            change(db, step);
        // Taken at this point in both passes, so the steps below are changes that the reading
        // can't know of. Only the pass with a reading hands it on.
        OutboxQueueReading reading;
        reading.take(awaitTask(db.readOutboxQueue(QStringLiteral("s"))));
        const OutboxCommand a1 =
            awaitTask(db.outboxCommands().single(db, SqlFilter::equals("id", QStringLiteral("a1"))));
        for (const QString& step : afterReading)
            change(db, step);
        // The call answers with sequences, while the table names ids. The ids depend on nothing
        // but the test, so each sequence is looked up and translated before the comparison.
        if (withReading) {
            QStringList ids;
            for (const QueuedCommandKey& queued :
                 awaitTask(db.markCommandSucceeded(a1, reading.lookupFor(a1.sequence, a1.memoId))).commands)
                ids << awaitTask(db.outboxCommands().single(db, SqlFilter::equals("sequence", queued.sequence))).id;
            QCOMPARE(ids, answered);
        } else {
            awaitTask(db.markCommandSucceeded(a1));
        }
        QCOMPARE(awaitTask(db.localMemos().single(db, SqlFilter::equals("id", QStringLiteral("A")))).syncState,
                 memoState);
        // Success removes the command itself, whatever the state of its memo.
        QVERIFY(!awaitTask(db.outboxCommands().singleOrNone(db, SqlFilter::equals("id", QStringLiteral("a1")))));
        awaitTask(db.close());
    }
}

void TestAppDatabase::markCommandRetry_data()
{
    QTest::addColumn<bool>("pause");
    QTest::addColumn<QString>("status");
    QTest::newRow("pause") << true << QStringLiteral("paused");
    QTest::newRow("retry") << false << QStringLiteral("pending");
}

// A failed attempt either waits for its next time or is paused until someone resumes it. Both
// raise the counters and store the error; they differ in status and next time.
void TestAppDatabase::markCommandRetry()
{
    QFETCH(bool, pause);
    QFETCH(QString, status);
    AppDatabase& db = *m_database;
    OutboxCommandsCompanion row = commandRow(QStringLiteral("c"), QStringLiteral("s"), "m");
    // The two counters start at different values, 3 and 9, so mixing them up would show: they must
    // become 4 and 10. The old error code is there to be replaced.
    row.attemptCount = std::int64_t{3};
    row.totalAttemptCount = std::int64_t{9};
    row.lastErrorCode = std::optional<QString>(QStringLiteral("old"));
    awaitTask(db.outboxCommands().insert(db, row));
    const OutboxCommand before = awaitTask(db.pendingCommands(QStringLiteral("s"))).front();
    const DateTime next = DateTime::fromDatabaseSeconds(1'800'000'000);
    awaitTask(
        db.markCommandRetry(before, CommandRetry{QStringLiteral("57014"), QStringLiteral("시간 초과 😢"), next, pause}));
    const OutboxCommand after = awaitTask(db.outboxCommands().single(db, SqlFilter::equals("id", QStringLiteral("c"))));
    QCOMPARE(after.status, status);
    QCOMPARE(after.attemptCount, 4);
    QCOMPARE(after.totalAttemptCount, 10);
    // A paused command drops the time passed in, since nothing is to start it by the clock.
    QCOMPARE(after.nextAttemptAt, pause ? OptionalDateTime() : OptionalDateTime(next));
    QCOMPARE(after.lastErrorCode, std::optional<QString>(QStringLiteral("57014")));
    QCOMPARE(after.lastErrorMessage, std::optional<QString>(QStringLiteral("시간 초과 😢")));
    // The payload and the creation time belong to the command and not to the attempt, so they stay
    // as they were.
    QCOMPARE(after.createdAt, before.createdAt);
    QCOMPARE(after.payloadJson, before.payloadJson);
}

// When a command fails for good, later commands of the same memo can't be sent either. They become
// dead letters with it, while earlier ones and those of other memos stay as they are.
void TestAppDatabase::deadLetterCommandAndTail()
{
    AppDatabase& db = *m_database;
    awaitTask(db.localMemos().insert(db, memoRow(QStringLiteral("A"), QStringLiteral("s"))));
    // Sequences 1..9: memo A holds 2 (pending), 5, 6 (paused) and 9; the others belong to memo B.
    for (int sequence = 1; sequence <= 9; ++sequence) {
        const bool ofA = sequence == 2 || sequence == 5 || sequence == 6 || sequence == 9;
        OutboxCommandsCompanion row = commandRow(QStringLiteral("c%1").arg(sequence), QStringLiteral("s"),
                                                 ofA ? QStringLiteral("A") : QStringLiteral("B"));
        if (sequence == 6)
            row.status = QStringLiteral("paused");
        // Equal counters on all rows let the comparison show which rows were counted up and which
        // were not.
        row.attemptCount = std::int64_t{2};
        row.totalAttemptCount = std::int64_t{4};
        awaitTask(db.outboxCommands().insert(db, row));
    }
    const OutboxCommand five = awaitTask(db.outboxCommands().single(db, SqlFilter::equals("sequence", 5)));
    const DateTime failedAt = DateTime::fromDatabaseSeconds(1'800'000'000);
    awaitTask(db.deadLetterCommandAndTail(
        five, CommandDeadLetter{QStringLiteral("P0001"), QStringLiteral("거부"), failedAt}));
    // 2 comes before the failed command and stays pending. 5 itself gets the error, and its total
    // goes from 4 to 5. 6 and 9 follow it: they name c5 as the cause and keep both counters, as
    // they were not tried. The paused 6 is treated like the pending 9.
    QCOMPARE(rawColumn(m_path, QStringLiteral("SELECT sequence, status, attempt_count, total_attempt_count, "
                                              "last_error_code, last_error_message, blocked_by_command_id, failed_at "
                                              "FROM outbox_commands WHERE memo_id = 'A' ORDER BY sequence")),
             QStringList({"2|pending|2|4|null|null|null|null", "5|dead_letter|2|5|P0001|거부|null|1800000000",
                          "6|dead_letter|2|4|blocked_by_previous_failure|Blocked by permanently failed command "
                          "c5|c5|1800000000",
                          "9|dead_letter|2|4|blocked_by_previous_failure|Blocked by permanently failed command "
                          "c5|c5|1800000000"}));
    // Memo B holds 1, 3, 4, 7 and 8. Four of them lie around or after the failed command, but none
    // may change.
    QCOMPARE(rawScalar(m_path, QStringLiteral("SELECT count(*) FROM outbox_commands WHERE memo_id = 'B' AND status = "
                                              "'pending'")),
             QStringLiteral("5"));
    QCOMPARE(rawScalar(m_path, QStringLiteral("SELECT sync_state FROM local_memos WHERE id = 'A'")),
             QStringLiteral("failed"));
    // The failed command 5 and its tail of 6 and 9.
    QCOMPARE(awaitTask(db.deadLetterCount(QStringLiteral("s"))), 3);
}

// Two paused commands with the same values in two spaces show what resuming resets and that it
// stays within its space.
void TestAppDatabase::resumePausedAndCounts()
{
    AppDatabase& db = *m_database;
    for (const char* space : {"s", "t"}) {
        OutboxCommandsCompanion row =
            commandRow(QStringLiteral("p-") + QString::fromUtf8(space), QString::fromUtf8(space), "m");
        row.status = QStringLiteral("paused");
        row.attemptCount = std::int64_t{8};
        row.totalAttemptCount = std::int64_t{8};
        row.nextAttemptAt = OptionalDateTime(DateTime::fromDatabaseSeconds(5));
        row.lastErrorCode = std::optional<QString>(QStringLiteral("e"));
        awaitTask(db.outboxCommands().insert(db, row));
    }
    // The answer is the number of commands resumed, one here, since the command of space t is not
    // touched.
    QCOMPARE(awaitTask(db.resumePaused(QStringLiteral("s"))), 1);
    // Resuming clears the attempt count and the next time, so the command can go at once. The
    // total of 8 and the last error code stay as a record.
    QCOMPARE(rawColumn(m_path, QStringLiteral("SELECT id, status, attempt_count, total_attempt_count, "
                                              "next_attempt_at, last_error_code FROM outbox_commands ORDER BY id")),
             QStringList({"p-s|pending|0|8|null|e", "p-t|paused|8|8|5|e"}));
    QCOMPARE(awaitTask(db.deadLetterCount(QStringLiteral("s"))), 0);
}

// A cursor is kept per pair of space and resource type. Saving the same pair again replaces the
// row; another resource type gets a row of its own.
void TestAppDatabase::syncCursorUpsert()
{
    AppDatabase& db = *m_database;
    const SyncCursorKey key{QStringLiteral("s"), QStringLiteral("memos")};
    // Before anything is saved the answer is empty, not a cursor with default values.
    QVERIFY(!awaitTask(db.syncCursor(key)));
    awaitTask(db.saveSyncCursor(SyncCursor{key.spaceId, key.resourceType, DateTime::fromDatabaseSeconds(10), "r1"}));
    awaitTask(db.saveSyncCursor(SyncCursor{key.spaceId, key.resourceType, DateTime::fromDatabaseSeconds(20), "r2"}));
    awaitTask(db.saveSyncCursor(
        SyncCursor{key.spaceId, QStringLiteral("memo_receipts"), DateTime::fromDatabaseSeconds(30), "r3"}));
    const auto cursor = awaitTask(db.syncCursor(key));
    QVERIFY(cursor);
    QCOMPARE(cursor->rowId, QStringLiteral("r2"));
    QCOMPARE(cursor->updatedAt, DateTime::fromDatabaseSeconds(20));
    // Three saves leave two rows, one for "memos" and one for "memo_receipts".
    QCOMPARE(rawScalar(m_path, QStringLiteral("SELECT count(*) FROM sync_cursors")), QStringLiteral("2"));
}

// Counts deliveries step by step, so each part relies on the number reached before it. An inserted
// or removed step shifts the figures that follow.
void TestAppDatabase::watchRules()
{
    AppDatabase& db = *m_database;
    awaitTask(db.localMemos().insert(db, memoRow(QStringLiteral("old"), QStringLiteral("s"), 100)));
    QList<QStringList> emissions;
    auto watch = watchMemoIds(db, emissions);
    // The first delivery comes without any write and holds the rows already there.
    QTRY_COMPARE(emissions.size(), 1);
    QCOMPARE(emissions.last(), QStringList{"old"});

    LocalMemosCompanion newer = memoRow(QStringLiteral("new"), QStringLiteral("s"), 200);
    // A memo marked as deleted is delivered all the same, so the receiver has to deal with it. It
    // stands first because the newest memo leads the list.
    newer.deletedAt = OptionalDateTime(DateTime::fromDatabaseSeconds(300));
    awaitTask(db.localMemos().insert(db, newer));
    QTRY_COMPARE(emissions.size(), 2);
    QCOMPARE(emissions.last(), QStringList({"new", "old"}));

    // A write that changes no row still counts; so does another space's memo.
    QCOMPARE(awaitTask(db.localMemos().update(db, LocalMemosCompanion{.content = QStringLiteral("x")},
                                              SqlFilter::equals("id", QStringLiteral("nobody")))),
             0);
    // Deliveries follow writes to the table, not changes in the result: the list is the same as
    // before and still arrives again.
    QTRY_COMPARE(emissions.size(), 3);
    awaitTask(db.localMemos().insert(db, memoRow(QStringLiteral("elsewhere"), QStringLiteral("t"))));
    QTRY_COMPARE(emissions.size(), 4);

    // A rolled-back transaction and a write to another table deliver nothing.
    auto rolledBack = db.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        co_await db.localMemos().insert(tx, memoRow(QStringLiteral("ghost"), QStringLiteral("s")));
        throw AppFailure(QStringLiteral("취소"));
    });
    QVERIFY_THROWS_EXCEPTION(AppFailure, awaitTask(std::move(rolledBack)));
    awaitTask(db.outboxCommands().insert(db, commandRow(QStringLiteral("c"), QStringLiteral("s"), "old")));
    // A retrying comparison would succeed at once on the old number. Waiting first gives an
    // unwanted delivery the time to arrive and be counted.
    QTest::qWait(50);
    QCOMPARE(emissions.size(), 4);

    // One committed transaction is one delivery.
    awaitTask(db.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        co_await db.localMemos().insert(tx, memoRow(QStringLiteral("a"), QStringLiteral("s"), 50));
        co_await db.localMemos().insert(tx, memoRow(QStringLiteral("b"), QStringLiteral("s"), 60));
    }));
    QTRY_COMPARE(emissions.size(), 5);
    // The fifth delivery has come; the extra wait would reveal a sixth, which a delivery per
    // insert would cause.
    QTest::qWait(30);
    QCOMPARE(emissions.size(), 5);
    // Newest first by creation time: new 200, old 100, b 60, a 50. The rolled-back ghost and the
    // memo of space t are absent.
    QCOMPARE(emissions.last(), QStringList({"new", "old", "b", "a"}));

    QList<int> receiptCounts;
    auto receipts = db.watchReceipts(ReceiptScope{QStringLiteral("s"), QStringLiteral("me")},
                                     [&](const LocalMemoReceiptList& rows) { receiptCounts << int(rows.size()); });
    QTRY_COMPARE(receiptCounts, QList<int>{0});
    for (const char* user : {"me", "someone"})
        awaitTask(
            db.localMemoReceipts().insert(db, LocalMemoReceiptsCompanion{.memoId = QStringLiteral("old"),
                                                                         .spaceId = QStringLiteral("s"),
                                                                         .userId = QString::fromUtf8(user),
                                                                         .seenAt = DateTime::fromDatabaseSeconds(1)}));
    // Nothing at first, then the receipt of "me". The receipt of "someone" causes a third
    // delivery, but the scope filters the row out, so the count stays at 1.
    QTRY_COMPARE(receiptCounts, QList<int>({0, 1, 1}));
}

void TestAppDatabase::watchResultArrivesWithTheWrite()
{
    AppDatabase& db = *m_database;
    QList<QStringList> emissions;
    auto watch = watchMemoIds(db, emissions);
    // A write while the first run is still in flight: that run may miss it, so one more follows.
    awaitTask(db.localMemos().insert(db, memoRow(QStringLiteral("early"), QStringLiteral("s"), 100)));
    QTRY_COMPARE(emissions.last(), QStringList{"early"});
    // How many deliveries came up to this point depends on the timing of the first run, so the
    // checks below count from here.
    const qsizetype settled = emissions.size();

    // The worker re-runs the watch right after each commit and sends the list with the commit's
    // notice, which comes before the write's own answer: no second trip.
    awaitTask(db.localMemos().insert(db, memoRow(QStringLiteral("late"), QStringLiteral("s"), 200)));
    // A plain comparison on purpose: the list must have arrived by the time the insert is
    // answered. A retrying one would also accept a delivery that comes later.
    QCOMPARE(emissions.size(), settled + 1);
    QCOMPARE(emissions.last(), QStringList({"late", "early"}));
    // The same holds for a change made in a transaction and for a removal.
    awaitTask(db.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        co_await db.localMemos().remove(tx, SqlFilter::equals("id", QStringLiteral("early")));
    }));
    QCOMPARE(emissions.size(), settled + 2);
    QCOMPARE(emissions.last(), QStringList{"late"});
}

// One unreadable row must not cost the user the whole list. It is left out with a debug message
// that names the row and the column, and the rest is delivered.
void TestAppDatabase::watchLeavesOutRowsThatCannotBeRead()
{
    AppDatabase& db = *m_database;
    awaitTask(db.localMemos().insert(db, memoRow(QStringLiteral("ok"), QStringLiteral("s"))));
    {
        // Numbers no time can hold, as a damaged or foreign file may carry them.
        auto raw = SqliteConnection::open(m_path, SqliteConnection::Mode::ReadWriteCreate);
        raw->execute(QStringLiteral("INSERT INTO local_memos (id, space_id, author_id, content, created_at, due_on) "
                                    "VALUES ('far', 's', 'a', '먼 미래', 1700000000, 9223372036854775807), "
                                    "('past', 's', 'a', '먼 과거', -9223372036854775808, NULL);"));
    }
    // Has to be set up before the watch runs. Qt Test also fails the test if an expected message
    // does not come, so these lines check the messages as well as hiding them.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Skipped a stored memo row: id=far, because "
                                                                       "The time in column \"due_on\" lies outside")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Skipped a stored memo row: id=past, because "
                                                                       "The time in column \"created_at\"")));
    QList<QStringList> emissions;
    // Started when the unreadable rows are in the file, so the first run already meets them.
    auto watch = watchMemoIds(db, emissions);
    QTRY_COMPARE(emissions.size(), 1);
    QCOMPARE(emissions.last(), QStringList{"ok"});
}

namespace {

// Puts the outcome into plain variables, so a test can look at them while the call is still
// waiting; awaitTask would block until the end. Both are references and must outlive the
// coroutine.
QCoro::Task<> countInto(AppDatabase& db, std::optional<std::int64_t>& count, QString& error)
{
    try {
        count = co_await db.deadLetterCount(QStringLiteral("s"));
    } catch (const std::exception& failure) {
        error = describeError(failure);
    }
}

}  // namespace

void TestAppDatabase::openingWaitsForALockHeldElsewhere()
{
    // A second program (or the legacy check) holds the write lock of a file that is new to this one.
    const QString path = m_folder->filePath(QStringLiteral("shared.sqlite"));
    auto other = SqliteConnection::open(path, SqliteConnection::Mode::ReadWriteCreate);
    other->beginTransaction();
    // The write makes sure that the transaction holds the lock and does not merely announce one.
    // It is held until the commit further down.
    other->execute(QStringLiteral("CREATE TABLE \"held\" (\"x\" INTEGER);"));

    auto db = AppDatabase::atPath(path);
    std::optional<std::int64_t> count;
    QString error;
    auto counting = countInto(*db, count, error);
    // The schema steps wait for the lock instead of failing the connection for good.
    QTest::qWait(300);
    // After 300 ms there must be neither an error nor an answer. Together these show that the
    // opening is waiting, and has neither given up nor gone past the lock.
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!count);
    other->commitTransaction();
    // Waits for either outcome, so a failure shows its own message below instead of a bare
    // timeout.
    QTRY_VERIFY(count || !error.isEmpty());
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(*count, 0);
    // The foreign table in the file did not keep the schema from being set up.
    QCOMPARE(rawScalar(path, QStringLiteral("PRAGMA user_version")), QStringLiteral("5"));
    // cleanup() knows only m_database, so this database is closed here.
    awaitTask(db->close());
}

// A watch can end in two ways, by its own cancel() or by the closing of the database. Both are
// checked with the same counter.
void TestAppDatabase::watchStopsOnCancelAndClose()
{
    AppDatabase& db = *m_database;
    int emissions = 0;
    auto watch = db.watchMemos(QStringLiteral("s"), [&](const LocalMemoList&) { ++emissions; });
    QTRY_COMPARE(emissions, 1);
    watch->cancel();
    // A write that would have caused a delivery, had the watch not been cancelled.
    awaitTask(db.localMemos().insert(db, memoRow(QStringLiteral("m"), QStringLiteral("s"))));
    QTest::qWait(30);
    QCOMPARE(emissions, 1);

    watch = db.watchMemos(QStringLiteral("s"), [&](const LocalMemoList&) { ++emissions; });
    QTRY_COMPARE(emissions, 2);
    awaitTask(db.close());
    // Closing ends the watch that was still running, and the handle can be asked about it
    // afterwards.
    QVERIFY(!watch->isActive());
    // A statement after closing fails with an error instead of waiting for an answer that can't
    // come.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(db.pendingCommands(QStringLiteral("s"))));
}

// Batches run one statement for many rows. They have to follow the same rules as single writes:
// nothing reaches a watch before the commit, and a failing row undoes the rows before it.
void TestAppDatabase::batchWritesReachWatchesOnlyOnCommit()
{
    AppDatabase& db = *m_database;
    QList<QStringList> emissions;
    auto watch = watchMemoIds(db, emissions);
    QTRY_COMPARE(emissions.size(), 1);

    // The condition at the end skips an update that would write the same content, so an unchanged
    // row counts as no change.
    const QString upsert = QStringLiteral(
        R"(INSERT INTO "local_memos" ("id", "space_id", "author_id", "content", "created_at") VALUES (?, ?, ?, ?, ?))"
        R"( ON CONFLICT("id") DO UPDATE SET "content" = excluded."content" WHERE excluded."content" <> "content";)");
    auto row = [](const char* id, const char* content, std::int64_t created) {
        return sqlArguments(Utf8Text{id}, Utf8Text{"s"}, Utf8Text{"author"}, Utf8Text{content}, created);
    };
    const std::vector<std::int64_t> changed =
        awaitTask(db.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<std::vector<std::int64_t>> {
            std::vector<SqlArguments> rows{row("a", "첫째", 10), row("b", "둘째", 20), row("a", "첫째", 10)};
            std::vector<std::int64_t> counts = co_await tx.executeBatch(upsert, std::move(rows));
            co_return counts;
        }));
    // One figure per row, in the order given: a and b are new, and the second a brings the same
    // content again and changes nothing.
    QCOMPARE(changed, std::vector<std::int64_t>({1, 1, 0}));
    QTRY_COMPARE(emissions.size(), 2);
    QCOMPARE(emissions.last(), QStringList({"b", "a"}));

    // Rolled back by the body, or by a failing row halfway through: nothing is kept or delivered.
    auto thrown = db.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        std::vector<SqlArguments> rows{row("c", "셋째", 30)};
        // The batch itself succeeds here; it is the exception after it that takes the row back.
        co_await tx.executeBatch(upsert, std::move(rows));
        throw AppFailure(QStringLiteral("취소"));
    });
    QVERIFY_THROWS_EXCEPTION(AppFailure, awaitTask(std::move(thrown)));
    auto failing = db.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        std::vector<SqlArguments> rows{row("d", "넷째", 40),
                                       sqlArguments(Utf8Text{"e"}, Utf8Text{"s"}, std::monostate{}, Utf8Text{"x"}, 50)};
        co_await tx.executeBatch(upsert, std::move(rows));
    });
    QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(std::move(failing)));
    QTest::qWait(50);
    QCOMPARE(emissions.size(), 2);
    // Only a and b are left, so neither c nor d survived its rollback.
    QCOMPARE(awaitTask(db.localMemos().select(db)).size(), 2u);

    // A write of another table through a batch does not wake the memo watch.
    awaitTask(db.executeBatch(QStringLiteral(R"(DELETE FROM "outbox_commands" WHERE "id" = ?;)"),
                              {sqlArguments(QStringLiteral("none"))}));
    QTest::qWait(30);
    QCOMPARE(emissions.size(), 2);
}

// Covers texts that are easily damaged on the way: characters of several bytes, emoji made of
// joined code points, a null QString, and a NUL character in the middle.
void TestAppDatabase::boundTextRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("korean") << QStringLiteral("오르셀빔 공유 메모");
    QTest::newRow("emoji") << QStringLiteral("장보기 🛒👩‍👩‍👧 끝😀");
    QTest::newRow("empty") << QString();
    QTest::newRow("quote and nul") << (QStringLiteral("it's \"") + QChar(0) + QStringLiteral("끝"));
}

// Sends a text through the database in both forms it can be bound in, first as a bare value and
// then as a stored row, and expects it back unchanged.
void TestAppDatabase::boundTextRoundTrip()
{
    QFETCH(QString, text);
    AppDatabase& db = *m_database;
    struct Read {
        QString text;
        QString type;
        qint64 bytes;
    };
    const auto read = [](const SqliteRow& row) { return Read{row.text(0), row.text(1), row.integer(2)}; };
    // The one bound value is used three times. The type shows whether it arrived as text and not
    // as NULL, which matters for the empty row. The cast makes length() count bytes; on a text it
    // would stop at the NUL character.
    const QString probe = QStringLiteral("SELECT ?1, typeof(?1), length(CAST(?1 AS BLOB));");
    const QByteArray utf8 = text.toUtf8();
    // A QString and text that is UTF-8 already must be the same to the database.
    for (const SqlValue& value : {SqlValue(text), SqlValue(Utf8Text{utf8})}) {
        const std::vector<Read> rows = awaitTask(db.select(probe, {value}, read));
        QCOMPARE(rows.size(), 1u);
        QCOMPARE(rows.front().text, text);
        QCOMPARE(rows.front().type, QStringLiteral("text"));
        QCOMPARE(rows.front().bytes, qint64(utf8.size()));
    }

    const QString insert = QStringLiteral(
        R"(INSERT INTO "local_memos" ("id", "space_id", "author_id", "content", "created_at") VALUES (?, ?, ?, ?, ?);)");
    awaitTask(db.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        std::vector<SqlArguments> rows{
            sqlArguments(Utf8Text{"m"}, Utf8Text{"s"}, Utf8Text{utf8}, Utf8Text{utf8}, std::int64_t{1'700'000'000})};
        co_await tx.executeBatch(insert, std::move(rows));
    }));
    const LocalMemo stored = awaitTask(db.localMemos().single(db, SqlFilter::equals("id", QStringLiteral("m"))));
    QCOMPARE(stored.content, text);
    QCOMPARE(stored.authorId, text);
}

// Prepared statements may be used again for the same SQL text. Forty different texts in two passes
// check that none gets the statement of another.
void TestAppDatabase::statementCacheKeepsTextsApart()
{
    AppDatabase& db = *m_database;
    const auto number = [](const SqliteRow& row) { return row.integer(0); };
    // Texts built afresh each time land in buffers that earlier texts left free.
    for (int pass = 0; pass < 2; ++pass) {
        for (int value = 0; value < 40; ++value) {
            const std::vector<std::int64_t> rows =
                awaitTask(db.select(QStringLiteral("SELECT %1 + ?;").arg(value), sqlArguments(pass), number));
            // The number in the text and the bound number both enter the result: value 7 in pass 1
            // gives 8. A statement kept from another text, or an argument left from the first
            // pass, would give a different sum.
            QCOMPARE(rows, std::vector<std::int64_t>{value + pass});
        }
    }
}

// Fills all four tables for two spaces, clears one space and then everything. A table forgotten in
// either clearing would show up in the loops.
void TestAppDatabase::clearingScope()
{
    AppDatabase& db = *m_database;
    for (const char* space : {"s", "t"}) {
        const QString spaceId = QString::fromUtf8(space);
        awaitTask(db.localMemos().insert(db, memoRow(QStringLiteral("m-") + spaceId, spaceId)));
        OutboxCommandsCompanion dead = commandRow(QStringLiteral("c-") + spaceId, spaceId, "m");
        dead.status = QStringLiteral("dead_letter");
        awaitTask(db.outboxCommands().insert(db, dead));
        awaitTask(
            db.localMemoReceipts().insert(db, LocalMemoReceiptsCompanion{.memoId = QStringLiteral("m-") + spaceId,
                                                                         .spaceId = spaceId,
                                                                         .userId = QStringLiteral("u"),
                                                                         .seenAt = DateTime::fromDatabaseSeconds(1)}));
        awaitTask(
            db.saveSyncCursor(SyncCursor{spaceId, QStringLiteral("memos"), DateTime::fromDatabaseSeconds(1), "r"}));
    }
    awaitTask(db.clearSpace(QStringLiteral("s")));
    // A single distinct value "t" says two things at once: the rows of s are gone and those of t
    // are still there.
    for (const char* table : {"local_memos", "local_memo_receipts", "outbox_commands", "sync_cursors"})
        QCOMPARE(rawColumn(m_path, QStringLiteral("SELECT DISTINCT space_id FROM %1").arg(QString::fromUtf8(table))),
                 QStringList{"t"});
    awaitTask(db.clearAllLocalData());
    for (const char* table : {"local_memos", "local_memo_receipts", "outbox_commands", "sync_cursors"})
        QCOMPARE(rawScalar(m_path, QStringLiteral("SELECT count(*) FROM %1").arg(QString::fromUtf8(table))),
                 QStringLiteral("0"));
    // Clearing removes rows and keeps the schema, so the next opening finds a file at the current
    // version.
    QCOMPARE(rawScalar(m_path, QStringLiteral("PRAGMA user_version")), QStringLiteral("5"));
}

// close() lets a transaction that has begun finish, although its body is still to issue a write.
// New statements are refused from the moment close() is called.
void TestAppDatabase::closeWaitsForOpenTransaction()
{
    AppDatabase& db = *m_database;
    auto slow = db.transaction([&](DatabaseTransaction& tx) -> QCoro::Task<> {
        co_await db.localMemos().insert(tx, memoRow(QStringLiteral("m1"), QStringLiteral("s")));
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(30);
        // Keeps the transaction open while close() is called below.
        co_await timer;
        co_await db.outboxCommands().insert(tx, commandRow(QStringLiteral("c1"), QStringLiteral("s"), "m1"));
    });
    auto closing = db.close();
    // Closing twice waits for the same closing.
    auto closingAgain = db.close();
    // Refused while the transaction is still running, so the refusal does not depend on the
    // closing being complete.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(db.pendingCommands(QStringLiteral("s"))));
    awaitTask(std::move(slow));
    awaitTask(std::move(closing));
    awaitTask(std::move(closingAgain));
    // The command was written after the pause, that is, after close() had been called. Finding it
    // proves that the whole transaction was committed.
    QCOMPARE(rawScalar(m_path, QStringLiteral("SELECT count(*) FROM outbox_commands")), QStringLiteral("1"));
}

namespace {

// Sets the flag only when the answer has been handed back to the waiting coroutine, which is later
// than the moment the worker has produced it.
QCoro::Task<> askAndNote(AppDatabase& database, bool& answered)
{
    co_await database.pendingCommands(QStringLiteral("s"));
    answered = true;
}

}  // namespace

void TestAppDatabase::closeDeliversTheAnswersOfEarlierCalls()
{
    // Whether the worker is done before the closing starts to wait for it is up to the scheduler
    // (a busy machine makes it likely), so the close is tried on a number of databases.
    for (int round = 0; round < 40; ++round) {
        const auto db = AppDatabase::atPath(m_folder->filePath(QStringLiteral("round-%1.sqlite").arg(round)));
        // Takes the opening out of the race, so the closing meets nothing but the one statement
        // asked for below.
        awaitTask(db->opened());
        bool answered = false;
        // Kept but not awaited. Only the closing is awaited, so the flag tells whether close()
        // itself saw to the delivery.
        auto asking = askAndNote(*db, answered);
        awaitTask(db->close());
        QVERIFY2(answered, qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

// Destroying the database without closing it first must still finish the work handed over, answer
// its callers and end the watches.
void TestAppDatabase::destroyWithoutClose()
{
    AppDatabase& db = *m_database;
    int emissions = 0;
    auto watch = db.watchMemos(QStringLiteral("s"), [&](const LocalMemoList&) { ++emissions; });
    QTRY_COMPARE(emissions, 1);
    auto pending = db.localMemos().insert(db, memoRow(QStringLiteral("m1"), QStringLiteral("s")));
    // db refers to a destroyed object from here on; only the task and the watch handle may still
    // be used.
    m_database.reset();
    // The insert that had reached the worker still ran before the connection closed.
    awaitTask(std::move(pending));
    // The handle outlives the database and reports that the watch has ended.
    QVERIFY(!watch->isActive());
    QCOMPARE(rawScalar(m_path, QStringLiteral("SELECT count(*) FROM local_memos")), QStringLiteral("1"));
}

// A job on the worker may use the database object while the thread that owns it destroys it. The
// destructor has to wait for the job before anything the job reads goes away.
void TestAppDatabase::destroyWhileAWorkerJobReadsTheTables()
{
    AppDatabase& db = *m_database;
    awaitTask(db.opened());
    // Released on the worker thread and checked on the test's thread, so it tells across threads
    // that the job has begun.
    QSemaphore started;
    const SyncCursor cursor{QStringLiteral("s"), QStringLiteral("memos"), DateTime::fromDatabaseSeconds(10), "r1"};
    // The job lingers so that the database is being destroyed when it writes the cursor through
    // the database's table accessor; a slow machine only makes the fault less likely to show.
    auto saving = db.transactionOnWorker([&db, &started, cursor](SqliteConnection& connection) {
        started.release();
        QThread::msleep(200);
        db.saveSyncCursor(connection, cursor);
    });
    // Without this wait the database could be destroyed before the job has started, and the test
    // would check a different case.
    QTRY_VERIFY_WITH_TIMEOUT(started.available() > 0, 10000);
    m_database.reset();
    awaitTask(std::move(saving));
    // The row shows that the job ran to its end and was committed, although its database was being
    // destroyed.
    QCOMPARE(rawScalar(m_path, QStringLiteral("SELECT row_id FROM sync_cursors")), QStringLiteral("r1"));
}

// Provides a main() with a QCoreApplication, whose event handling the timers and coroutines need,
// and does without a GUI.
QTEST_GUILESS_MAIN(TestAppDatabase)
#include "tst_app_database.moc"
