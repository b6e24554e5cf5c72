#include "await_task.h"
#include "support/direct_sqlite.h"
#include "core/database/app_database.h"
#include "features/memos/data/drift_memo_local_data_source.h"
#include "features/memos/data/memo_json_columns.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

using namespace orsel;
using orsel::test::awaitTask;

namespace {

const QString kSpace = QStringLiteral("space");
constexpr int kExistingMemos = 2000;
constexpr int kMergedRows = 10000;
constexpr int kPageSize = 500;

// The first statement opens the file; runs start on an open database.
QCoro::Task<> openNow(AppDatabase& database)
{
    co_await database.deadLetterCount(kSpace);
}

// An empty database file with the schema in place.
QString emptyDatabase(const QTemporaryDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    auto db = AppDatabase::atPath(path);
    awaitTask(openNow(*db));
    awaitTask(db->close());
    return path;
}

QString memoId(int index)
{
    return QStringLiteral("memo-%1").arg(index, 6, 10, QLatin1Char('0'));
}

// A database file whose space already holds the existing memos, made once and copied per run.
QString templateDatabase(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("template.sqlite"));
    if (QFile::exists(path))
        return path;
    auto db = AppDatabase::atPath(path);
    AppDatabase& database = *db;
    awaitTask(database.transaction([&database](DatabaseTransaction& tx) -> QCoro::Task<> {
        for (int index = 0; index < kExistingMemos; ++index) {
            LocalMemosCompanion memo;
            memo.id = memoId(index);
            memo.spaceId = kSpace;
            memo.authorId = QStringLiteral("partner");
            memo.content = QStringLiteral("있던 메모 %1").arg(index);
            memo.createdAt = DateTime::fromDatabaseSeconds(1'770'000'000 + index);
            memo.sortOrder = double(index + 1) * 1024.0;
            co_await database.localMemos().insert(tx, memo);
        }
    }));
    awaitTask(database.close());
    return path;
}

QString freshCopy(const QTemporaryDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    QFile::remove(path);
    QFile::copy(templateDatabase(folder), path);
    return path;
}

// Backend rows: the first ones replace the existing memos, the rest are new.
std::vector<RemoteMemoRow> backendRows()
{
    std::vector<RemoteMemoRow> rows;
    rows.reserve(kMergedRows);
    for (int index = 0; index < kMergedRows; ++index) {
        const QString id = memoId(index);
        RemoteMemoRow row{.id = id,
                          .spaceId = kSpace,
                          .authorId = QStringLiteral("partner"),
                          .content = QStringLiteral("장보기 목록 %1 🛒").arg(index),
                          .createdAt = DateTime::utc(2026, 3, 1).addSeconds(index),
                          .updatedAt = DateTime::utc(2026, 3, 7).addSeconds(index),
                          .sortOrder = double(index) * 1024.0,
                          .activityAt = DateTime::utc(2026, 3, 7).addSeconds(index),
                          .activityBy = QStringLiteral("partner"),
                          .activityId = id};
        row.items = {memoItemObject({id, row.content, QStringLiteral("partner"), *row.createdAt}),
                     memoItemObject({id + QStringLiteral("-1"), QStringLiteral("우유"), QStringLiteral("partner"),
                                     *row.createdAt})};
        Json photo = Json::object();
        photo["id"] = jsonText(id + QStringLiteral("-p"));
        photo["file_name"] = "photo.jpg";
        photo["content_type"] = "image/jpeg";
        photo["storage_path"] = jsonText(kSpace + QLatin1Char('/') + id + QStringLiteral("/p.jpg"));
        row.attachments = {photo};
        rows.push_back(std::move(row));
    }
    return rows;
}

void BM_MergeBackendPages_DataSource(benchmark::State& state)
{
    QTemporaryDir folder;
    const std::vector<RemoteMemoRow> rows = backendRows();
    const MemoPhotoFolders photoFolders{folder.filePath(QStringLiteral("staging")),
                                        folder.filePath(QStringLiteral("cache"))};
    for (auto _ : state) {
        state.PauseTiming();
        auto db = AppDatabase::atPath(freshCopy(folder, QStringLiteral("merge.sqlite")));
        auto source = std::make_unique<DriftMemoLocalDataSource>(*db, photoFolders);
        std::vector<RemoteMemoMerge> pages;
        for (int start = 0; start < kMergedRows; start += kPageSize)
            pages.push_back({DateTime::utc(2026, 3, 7, 12),
                             std::vector<RemoteMemoRow>(rows.begin() + start, rows.begin() + start + kPageSize),
                             kSpace});
        awaitTask(openNow(*db));
        state.ResumeTiming();
        for (RemoteMemoMerge& page : pages)
            awaitTask(source->mergeRemoteMemos(std::move(page)));
        state.PauseTiming();
        source.reset();
        awaitTask(db->close());
        db.reset();
        pages.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMergedRows);
}

struct PreparedRow {
    QByteArray id, spaceId, authorId, content, itemsJson, attachmentsJson, activityBy, activityId;
    qint64 createdAt, updatedAt, activityAt;
    double sortOrder;
};

// The text must outlive the statement's next step.
void bindText(sqlite3_stmt* statement, int index, const QByteArray& text)
{
    sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_STATIC);
}

