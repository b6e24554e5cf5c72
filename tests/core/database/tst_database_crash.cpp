/*
 * Kills a process in the middle of its database work, over and over, and checks that the files
 * left behind hold each change whole or not at all, and hold every change that was reported as
 * done. One executable plays both parts: main runs an endless writer loop when the scenario
 * variable is set, and otherwise runs the tests, which start the same executable with that
 * variable set. A writer prints "ready" and then a line after each finished change; runAndKill
 * collects those lines, and the check for the scenario compares them with the files. The rounds of
 * one test row share a folder, so each writer must cope with what the killed one before it left
 * there.
 */
#include "core/database/app_database.h"
#include "core/database/legacy_database_adoption.h"
#include "core/database/provisional_user_database.h"
#include "core/platform/application_support_folder.h"
#include "features/memos/data/drift_memo_local_data_source.h"
#include "await_task.h"
#include "old_schema_file.h"
#include "test_shard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <limits>
#include <memory>

using namespace orsel;
using orsel::test::awaitTask;
using orsel::test::inTestShard;

namespace {

// A writer is this program started again with these set: it runs one kind of change in a loop
// until it is killed, and reports every change whose commit it was told of.
const char* const kScenarioVariable = "ORSEL_CRASH_SCENARIO";
const char* const kFolderVariable = "ORSEL_CRASH_FOLDER";

// The statements written as plain SQL further down spell these two values out as 'space' and 'me',
// so a change here has to be made there as well.
const QString kSpace = QStringLiteral("space");
const QString kUser = QStringLiteral("me");
// Must stay a multiple of 5 for the same memos to be deleted and rewritten each time: batch % 5 ==
// 0 then always falls on m0, m5, m10 and m15.
constexpr int kUpdatedMemos = 20;
constexpr int kPageRows = 500;
constexpr int kOldRows = 2000;
constexpr int kLegacyMemos = 30;
constexpr int kJoiningMemos = 1000;

// Called only once the awaited work has returned, so a printed line proves a finished change. The
// reverse does not hold: the kill can fall between commit and print, which is why the checks
// accept more than was reported but never less.
void report(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    // Output to a pipe is buffered, and a killed process never writes its buffer out. Without the
    // flush, finished changes would go unreported and the checks would have little to hold the
    // file to.
    std::fflush(stdout);
}

QString databasePath(const QString& folder)
{
    return folder + QStringLiteral("/crash.sqlite");
}

LocalMemosCompanion memoRow(const QString& id, const QString& content, std::int64_t created)
{
    return LocalMemosCompanion{.id = id,
                               .spaceId = kSpace,
                               .authorId = kUser,
                               .content = content,
                               .createdAt = DateTime::fromDatabaseSeconds(created),
                               .syncState = QStringLiteral("pending")};
}

// The batch number in the payload is what checkUpdates reads back to pair a command with its memo:
// batch 7 stores {"batch":7}, which must sit beside the content v7.
OutboxCommandsCompanion commandRow(const QString& id, const QString& memoId, std::int64_t batch)
{
    return OutboxCommandsCompanion{.id = id,
                                   .spaceId = kSpace,
                                   .memoId = memoId,
                                   .commandType = QStringLiteral("update"),
                                   .payloadJson = QStringLiteral("{\"batch\":%1}").arg(batch),
                                   .createdAt = DateTime::fromDatabaseSeconds(batch)};
}

// Gives the first column of the last row as text, with integers converted. No row, NULL or a value
// of another type gives an empty string, which toInt() turns into 0; checkMerge relies on that for
// an empty table.
QString scalar(SqliteConnection& connection, const QString& sql)
{
    QString value;
    connection.query(sql, {}, [&](const SqliteRow& row) {
        const SqlValue cell = row.value(0);
        if (const auto* text = std::get_if<QString>(&cell))
            value = *text;
        else if (const auto* number = std::get_if<std::int64_t>(&cell))
            value = QString::number(*number);
    });
    return value;
}

// A line without the prefix gives -1, below any real batch or page number, so callers can skip it
// or feed it to max() without effect. "page 12" with the prefix "page " gives 12.
int numberAfter(const QString& line, const QString& prefix)
{
    return line.startsWith(prefix) ? line.mid(prefix.size()).toInt() : -1;
}

// What follows the prefix in each reported line that starts with it.
QStringList namesReported(const QStringList& reported, const QString& prefix)
{
    QStringList names;
    for (const QString& line : reported) {
        if (line.startsWith(prefix))
            names << line.mid(prefix.size());
    }
    return names;
}

// --- writers -----------------------------------------------------------------------------------

// Memo rows and their commands inserted in one transaction, as the local data source does.
QCoro::Task<> insertUntilKilled(QString folder)
{
    auto db = AppDatabase::atPath(databasePath(folder));
    // A first query ahead of "ready" means the file has been opened and answered once before the
    // random delay begins. checkInserts queries the tables even when the kill comes before the
    // first batch.
    co_await db->deadLetterCount(kSpace);
    report(QStringLiteral("ready"));
    // Every writer counts its batches from 0 in the same file, so the process id keeps its memo
    // ids apart from those of earlier rounds. Process 4711 in batch 2 writes 4711-2-0 to 4711-2-2.
    const QString writer = QString::number(QCoreApplication::applicationPid());
    for (std::int64_t batch = 0;; ++batch) {
        // The captures of a coroutine lambda live in the lambda object, not in the coroutine
        // frame. It is therefore a named local that stays alive until the transaction has been
        // awaited; a temporary that ended sooner would leave the captures dangling.
        const auto body = [&db, &writer, batch](DatabaseTransaction& tx) -> QCoro::Task<> {
            // checkInserts depends on this count: it expects the number of memos to divide by 3
            // and looks for index 2 as the last memo of a batch.
            for (int index = 0; index < 3; ++index) {
                const QString memoId = QStringLiteral("%1-%2-%3").arg(writer).arg(batch).arg(index);
                co_await db->localMemos().insert(tx, memoRow(memoId, QStringLiteral("충돌 시험 메모"), batch));
                co_await db->outboxCommands().insert(tx, commandRow(QStringLiteral("c-") + memoId, memoId, batch));
            }
        };
        co_await db->transaction(body);
        report(QStringLiteral("batch %1-%2").arg(writer).arg(batch));
    }
}

// Every change rewrites one memo and swaps its one command; some delete the memo and write it again.
QCoro::Task<> updateUntilKilled(QString folder)
{
    auto db = AppDatabase::atPath(databasePath(folder));
    const auto firstInteger = [](const SqliteRow& row) { return row.integer(0); };
    // Continues after the highest version stored: with v17 on top, substr gives 17 and the result
    // is 18. An empty table makes max() NULL, so -1 + 1 gives 0, the sign that the memos are still
    // to be seeded. An aggregate without GROUP BY returns exactly one row, so front() is valid.
    const std::vector<std::int64_t> next = co_await db->select(
        QStringLiteral("SELECT coalesce(max(CAST(substr(content, 2) AS INTEGER)), -1) + 1 FROM local_memos;"),
        SqlArguments(), firstInteger);
    std::int64_t batch = next.front();
    if (batch == 0) {
        // All memos are seeded in one transaction, so a kill leaves none or all of them and the
        // test for 0 above stays reliable. It also happens before "ready", because checkUpdates
        // expects the full number even if no batch follows.
        const auto seed = [&db](DatabaseTransaction& tx) -> QCoro::Task<> {
            for (int memo = 0; memo < kUpdatedMemos; ++memo) {
                const QString id = QStringLiteral("m%1").arg(memo);
                co_await db->localMemos().insert(tx, memoRow(id, QStringLiteral("v0"), 0));
                co_await db->outboxCommands().insert(tx, commandRow(QStringLiteral("c-seed-") + id, id, 0));
            }
        };
        co_await db->transaction(seed);
        batch = 1;
    }
    report(QStringLiteral("ready"));
    const QString writer = QString::number(QCoreApplication::applicationPid());
    for (;; ++batch) {
        const auto body = [&db, &writer, batch](DatabaseTransaction& tx) -> QCoro::Task<> {
            // Batch 23 rewrites m3 as v23 in place; batch 25 deletes m5 and inserts it again as
            // v25. A memo comes round every 20 batches.
            const QString id = QStringLiteral("m%1").arg(batch % kUpdatedMemos);
            const QString version = QStringLiteral("v%1").arg(batch);
            const SqlFilter ofMemo = SqlFilter::equals("memo_id", id);
            // From here until the new command is inserted the memo has no command, and in the
            // delete branch there is for a moment no memo either. Only the transaction keeps these
            // states from being left in the file by a kill.
            co_await db->outboxCommands().remove(tx, ofMemo);
            if (batch % 5 == 0) {
                const SqlFilter byId = SqlFilter::equals("id", id);
                co_await db->localMemos().remove(tx, byId);
                co_await db->localMemos().insert(tx, memoRow(id, version, batch));
            } else {
                LocalMemosCompanion change{.content = version};
                const SqlFilter byId = SqlFilter::equals("id", id);
                co_await db->localMemos().update(tx, change, byId);
            }
            co_await db->outboxCommands().insert(
                tx, commandRow(QStringLiteral("c-%1-%2").arg(writer).arg(batch), id, batch));
        };
        co_await db->transaction(body);
        report(QStringLiteral("batch %1").arg(batch));
    }
}

// Whole backend pages merged through the local data source, each page a new version of the same memos.
QCoro::Task<> mergeUntilKilled(QString folder)
{
    auto db = AppDatabase::atPath(databasePath(folder));
    DriftMemoLocalDataSource local(
        *db, MemoPhotoFolders{folder + QStringLiteral("/staging"), folder + QStringLiteral("/cache")});
    const auto firstInteger = [](const SqliteRow& row) { return row.integer(0); };
    // The number starts at the sixth character of "page 12". An empty table gives 0, so the first
    // page ever merged is 1 and 0 can stand for no page at all.
    const std::vector<std::int64_t> stored = co_await db->select(
        QStringLiteral("SELECT coalesce(max(CAST(substr(content, 6) AS INTEGER)), 0) FROM local_memos;"),
        SqlArguments(), firstInteger);
    report(QStringLiteral("ready"));
    for (std::int64_t page = stored.front() + 1;; ++page) {
        // Built anew for each page because the merge is moved into the call below. The ids m000 to
        // m499 repeat on every page while content and updatedAt change, so page 3 replaces the
        // text of page 2 and is stamped one second later.
        RemoteMemoMerge merge{.fetchedAt = DateTime::nowUtc(), .memos = {}, .spaceId = kSpace};
        for (int row = 0; row < kPageRows; ++row)
            merge.memos.push_back(RemoteMemoRow{.id = QStringLiteral("m%1").arg(row, 3, 10, QLatin1Char('0')),
                                                .spaceId = kSpace,
                                                .authorId = QStringLiteral("partner"),
                                                .content = QStringLiteral("page %1").arg(page),
                                                .createdAt = DateTime::utc(2026, 3, 1),
                                                .updatedAt = DateTime::utc(2026, 3, 1).addSeconds(page),
                                                .sortOrder = 1024.0 * row});
        co_await local.mergeRemoteMemos(std::move(merge));
        report(QStringLiteral("page %1").arg(page));
    }
}

// Copied under another name first, so that the file is whole where it appears.
void copyWhole(const QString& from, const QString& to)
{
    // The temporary name lies beside the target, so the rename stays within one folder. A kill
    // during the copy leaves only a .making file, which the checks do not take for a finished one.
    // Neither call replaces an existing file, so callers pass names made unique by process id and
    // index.
    QFile::copy(from, to + QStringLiteral(".making"));
    QFile::rename(to + QStringLiteral(".making"), to);
}

// Files of the first schema version, each brought up to the current one as the program opens it.
QCoro::Task<> upgradeUntilKilled(QString folder)
{
    QStringList inserts;
    // Row 8 becomes memo m8 in space s1, created at 1600000008. The rows are spread over seven
    // spaces, and checkUpgrades expects all of them in either schema version.
    for (int row = 0; row < kOldRows; ++row)
        inserts << QStringLiteral("INSERT INTO local_memos (id, space_id, author_id, content, created_at) "
                                  "VALUES ('m%1', 's%2', 'a', '오래된 메모', %3);")
                       .arg(row)
                       .arg(row % 7)
                       .arg(1'600'000'000 + row);
    const QString writer = QString::number(QCoreApplication::applicationPid());
    // The template ends in .making so that checkUpgrades does not count it among the upgraded
    // files and deletes it at the end of the round. Each writer makes its own before it reports
    // "ready".
    const QString original = folder + QStringLiteral("/original-%1.making").arg(writer);
    orsel::test::writeOldSchemaFile(original, 1, inserts);
    report(QStringLiteral("ready"));
    for (int index = 0;; ++index) {
        const QString path = folder + QStringLiteral("/upgrade-%1-%2.sqlite").arg(writer).arg(index);
        // Each turn works on a new copy, as an upgraded file cannot be upgraded again. The
        // template itself is never opened as a database here and so stays at version 1.
        copyWhole(original, path);
        auto db = AppDatabase::atPath(path);
        // The upgrade happens as the file is opened for this first statement, and that is the work
        // the kill is meant to hit. The name is reported only after the file is closed again.
        co_await db->deadLetterCount(kSpace);
        co_await db->close();
        report(QStringLiteral("upgraded ") + QFileInfo(path).fileName());
    }
}

// The file is built under another name, then the side files are made, and the rename comes last.
// So wherever the legacy file is found under its real name, it is whole and its side files are
// there too; checkAdoptions skips a folder where it never appeared.
void writeLegacyFile(const QString& path)
{
    QStringList statements;
    for (int memo = 0; memo < kLegacyMemos; ++memo) {
        statements << QStringLiteral("INSERT INTO local_memos (id, space_id, author_id, content, created_at) "
                                     "VALUES ('m%1', 'space', 'me', '예전 메모', 1);")
                          .arg(memo);
        // One command for each memo; checkAdoptions counts these after the adoption to see that
        // nothing of the user's was lost.
        statements << QStringLiteral("INSERT INTO outbox_commands (id, space_id, memo_id, command_type, created_at) "
                                     "VALUES ('c%1', 'space', 'm%1', 'create', 1);")
                          .arg(memo);
    }
    // Written at version 5, the one checkUpgrades expects after an upgrade, so that this scenario
    // exercises the file work and not the schema ladder.
    orsel::test::writeOldSchemaFile(path + QStringLiteral(".making"), 5, statements);
    // Side files as a file in write-ahead mode leaves them; they move with the file.
    for (const char* suffix : {"-wal", "-shm"}) {
        QFile side(path + QLatin1String(suffix));
        side.open(QIODevice::WriteOnly);
    }
    QFile::rename(path + QStringLiteral(".making"), path);
}

// A start of the program in that support folder: the file work, then a first statement.
QCoro::Task<> startIn(QString support)
{
    // prepareUserDatabasePath is given no folder, so the support folder has to be set before it is
    // called. The checks later make the same two calls to finish what a kill interrupted.
    setApplicationSupportFolderForTesting(support);
    const QString path = co_await prepareUserDatabasePath(AppDatabase::userDatabaseName(kUser), kUser);
    auto db = AppDatabase::atPath(path);
    co_await db->deadLetterCount(kSpace);
    co_await db->close();
}

// The shared file of earlier versions adopted by its user, then opened.
QCoro::Task<> adoptUntilKilled(QString folder)
{
    report(QStringLiteral("ready"));
    const QString writer = QString::number(QCoreApplication::applicationPid());
    for (int index = 0;; ++index) {
        // A new support folder for each turn, since an adoption uses up the legacy file. The
        // folder's name is also what is reported, which lets checkAdoptions match lines to
        // folders.
        const QString support = folder + QStringLiteral("/adopt-%1-%2").arg(writer).arg(index);
        QDir().mkpath(support);
        writeLegacyFile(support + QStringLiteral("/orsel_bim.sqlite"));
        report(QStringLiteral("legacy ") + QFileInfo(support).fileName());
        co_await startIn(support);
        report(QStringLiteral("adopted ") + QFileInfo(support).fileName());
    }
}

// The prefix keeps the ids of the two files apart, own-0 against temp-0 and c-own-0 against
// c-temp-0. The joined file must therefore hold exactly twice kJoiningMemos memos and as many
// commands.
QStringList joiningInserts(const QString& prefix)
{
    QStringList statements;
    for (int memo = 0; memo < kJoiningMemos; ++memo) {
        statements << QStringLiteral("INSERT INTO local_memos (id, space_id, author_id, content, created_at, "
                                     "sync_state) VALUES ('%1%2', 'space', 'me', '합칠 메모', 1, 'pending');")
                          .arg(prefix)
                          .arg(memo);
        statements << QStringLiteral("INSERT INTO outbox_commands (id, space_id, memo_id, command_type, created_at) "
                                     "VALUES ('c-%1%2', 'space', '%1%2', 'create', 1);")
                          .arg(prefix)
                          .arg(memo);
    }
    return statements;
}

// The user's file with the provisional file of a start that could not read the shared file beside
// it, the provisional one's rows joining the user's as the program starts.
QCoro::Task<> joinProvisionalUntilKilled(QString folder)
{
    const QString writer = QString::number(QCoreApplication::applicationPid());
    const QString own = folder + QStringLiteral("/own-%1.making").arg(writer);
    const QString provisional = folder + QStringLiteral("/provisional-%1.making").arg(writer);
    // Both templates are written once and then copied for each turn, so most of the time after
    // "ready" goes to copying and joining rather than to building files.
    orsel::test::writeOldSchemaFile(own, 5, joiningInserts(QStringLiteral("own-")));
    orsel::test::writeOldSchemaFile(provisional, 5, joiningInserts(QStringLiteral("temp-")));
    report(QStringLiteral("ready"));
    const QString path = AppDatabase::userDatabaseName(kUser) + QStringLiteral(".sqlite");
    for (int index = 0;; ++index) {
        const QString support = folder + QStringLiteral("/join-%1-%2").arg(writer).arg(index);
        QDir().mkpath(support);
        // The user's file comes last: where it is, the provisional one is whole beside it.
        copyWhole(provisional, provisionalDatabasePath(support + u'/' + path));
        copyWhole(own, support + u'/' + path);
        // The join takes place inside this call, so by the time the folder is reported the
        // provisional file must be gone. checkJoins tests exactly that.
        co_await startIn(support);
        report(QStringLiteral("joined ") + QFileInfo(support).fileName());
    }
}

int runWriter(const QString& scenario, const QString& folder)
{
    // Any name not listed falls through to the insert writer, "inserts" among them, just as the
    // test falls through to checkInserts. A new scenario needs a branch in both places and a row
    // in the data function.
    QCoro::Task<> writing = scenario == u"updates"       ? updateUntilKilled(folder)
                            : scenario == u"merge"       ? mergeUntilKilled(folder)
                            : scenario == u"upgrade"     ? upgradeUntilKilled(folder)
                            : scenario == u"adoption"    ? adoptUntilKilled(folder)
                            : scenario == u"provisional" ? joinProvisionalUntilKilled(folder)
                                                         : insertUntilKilled(folder);
    // Runs until the test kills this process.
    awaitTask(std::move(writing), std::numeric_limits<int>::max());
    return 0;
}

}  // namespace

class TestDatabaseCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with the test of the same name by its _data suffix and runs the test once
    // for each row added.
    void killedWriterLeavesWholeChanges_data();
    void killedWriterLeavesWholeChanges();

private:
    // Starts a writer, lets it run a random while and kills it; keeps the lines it reported.
    void runAndKill(const QString& scenario, const QString& folder, QStringList& reported);
    // The checks use QVERIFY and QCOMPARE, which on failure return only from the function they
    // stand in. The caller has to ask currentTestFailed() after each one.
    void checkInserts(const QString& folder, const QStringList& reported);
    void checkUpdates(const QString& folder, const QStringList& reported);
    // lastPage goes in and out: it keeps the highest page reported in any round so far, so a page
    // from an earlier round may not vanish later either.
    void checkMerge(const QString& folder, const QStringList& reported, int& lastPage);
    void checkUpgrades(const QString& folder, const QStringList& reported);
    void checkAdoptions(const QString& folder, const QStringList& reported);
    void checkJoins(const QString& folder, const QStringList& reported);
};

