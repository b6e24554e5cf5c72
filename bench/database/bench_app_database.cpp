#include "await_task.h"
#include "support/direct_sqlite.h"
#include "core/database/app_database.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <optional>

using namespace orsel;
using orsel::test::awaitTask;

namespace {

QCoro::Task<> ignoreResult(QCoro::Task<std::int64_t> task)
{
    co_await std::move(task);
}

const char* const kMemoInsert = "INSERT INTO \"local_memos\" (\"id\", \"space_id\", \"author_id\", \"content\", "
                                "\"created_at\", \"sync_state\") VALUES (?, ?, ?, ?, ?, ?);";
const char* const kCommandInsert = "INSERT INTO \"outbox_commands\" (\"id\", \"space_id\", \"memo_id\", "
                                   "\"command_type\", \"payload_json\", \"created_at\") VALUES (?, ?, ?, ?, ?, ?);";

// A plain function: GCC 12 mishandles lambdas that capture a coroutine's parameters.
QCoro::Task<> insertThroughAppDatabase(AppDatabase& db, int index)
{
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

void bindText(sqlite3_stmt* statement, int index, const QByteArray& text)
{
    sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

void BM_InsertMemoWithCommand_AppDatabase(benchmark::State& state)
{
    QTemporaryDir folder;
    auto db = AppDatabase::atPath(folder.filePath(QStringLiteral("bench.sqlite")));
    int index = 0;
    for (auto _ : state)
        awaitTask(insertThroughAppDatabase(*db, ++index));
    awaitTask(db->close());
}

void BM_InsertMemoWithCommand_DirectSqlite(benchmark::State& state)
{
    QTemporaryDir folder;
    // Same file layout: let the typed layer create the schema, then write with the C API alone.
    {
        auto db = AppDatabase::atPath(folder.filePath(QStringLiteral("bench.sqlite")));
        awaitTask(ignoreResult(db->deadLetterCount(QStringLiteral("space"))));
        awaitTask(db->close());
    }
    sqlite3* connection = bench::openDirect(folder.filePath(QStringLiteral("bench.sqlite")));
    sqlite3_stmt* memo = nullptr;
    sqlite3_stmt* command = nullptr;
    sqlite3_prepare_v2(connection, kMemoInsert, -1, &memo, nullptr);
    sqlite3_prepare_v2(connection, kCommandInsert, -1, &command, nullptr);
    int index = 0;
    for (auto _ : state) {
        ++index;
        const QByteArray id = QStringLiteral("m%1").arg(index).toUtf8();
        sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        bindText(memo, 1, id);
        bindText(memo, 2, "space");
        bindText(memo, 3, "author");
        bindText(memo, 4, QStringLiteral("장보기 목록").toUtf8());
        sqlite3_bind_int64(memo, 5, index);
        bindText(memo, 6, "pending");
        sqlite3_step(memo);
        sqlite3_reset(memo);
        bindText(command, 1, QStringLiteral("c%1").arg(index).toUtf8());
        bindText(command, 2, "space");
        bindText(command, 3, id);
        bindText(command, 4, "create");
        bindText(command, 5, QStringLiteral("{\"content\":\"장보기 목록\"}").toUtf8());
        sqlite3_bind_int64(command, 6, index);
        sqlite3_step(command);
        sqlite3_reset(command);
        sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(memo);
    sqlite3_finalize(command);
    sqlite3_close(connection);
}

constexpr int kMemoCount = 5000;

QString fillSpace(QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("watch.sqlite"));
    auto db = AppDatabase::atPath(path);
    AppDatabase& database = *db;
    awaitTask(database.transaction([&database](DatabaseTransaction& tx) -> QCoro::Task<> {
        for (int index = 0; index < kMemoCount; ++index) {
            LocalMemosCompanion memo;
            memo.id = QStringLiteral("m%1").arg(index);
            memo.spaceId = QStringLiteral("space");
            memo.authorId = QStringLiteral("author");
            memo.content = QStringLiteral("메모 내용 %1").arg(index);
            memo.createdAt = DateTime::fromDatabaseSeconds(index);
            memo.sortOrder = double(index) * 1024.0;
            co_await database.localMemos().insert(tx, memo);
        }
    }));
    awaitTask(database.close());
    return path;
}

void BM_WatchMemosReemission_AppDatabase(benchmark::State& state)
{
    QTemporaryDir folder;
    auto db = AppDatabase::atPath(fillSpace(folder));
    AppDatabase& database = *db;
    int emissions = 0;
    QEventLoop loop;
    auto watch = database.watchMemos(QStringLiteral("space"), [&](const LocalMemoList& memos) {
        benchmark::DoNotOptimize(memos.data());
        ++emissions;
        loop.quit();
    });
    loop.exec();
    for (auto _ : state) {
        state.PauseTiming();
        // A write that changes no row: the cost measured is the re-run and delivery alone.
        awaitTask(
            ignoreResult(database.localMemos().update(database, LocalMemosCompanion{.content = QStringLiteral("x")},
                                                      SqlFilter::equals("id", QStringLiteral("none")))));
        state.ResumeTiming();
        const int before = emissions;
        while (emissions == before)
            loop.exec();
    }
    watch.reset();
    awaitTask(database.close());
}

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

void BM_WatchMemosReemission_DirectSelect(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = fillSpace(folder);
    sqlite3* connection = bench::openDirect(path);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(
        connection,
        "SELECT \"id\", \"space_id\", \"author_id\", \"content\", \"created_at\", \"due_on\", "
        "\"remind_at\", \"done_at\", \"done_by\", \"deleted_at\", \"remote_updated_at\", \"items_json\", "
        "\"attachments_json\", \"sort_order\", \"activity_at\", \"activity_by\", \"activity_id\", "
        "\"sync_state\" FROM \"local_memos\" WHERE \"space_id\" = ? ORDER BY \"sort_order\" DESC, "
        "\"created_at\" DESC;",
        -1, &statement, nullptr);
    const auto text = [&](int column) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    };
    const auto optionalText = [&](int column) -> std::optional<QString> {
        if (sqlite3_column_type(statement, column) == SQLITE_NULL)
            return std::nullopt;
        return text(column);
    };
    const auto optionalInteger = [&](int column) -> std::optional<qint64> {
        if (sqlite3_column_type(statement, column) == SQLITE_NULL)
            return std::nullopt;
        return sqlite3_column_int64(statement, column);
    };
    for (auto _ : state) {
        std::vector<PlainMemo> rows;
        sqlite3_bind_text(statement, 1, "space", -1, SQLITE_STATIC);
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows.push_back(PlainMemo{text(0), text(1), text(2), text(3), sqlite3_column_int64(statement, 4),
                                     optionalInteger(5), optionalInteger(6), optionalInteger(7), optionalText(8),
                                     optionalInteger(9), optionalInteger(10), text(11), text(12),
                                     sqlite3_column_double(statement, 13), optionalInteger(14), optionalText(15),
                                     optionalText(16), text(17)});
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_finalize(statement);
    sqlite3_close(connection);
}

}  // namespace

BENCHMARK(BM_InsertMemoWithCommand_AppDatabase)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_InsertMemoWithCommand_DirectSqlite)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WatchMemosReemission_AppDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WatchMemosReemission_DirectSelect)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