void BM_MergeBackendPages_DirectUpserts(benchmark::State& state)
{
    QTemporaryDir folder;
    std::vector<PreparedRow> prepared;
    for (const RemoteMemoRow& row : backendRows())
        prepared.push_back({row.id.toUtf8(), row.spaceId.toUtf8(), row.authorId.toUtf8(), row.content.toUtf8(),
                            encodeJsonObjects(row.items).toUtf8(), encodeJsonObjects(row.attachments).toUtf8(),
                            row.activityBy->toUtf8(), row.activityId->toUtf8(), row.createdAt->toDatabaseSeconds(),
                            row.updatedAt->toDatabaseSeconds(), row.activityAt->toDatabaseSeconds(), row.sortOrder});
    const char* const upsert =
        "INSERT INTO \"local_memos\" (\"id\", \"space_id\", \"author_id\", \"content\", \"created_at\", \"due_on\", "
        "\"remind_at\", \"done_at\", \"done_by\", \"deleted_at\", \"remote_updated_at\", \"items_json\", "
        "\"attachments_json\", \"sort_order\", \"activity_at\", \"activity_by\", \"activity_id\", \"sync_state\") "
        "VALUES (?, ?, ?, ?, ?, NULL, NULL, NULL, NULL, NULL, ?, ?, ?, ?, ?, ?, ?, 'synced') ON CONFLICT(\"id\") DO "
        "UPDATE SET \"id\" = excluded.\"id\", \"space_id\" = excluded.\"space_id\", \"author_id\" = "
        "excluded.\"author_id\", \"content\" = excluded.\"content\", \"created_at\" = excluded.\"created_at\", "
        "\"due_on\" = excluded.\"due_on\", \"remind_at\" = excluded.\"remind_at\", \"done_at\" = excluded.\"done_at\", "
        "\"done_by\" = excluded.\"done_by\", \"deleted_at\" = excluded.\"deleted_at\", \"remote_updated_at\" = "
        "excluded.\"remote_updated_at\", \"items_json\" = excluded.\"items_json\", \"attachments_json\" = "
        "excluded.\"attachments_json\", \"sort_order\" = excluded.\"sort_order\", \"activity_at\" = "
        "excluded.\"activity_at\", \"activity_by\" = excluded.\"activity_by\", \"activity_id\" = "
        "excluded.\"activity_id\", \"sync_state\" = excluded.\"sync_state\";";
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshCopy(folder, QStringLiteral("direct.sqlite"));
        sqlite3* connection = bench::openDirect(path);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(connection, upsert, -1, &statement, nullptr);
        state.ResumeTiming();
        for (int start = 0; start < kMergedRows; start += kPageSize) {
            sqlite3_exec(connection, "BEGIN", nullptr, nullptr, nullptr);
            for (int index = start; index < start + kPageSize; ++index) {
                const PreparedRow& row = prepared[std::size_t(index)];
                bindText(statement, 1, row.id);
                bindText(statement, 2, row.spaceId);
                bindText(statement, 3, row.authorId);
                bindText(statement, 4, row.content);
                sqlite3_bind_int64(statement, 5, row.createdAt);
                sqlite3_bind_int64(statement, 6, row.updatedAt);
                bindText(statement, 7, row.itemsJson);
                bindText(statement, 8, row.attachmentsJson);
                sqlite3_bind_double(statement, 9, row.sortOrder);
                sqlite3_bind_int64(statement, 10, row.activityAt);
                bindText(statement, 11, row.activityBy);
                bindText(statement, 12, row.activityId);
                sqlite3_step(statement);
                sqlite3_reset(statement);
            }
            sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
        }
        state.PauseTiming();
        sqlite3_finalize(statement);
        sqlite3_close(connection);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMergedRows);
}

LocalMemoCreation newMemoWithTwoPhotos()
{
    return {.attachments = {{QStringLiteral("/staging/a.jpg"), QStringLiteral("a.jpg"), QStringLiteral("image/jpeg")},
                            {QStringLiteral("/staging/b.png"), QStringLiteral("b.png"), QStringLiteral("image/png")}},
            .authorId = QStringLiteral("me"),
            .content = QStringLiteral("사진 두 장 📷"),
            .createdAt = DateTime::utc(2026, 3, 7, 9),
            .dueOn = DateTime::utc(2026, 3, 9),
            .remindAt = DateTime::utc(2026, 3, 8, 22),
            .spaceId = kSpace};
}

// Removes what one run wrote through a connection of its own, so the watched space stays empty
// and the watch is not told.
void removeNewRows(const QString& path)
{
    sqlite3* connection = bench::openDirect(path);
    sqlite3_exec(
        connection,
        "BEGIN; DELETE FROM \"local_memos\" WHERE \"author_id\" = 'me'; DELETE FROM \"outbox_commands\"; COMMIT;",
        nullptr, nullptr, nullptr);
    sqlite3_close(connection);
}

