// The typed database layer against the C API doing the same work on the same file: one memo row
// with its command in one durable transaction, and the re-run of the memo watch over 5,000 memos
// against the direct SELECT and conversion, quiet and with every core kept busy.
#include "await_task.h"
#include "core/async/start_without_waiting.h"
#include "core/database/app_database.h"
#include "support/busy_load.h"
#include "support/direct_sqlite.h"
#include "support/paired_samples.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <optional>

using namespace orsel;
using orsel::test::awaitTask;

namespace {

// Turns a task that yields an integer into one that yields nothing, so the count from
// deadLetterCount or from an update can be dropped where only completion matters. An exception in
// the inner task still comes out of the co_await.
QCoro::Task<> ignoreResult(QCoro::Task<std::int64_t> task)
{
    // A QCoro task can be moved but not copied. The parameter itself lives in this coroutine's
    // frame until the await ends.
    co_await std::move(task);
}

// The placeholders are bound by position in DirectInsert::insert, so a change in the column list
// needs the same change in the bind numbers there. Columns left out take their schema defaults.
const char* const kMemoInsert = "INSERT INTO \"local_memos\" (\"id\", \"space_id\", \"author_id\", \"content\", "
                                "\"created_at\", \"sync_state\") VALUES (?, ?, ?, ?, ?, ?);";
// Also bound by position. The third value is the id of the memo inserted just before it.
const char* const kCommandInsert = "INSERT INTO \"outbox_commands\" (\"id\", \"space_id\", \"memo_id\", "
                                   "\"command_type\", \"payload_json\", \"created_at\") VALUES (?, ?, ?, ?, ?, ?);";

// A plain function: GCC 12 mishandles lambdas that capture a coroutine's parameters.
QCoro::Task<> insertThroughAppDatabase(AppDatabase& db, int index)
{
    // This function only returns the transaction's task, and the caller's awaitTask drives it to
    // the end. The index is captured by value because the parameter is gone once the function
    // returns; db is a reference and must outlive the task.
    return db.transaction([&db, index](DatabaseTransaction& tx) -> QCoro::Task<> {
        const QString id = QStringLiteral("m%1").arg(index);
        LocalMemosCompanion memo;
        memo.id = id;
        memo.spaceId = QStringLiteral("space");
        memo.authorId = QStringLiteral("author");
        memo.content = QStringLiteral("장보기 목록");
        memo.createdAt = DateTime::fromDatabaseSeconds(index);
        memo.syncState = QStringLiteral("pending");
        co_await db.localMemos().insert(tx, memo);
        OutboxCommandsCompanion command;
        command.id = QStringLiteral("c%1").arg(index);
        command.spaceId = QStringLiteral("space");
        command.memoId = id;
        command.commandType = QStringLiteral("create");
        command.payloadJson = QStringLiteral("{\"content\":\"장보기 목록\"}");
        command.createdAt = DateTime::fromDatabaseSeconds(index);
        co_await db.outboxCommands().insert(tx, command);
    });
}

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The callers pass temporaries such
// as the result of toUtf8(), which are destroyed before the statement is stepped.
void bindText(sqlite3_stmt* statement, int index, const QByteArray& text)
{
    sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// The C-API side of one memo row with its command.
class DirectInsert {
public:
    // Both statements are prepared once here, so insert pays only for binding and stepping. The
    // file must already hold its tables, because preparing looks up the names.
    explicit DirectInsert(const QString& path) : m_connection(bench::openDirect(path))
    {
        sqlite3_prepare_v2(m_connection, kMemoInsert, -1, &m_memo, nullptr);
        sqlite3_prepare_v2(m_connection, kCommandInsert, -1, &m_command, nullptr);
    }
    ~DirectInsert()
    {
        // The statements go before the connection: sqlite3_close refuses to close one that still
        // has unfinalized statements.
        sqlite3_finalize(m_memo);
        sqlite3_finalize(m_command);
        sqlite3_close(m_connection);
    }

    void insert(int index)
    {
        // Index 7 gives d7 and dc7 here but m7 and c7 on the other side, so the two sides never
        // write the same id into the file they share.
        const QByteArray id = QStringLiteral("d%1").arg(index).toUtf8();
        // IMMEDIATE takes the write lock at once instead of at the first insert. Without an
        // explicit transaction each of the two inserts would be a commit of its own, with its own
        // syncs.
        sqlite3_exec(m_connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        bindText(m_memo, 1, id);
        bindText(m_memo, 2, "space");
        bindText(m_memo, 3, "author");
        bindText(m_memo, 4, QStringLiteral("장보기 목록").toUtf8());
        sqlite3_bind_int64(m_memo, 5, index);
        bindText(m_memo, 6, "pending");
        sqlite3_step(m_memo);
        // SQLite rejects new bindings on a statement that was stepped and not reset. The old
        // bindings survive the reset, but the next call overwrites all six.
        sqlite3_reset(m_memo);
        bindText(m_command, 1, QStringLiteral("dc%1").arg(index).toUtf8());
        bindText(m_command, 2, "space");
        bindText(m_command, 3, id);
        bindText(m_command, 4, "create");
        bindText(m_command, 5, QStringLiteral("{\"content\":\"장보기 목록\"}").toUtf8());
        sqlite3_bind_int64(m_command, 6, index);
        sqlite3_step(m_command);
        sqlite3_reset(m_command);
        sqlite3_exec(m_connection, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* m_connection;
    sqlite3_stmt* m_memo = nullptr;
    sqlite3_stmt* m_command = nullptr;
};

// Both sides write the same file in turns, so each pays the same syncs on the same disk.
void BM_InsertMemoWithCommand(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.sqlite"));
    auto db = AppDatabase::atPath(path);
    // Awaiting a first query opens the file and puts the schema in place. This has to come before
    // DirectInsert, whose prepared statements name those tables.
    awaitTask(ignoreResult(db->deadLetterCount(QStringLiteral("space"))));
    DirectInsert direct(path);
    bench::PairedSamples samples;
    int index = 0;
    for (auto _ : state) {
        // Counted up before use and shared by both sides, so the first round writes m1 and d1, and
        // each round adds one memo and one command per side.
        ++index;
        samples.measure([&] { awaitTask(insertThroughAppDatabase(*db, index)); }, [&] { direct.insert(index); });
    }
    awaitTask(db->close());
    bench::reportRatio(state, QStringLiteral("memo row and command in one transaction"), samples, 1.5);
}

// The report labels in BM_WatchMemosReemission spell this number out and must change with it.
constexpr int kMemoCount = 5000;

// Fills a new file and closes it again, so the benchmark opens it afresh. The file is deleted with
// the folder, which the caller must keep for as long as it uses the path.
QString fillSpace(QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("watch.sqlite"));
    auto db = AppDatabase::atPath(path);
    AppDatabase& database = *db;
    // A single transaction means one commit for the whole fill rather than one per memo.
    awaitTask(database.transaction([&database](DatabaseTransaction& tx) -> QCoro::Task<> {
        for (int index = 0; index < kMemoCount; ++index) {
            LocalMemosCompanion memo;
            memo.id = QStringLiteral("m%1").arg(index);
            memo.spaceId = QStringLiteral("space");
            memo.authorId = QStringLiteral("author");
            memo.content = QStringLiteral("메모 내용 %1").arg(index);
            memo.createdAt = DateTime::fromDatabaseSeconds(index);
            // Each memo gets its own value, from 0 for m0 to 5,118,976 for m4999. The descending
            // query therefore starts with m4999 and never needs created_at to break a tie.
            memo.sortOrder = double(index) * 1024.0;
            co_await database.localMemos().insert(tx, memo);
        }
    }));
    awaitTask(database.close());
    return path;
}

// DirectSelect::run fills this by position, so the fields must stay in the order of the SELECT's
// columns. The optional ones are those read with a check for NULL.
struct PlainMemo {
    QString id, spaceId, authorId, content;
    qint64 createdAt;
    std::optional<qint64> dueOn, remindAt, doneAt;
    std::optional<QString> doneBy;
    std::optional<qint64> deletedAt, remoteUpdatedAt;
    QString itemsJson, attachmentsJson;
    double sortOrder;
    std::optional<qint64> activityAt;
    std::optional<QString> activityBy, activityId;
    QString syncState;
};

// The watch's query with the C API, converted to plain values of the same kinds.
class DirectSelect {
public:
    explicit DirectSelect(const QString& path) : m_connection(bench::openDirect(path))
    {
        sqlite3_prepare_v2(
            m_connection,
            "SELECT \"id\", \"space_id\", \"author_id\", \"content\", \"created_at\", \"due_on\", "
            "\"remind_at\", \"done_at\", \"done_by\", \"deleted_at\", \"remote_updated_at\", \"items_json\", "
            "\"attachments_json\", \"sort_order\", \"activity_at\", \"activity_by\", \"activity_id\", "
            "\"sync_state\" FROM \"local_memos\" WHERE \"space_id\" = ? ORDER BY \"sort_order\" DESC, "
            "\"created_at\" DESC;",
            -1, &m_statement, nullptr);
    }
    ~DirectSelect()
    {
        sqlite3_finalize(m_statement);
        sqlite3_close(m_connection);
    }

    // The write that the watch side makes: it matches no row.
    void touchNothing()
    {
        // The stored ids run from m0 to m4999, so 'none' finds nothing and the table stays the
        // same from round to round.
        sqlite3_exec(m_connection, "UPDATE \"local_memos\" SET \"content\" = 'x' WHERE \"id\" = 'none';", nullptr,
                     nullptr, nullptr);
    }

    void run()
    {
        std::vector<PlainMemo> rows;
        sqlite3_bind_text(m_statement, 1, "space", -1, SQLITE_STATIC);
        // Result columns count from 0 while bound parameters count from 1, so sort_order, the
        // fourteenth name in the SELECT, is read as column 13.
        while (sqlite3_step(m_statement) == SQLITE_ROW)
            rows.push_back(PlainMemo{text(0), text(1), text(2), text(3), sqlite3_column_int64(m_statement, 4),
                                     optionalInteger(5), optionalInteger(6), optionalInteger(7), optionalText(8),
                                     optionalInteger(9), optionalInteger(10), text(11), text(12),
                                     sqlite3_column_double(m_statement, 13), optionalInteger(14), optionalText(15),
                                     optionalText(16), text(17)});
        sqlite3_reset(m_statement);
        // Nothing else uses the rows, so without this the compiler could drop part of the
        // conversion being measured.
        benchmark::DoNotOptimize(rows.data());
    }

private:
    QString text(int column) const
    {
        // The length is in bytes, not characters. SQLite's pointer holds only until the next step
        // or reset, and fromUtf8 copies the text before that.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column)),
                                 sqlite3_column_bytes(m_statement, column));
    }
    std::optional<QString> optionalText(int column) const
    {
        if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
            return std::nullopt;
        return text(column);
    }
    std::optional<qint64> optionalInteger(int column) const
    {
        // SQLite reads NULL as 0 through sqlite3_column_int64, which would look like a real time,
        // so the type is asked first.
        if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
            return std::nullopt;
        return sqlite3_column_int64(m_statement, column);
    }

    sqlite3* m_connection;
    sqlite3_stmt* m_statement = nullptr;
};

// A write that changes no row, then the list it delivers: the re-run and its hand-offs, against
// the same write and the SELECT with conversion through the C API. Argument 1 keeps every core
// busy meanwhile.
void BM_WatchMemosReemission(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = fillSpace(folder);
    auto db = AppDatabase::atPath(path);
    AppDatabase& database = *db;
    int emissions = 0;
    QEventLoop loop;
    // The callback holds references to emissions and loop, so both are declared before the watch
    // and outlive it.
    auto watch = database.watchMemos(QStringLiteral("space"), [&](const LocalMemoList& memos) {
        benchmark::DoNotOptimize(memos.data());
        ++emissions;
        loop.quit();
    });
    // Waits for the first list, which the watch delivers without a write. The measured rounds then
    // see re-runs only.
    loop.exec();
    DirectSelect direct(path);
    std::optional<bench::BusyLoad> load;
    if (state.range(0))
        load.emplace(bench::BusyLoad::allCores());
    bench::PairedSamples samples;
    for (auto _ : state) {
        samples.measure(
            [&] {
                // Read before the write starts. Read later, it could already include the new
                // emission, and the loop below would wait for one that never comes.
                const int before = emissions;
                // The write is started but not awaited, because the round ends with the delivered
                // list and not with the write.
                startWithoutWaiting(ignoreResult(database.localMemos().update(
                                        database, LocalMemosCompanion{.content = QStringLiteral("x")},
                                        SqlFilter::equals("id", QStringLiteral("none")))),
                                    QStringLiteral("The benchmark write failed: "));
                // With one emission so far, before is 1 and the wait ends when the callback makes
                // it 2. If the list has already arrived, the loop is not entered at all.
                while (emissions == before)
                    loop.exec();
            },
            [&] {
                direct.touchNothing();
                direct.run();
            });
    }
    // The load ends before the teardown, and the watch is dropped before the database it reads
    // from is closed.
    load.reset();
    watch.reset();
    awaitTask(database.close());
    bench::reportRatio(state,
                       state.range(0) ? QStringLiteral("memo watch re-run over 5,000 memos, loaded")
                                      : QStringLiteral("memo watch re-run over 5,000 memos, quiet"),
                       samples, 1.3);
}

}  // namespace

// Real time counts the waits for the disk and for other threads, which the CPU time of this thread
// would miss.
BENCHMARK(BM_InsertMemoWithCommand)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(300);
// The two arguments register two runs, read back through state.range(0): 0 is quiet, 1 is loaded.
BENCHMARK(BM_WatchMemosReemission)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

int main(int argc, char** argv)
{
    // The event loops that the benchmarks run need an application object, so it is made first.
    QCoreApplication application(argc, argv);
    return orsel::bench::runBenchmarks(argc, argv);
}