// The lines come back through a parameter because the QVERIFY macros need a function that returns
// void. On a failure the list stays as the caller passed it.
void TestDatabaseCrash::runAndKill(const QString& scenario, const QString& folder, QStringList& reported)
{
    QProcess writer;
    // The child gets the whole environment of this process plus the two variables, so it still
    // finds whatever settings and libraries this one was started with.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kScenarioVariable), scenario);
    environment.insert(QString::fromLatin1(kFolderVariable), folder);
    writer.setProcessEnvironment(environment);
    writer.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(writer.waitForStarted());
    QByteArray output;
    // The condition is evaluated again on each poll and every read empties the pipe, so the output
    // is added up; "ready" could otherwise be split between two reads. A writer that has ended
    // stops the wait too, and the next check then fails at once with its error output instead of
    // after 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(
        (output += writer.readAllStandardOutput()).contains("ready") || writer.state() != QProcess::Running, 30000);
    QVERIFY2(writer.state() == QProcess::Running, writer.readAllStandardError().constData());
    // The delay is 20 to 249 ms, drawn anew each time, so the kills of different rounds land at
    // different points of the work. It counts from "ready", which keeps the start of the process
    // out of it.
    QTest::qWait(int(QRandomGenerator::global()->bounded(20, 250)));
    // Ends the process at once, without destructors or a closing of the database. What it had
    // already handed to the system survives, so this stands for a crash of the program and not for
    // a loss of power.
    writer.kill();
    QVERIFY(writer.waitForFinished(30000));
    // Lines flushed shortly before the kill may still be in the pipe, and they name the very
    // changes most at risk.
    output += writer.readAllStandardOutput();
    reported = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A line cut off by the kill was never finished, so its change may not be reported yet.
    if (!output.endsWith('\n') && !reported.isEmpty())
        reported.removeLast();
}