void BM_CreateMemoUntilWatchEmits_DataSource(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = emptyDatabase(folder, QStringLiteral("create.sqlite"));
    auto db = AppDatabase::atPath(path);
    DriftMemoLocalDataSource source(
        *db, {folder.filePath(QStringLiteral("staging")), folder.filePath(QStringLiteral("cache"))});
    int emissions = 0;
    QEventLoop loop;
    auto watch = source.watchMemos(kSpace, [&](const LocalMemoList& memos) {
        benchmark::DoNotOptimize(memos.data());
        ++emissions;
        loop.quit();
    });
    loop.exec();
    for (auto _ : state) {
        const int before = emissions;
        awaitTask(source.createMemo(newMemoWithTwoPhotos()));
        while (emissions == before)
            loop.exec();
        state.PauseTiming();
        removeNewRows(path);
        state.ResumeTiming();
    }
    watch.reset();
    awaitTask(db->close());
}

void BM_CreateMemoUntilWatchEmits_DirectInserts(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = emptyDatabase(folder, QStringLiteral("create-direct.sqlite"));
    sqlite3* connection = bench::openDirect(path);
    sqlite3_stmt* memo = nullptr;
    sqlite3_stmt* command = nullptr;
    sqlite3_prepare_v2(
        connection,
        "INSERT INTO \"local_memos\" (\"id\", \"space_id\", \"author_id\", \"content\", \"created_at\", "
        "\"due_on\", \"remind_at\", \"attachments_json\", \"sort_order\", \"activity_at\", "
        "\"activity_by\", \"activity_id\", \"sync_state\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
        -1, &memo, nullptr);
    sqlite3_prepare_v2(connection,
                       "INSERT INTO \"outbox_commands\" (\"id\", \"space_id\", \"memo_id\", \"command_type\", "
                       "\"payload_json\", \"created_at\") VALUES (?, ?, ?, ?, ?, ?);",
                       -1, &command, nullptr);
    const QByteArray photos =
        R"([{"id":"11111111-1111-4111-8111-111111111111","file_name":"a.jpg","content_type":"image/jpeg","local_path":"/staging/a.jpg","storage_path":"space/m/1.jpg"},{"id":"22222222-2222-4222-8222-222222222222","file_name":"b.png","content_type":"image/png","local_path":"/staging/b.png","storage_path":"space/m/2.png"}])";
    const QByteArray payload =
        QByteArray(
            R"({"content":"사진 두 장 📷","created_at":"2026-03-07T09:00:00.000Z","due_on":"2026-03-09","remind_at":"2026-03-08T22:00:00.000Z","attachments":)") +
        photos + '}';
    const QByteArray space = "space";
    const QByteArray me = "me";
    const QByteArray content = QStringLiteral("사진 두 장 📷").toUtf8();
    const QByteArray pending = "pending";
    const QByteArray create = "create";
    int index = 0;
    for (auto _ : state) {
        const QByteArray id = QStringLiteral("new-%1").arg(++index).toUtf8();
        const QByteArray commandId = QStringLiteral("command-%1").arg(index).toUtf8();
        sqlite3_exec(connection, "BEGIN", nullptr, nullptr, nullptr);
        bindText(memo, 1, id);
        bindText(memo, 2, space);
        bindText(memo, 3, me);
        bindText(memo, 4, content);
        sqlite3_bind_int64(memo, 5, 1'772'874'000);
        sqlite3_bind_int64(memo, 6, 1'773'014'400);
        sqlite3_bind_int64(memo, 7, 1'773'007'200);
        bindText(memo, 8, photos);
        sqlite3_bind_double(memo, 9, 2'049'024.0);
        sqlite3_bind_int64(memo, 10, 1'772'874'000);
        bindText(memo, 11, me);
        bindText(memo, 12, id);
        bindText(memo, 13, pending);
        sqlite3_step(memo);
        sqlite3_reset(memo);
        bindText(command, 1, commandId);
        bindText(command, 2, space);
        bindText(command, 3, id);
        bindText(command, 4, create);
        bindText(command, 5, payload);
        sqlite3_bind_int64(command, 6, 1'772'874'000);
        sqlite3_step(command);
        sqlite3_reset(command);
        sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_exec(
            connection,
            "BEGIN; DELETE FROM \"local_memos\" WHERE \"author_id\" = 'me'; DELETE FROM \"outbox_commands\"; COMMIT;",
            nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
    sqlite3_finalize(memo);
    sqlite3_finalize(command);
    sqlite3_close(connection);
}

}  // namespace

BENCHMARK(BM_MergeBackendPages_DataSource)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MergeBackendPages_DirectUpserts)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CreateMemoUntilWatchEmits_DataSource)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(BM_CreateMemoUntilWatchEmits_DirectInserts)->Unit(benchmark::kMicrosecond)->Iterations(300);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