void TestDatabaseCrash::killedWriterLeavesWholeChanges_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("rounds");
    int row = 0;
    // The row number advances even for a row that is left out, so a scenario has the same number
    // in every shard and the shards divide the rows between them.
    const auto add = [&row](const char* tag, const char* scenario, int rounds) {
        if (inTestShard(row++))
            QTest::newRow(tag) << QString::fromLatin1(scenario) << rounds;
    };
    add("inserts", "inserts", 6);
    add("updates and deletes", "updates", 8);
    add("a merge page", "merge", 8);
    add("the schema upgrade ladder", "upgrade", 8);
    add("adopting the legacy file", "adoption", 8);
    add("joining the provisional file", "provisional", 8);
}

void TestDatabaseCrash::killedWriterLeavesWholeChanges()
{
    QFETCH(QString, scenario);
    QFETCH(int, rounds);
    // One folder for all rounds of the row. The insert, update and merge scenarios go on in the
    // same database file, while the others leave new files or folders that their checks delete
    // after use.
    QTemporaryDir folder;
    int lastPage = 0;
    for (int round = 0; round < rounds; ++round) {
        QStringList reported;
        runAndKill(scenario, folder.path(), reported);
        // A failed check inside runAndKill has only ended that function, so the round is stopped
        // here before its incomplete output is judged.
        if (QTest::currentTestFailed())
            return;
        // value(0) gives an empty string for an empty list, so a writer that reported nothing
        // fails the comparison instead of reading out of range.
        QCOMPARE(reported.value(0), QStringLiteral("ready"));
        if (scenario == u"updates")
            checkUpdates(folder.path(), reported);
        else if (scenario == u"merge")
            checkMerge(folder.path(), reported, lastPage);
        else if (scenario == u"upgrade")
            checkUpgrades(folder.path(), reported);
        else if (scenario == u"adoption")
            checkAdoptions(folder.path(), reported);
        else if (scenario == u"provisional")
            checkJoins(folder.path(), reported);
        else
            checkInserts(folder.path(), reported);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestDatabaseCrash::checkInserts(const QString& folder, const QStringList& reported)
{
    // Opened for writing because SQLite may first have to roll back or recover what the killed
    // process left in its journal, and that needs write access. The checks below see the file
    // after that recovery.
    auto connection = SqliteConnection::open(databasePath(folder), SqliteConnection::Mode::ReadWriteCreate);
    QCOMPARE(scalar(*connection, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // A memo and its command are inserted in one transaction, so neither may be found without the
    // other. This query looks for memos without a command, the next for commands without a memo.
    QCOMPARE(scalar(*connection, QStringLiteral("SELECT count(*) FROM local_memos AS m WHERE NOT EXISTS "
                                                "(SELECT 1 FROM outbox_commands AS c WHERE c.memo_id = m.id)")),
             QStringLiteral("0"));
    QCOMPARE(scalar(*connection, QStringLiteral("SELECT count(*) FROM outbox_commands AS c WHERE NOT EXISTS "
                                                "(SELECT 1 FROM local_memos AS m WHERE m.id = c.memo_id)")),
             QStringLiteral("0"));
    QCOMPARE(scalar(*connection, QStringLiteral("SELECT count(*) % 3 FROM local_memos")), QStringLiteral("0"));
    for (const QString& line : reported) {
        if (!line.startsWith(QLatin1String("batch ")))
            continue;
        // For "batch 4711-7" this is 4711-7-2, the last memo inserted in that batch. The counts
        // above hold for any whole batches; this one shows that the reported batch itself is
        // there.
        const QString lastMemo = line.mid(6) + QStringLiteral("-2");
        QCOMPARE(scalar(*connection, QStringLiteral("SELECT count(*) FROM local_memos WHERE id = '%1'").arg(lastMemo)),
                 QStringLiteral("1"));
    }
}

void TestDatabaseCrash::checkUpdates(const QString& folder, const QStringList& reported)
{
    auto connection = SqliteConnection::open(databasePath(folder), SqliteConnection::Mode::ReadWriteCreate);
    QCOMPARE(scalar(*connection, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    // A delete that was kept without the insert that follows it would show up here as a missing
    // memo.
    QCOMPARE(scalar(*connection, QStringLiteral("SELECT count(*) FROM local_memos")), QString::number(kUpdatedMemos));
    // Every memo has exactly the one command of its last change, and shows that change.
    QCOMPARE(scalar(*connection,
                    QStringLiteral("SELECT count(*) FROM local_memos AS m WHERE (SELECT count(*) FROM outbox_commands "
                                   "AS c WHERE c.memo_id = m.id) <> 1 OR m.content <> 'v' || (SELECT "
                                   "json_extract(c.payload_json, '$.batch') FROM outbox_commands AS c WHERE "
                                   "c.memo_id = m.id)")),
             QStringLiteral("0"));
    for (const QString& line : reported) {
        const int batch = numberAfter(line, QStringLiteral("batch "));
        if (batch < 0)
            continue;
        // Later batches may have rewritten the same memo: after batch 3 was reported, batch 43
        // also lands on m3, so the stored version may be higher but never lower.
        const QString version = scalar(
            *connection, QStringLiteral("SELECT CAST(substr(content, 2) AS INTEGER) FROM local_memos WHERE id = 'm%1'")
                             .arg(batch % kUpdatedMemos));
        QVERIFY2(version.toInt() >= batch, qPrintable(line + QStringLiteral(" is gone: ") + version));
    }
}

void TestDatabaseCrash::checkMerge(const QString& folder, const QStringList& reported, int& lastPage)
{
    auto connection = SqliteConnection::open(databasePath(folder), SqliteConnection::Mode::ReadWriteCreate);
    QCOMPARE(scalar(*connection, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    const int rows = scalar(*connection, QStringLiteral("SELECT count(*) FROM local_memos")).toInt();
    // No rows at all is a valid outcome, when the kill came before the first page was committed.
    // Later pages rewrite the same ids, so the count never goes beyond one page.
    QVERIFY(rows == 0 || rows == kPageRows);
    // A page is merged whole or not at all.
    QCOMPARE(scalar(*connection, QStringLiteral("SELECT count(DISTINCT content) FROM local_memos")),
             rows == 0 ? QStringLiteral("0") : QStringLiteral("1"));
    for (const QString& line : reported)
        lastPage = std::max(lastPage, numberAfter(line, QStringLiteral("page ")));
    // On an empty table this is NULL, which scalar turns into an empty string and toInt() into 0.
    // That satisfies the comparison only as long as no page was ever reported.
    const QString page = scalar(*connection, QStringLiteral("SELECT max(CAST(substr(content, 6) AS INTEGER)) "
                                                            "FROM local_memos"));
    QVERIFY2(page.toInt() >= lastPage, qPrintable(QStringLiteral("page %1 is gone").arg(lastPage)));
}

void TestDatabaseCrash::checkUpgrades(const QString& folder, const QStringList& reported)
{
    QStringList upgraded;
    for (const QString& line : reported) {
        if (line.startsWith(QLatin1String("upgraded ")))
            upgraded << line.mid(9);
    }
    const QStringList files = QDir(folder).entryList({QStringLiteral("upgrade-*.sqlite")}, QDir::Files);
    for (const QString& name : files) {
        const QString path = QDir(folder).filePath(name);
        int version = 0;
        {
            // The braces close this connection before the program's own database class opens the
            // same file below and before the file is removed.
            auto connection = SqliteConnection::open(path, SqliteConnection::Mode::ReadWriteCreate);
            QCOMPARE(scalar(*connection, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
            version = connection->userVersion();
            QCOMPARE(scalar(*connection, QStringLiteral("SELECT count(*) FROM local_memos")),
                     QString::number(kOldRows));
            const QString columns = scalar(*connection, QStringLiteral("SELECT count(*) FROM pragma_table_info("
                                                                       "'local_memos')"));
            // The ladder runs whole or not at all: the old shape, or the new one with every row renumbered.
            QVERIFY2((version == 1 && columns == u"11") || (version == 5 && columns == u"18"),
                     qPrintable(name + QStringLiteral(": version %1 with %2 columns").arg(version).arg(columns)));
            if (version == 5)
                QCOMPARE(scalar(*connection, QStringLiteral("SELECT count(*) FROM local_memos WHERE sort_order <= 0")),
                         QStringLiteral("0"));
        }
        // Holds in one direction only: a reported file must be at the new version, while one that
        // was not reported may be at either, as the kill can fall between upgrade and report.
        QVERIFY2(version == 5 || !upgraded.contains(name), qPrintable(name + QStringLiteral(" lost its upgrade")));
        if (version == 1) {
            // The program opens a file that the kill left at the old version like any other.
            auto db = AppDatabase::atPath(path);
            QCOMPARE(awaitTask(db->deadLetterCount(kSpace)), 0);
            awaitTask(db->close());
        }
        // Each file is judged once; the next round then finds only the files of its own writer.
        QFile::remove(path);
    }
    for (const QString& making : QDir(folder).entryList({QStringLiteral("*.making")}, QDir::Files))
        QFile::remove(QDir(folder).filePath(making));
}

void TestDatabaseCrash::checkAdoptions(const QString& folder, const QStringList& reported)
{
    const QStringList adopted = namesReported(reported, QStringLiteral("adopted "));
    const QString userFile = AppDatabase::userDatabaseName(kUser) + QStringLiteral(".sqlite");
    for (const QString& name : QDir(folder).entryList({QStringLiteral("adopt-*")}, QDir::Dirs)) {
        const QString support = QDir(folder).filePath(name);
        if (!QFile::exists(support + QStringLiteral("/orsel_bim.sqlite")) && !QFile::exists(support + u'/' + userFile))
            continue;  // killed before its legacy file was whole
        // Has to come before prepareUserDatabasePath is called below, since that call finishes an
        // interrupted adoption and would hide the loss of one already reported.
        QVERIFY2(!adopted.contains(name) || QFile::exists(support + u'/' + userFile), qPrintable(name));
        // The next start finishes whatever the kill interrupted, and every memo of the user is there.
        setApplicationSupportFolderForTesting(support);
        const QString path = awaitTask(prepareUserDatabasePath(AppDatabase::userDatabaseName(kUser), kUser));
        // The override belongs to the whole process, so it is taken back as soon as the path is
        // known.
        setApplicationSupportFolderForTesting({});
        QVERIFY2(!QFile::exists(support + QStringLiteral("/orsel_bim.sqlite")), qPrintable(name));
        auto db = AppDatabase::atPath(path);
        // The count goes through the program's own query, on the file the finished adoption
        // returned, and must match the commands writeLegacyFile put in.
        QCOMPARE(awaitTask(db->pendingCommands(kSpace)).size(), std::size_t(kLegacyMemos));
        awaitTask(db->close());
        auto connection = SqliteConnection::open(path, SqliteConnection::Mode::ReadWriteCreate);
        QCOMPARE(scalar(*connection, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        // The connection is closed before the folder goes, as some systems refuse to delete a file
        // that is still open.
        connection.reset();
        QDir(support).removeRecursively();
    }
}

void TestDatabaseCrash::checkJoins(const QString& folder, const QStringList& reported)
{
    const QStringList joined = namesReported(reported, QStringLiteral("joined "));
    const QString userFile = AppDatabase::userDatabaseName(kUser) + QStringLiteral(".sqlite");
    for (const QString& name : QDir(folder).entryList({QStringLiteral("join-*")}, QDir::Dirs)) {
        const QString support = QDir(folder).filePath(name);
        const QString path = support + u'/' + userFile;
        if (!QFile::exists(path))
            continue;  // killed before both files were in place
        // Checked before the repair below, which would itself remove the provisional file. A
        // folder that was not reported may still hold it.
        QVERIFY2(!joined.contains(name) || !QFile::exists(provisionalDatabasePath(path)), qPrintable(name));
        // The next start finishes whatever the kill interrupted: every memo and command once.
        setApplicationSupportFolderForTesting(support);
        QCOMPARE(awaitTask(prepareUserDatabasePath(AppDatabase::userDatabaseName(kUser), kUser)), path);
        setApplicationSupportFolderForTesting({});
        QVERIFY2(!QFile::exists(provisionalDatabasePath(path)), qPrintable(name));
        auto connection = SqliteConnection::open(path, SqliteConnection::Mode::ReadWrite);
        QCOMPARE(scalar(*connection, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        QCOMPARE(scalar(*connection, QStringLiteral("SELECT count(*) FROM local_memos")),
                 QString::number(2 * kJoiningMemos));
        // Both numbers must be 2000, giving "2000/2000": a lower count means lost commands, and a
        // distinct count below the total means commands that joined twice. arg() fills both places
        // marked %1 with the one value.
        QCOMPARE(scalar(*connection, QStringLiteral("SELECT count(DISTINCT id) || '/' || count(*) FROM outbox_commands")),
                 QStringLiteral("%1/%1").arg(2 * kJoiningMemos));
        connection.reset();
        QDir(support).removeRecursively();
    }
}

int main(int argc, char** argv)
{
    // Created before the roles part, because the writers need it as well: they ask it for their
    // process id and wait for their tasks with it in place.
    QCoreApplication application(argc, argv);
    // A writer must never reach the tests below, or it would start writers of its own. The
    // variable is set only in the environment handed to the child, so this process keeps the test
    // role.
    if (qEnvironmentVariableIsSet(kScenarioVariable))
        return runWriter(qEnvironmentVariable(kScenarioVariable), qEnvironmentVariable(kFolderVariable));
    TestDatabaseCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_database_crash.moc"
