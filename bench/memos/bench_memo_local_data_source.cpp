// The local data source against the C API on the same file: the merge of 10,000 backend rows in
// pages of 500 into a space of 2,000 memos against the direct upserts of the same rows, and a memo
// with two photos until the watch re-emits against the direct inserts.
#include "await_task.h"
#include "support/direct_sqlite.h"
#include "support/paired_samples.h"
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
#include <unistd.h>

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

using namespace orsel;
using orsel::test::awaitTask;

namespace {

const QString kSpace = QStringLiteral("space");
constexpr int kExistingMemos = 2000;
constexpr int kMergedRows = 10000;
constexpr int kPageSize = 500;
constexpr std::size_t kPages = kMergedRows / kPageSize;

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

// The copy is on the disk before it is used: otherwise the first commit into it writes out the
// whole copy, and whichever side commits first in a round pays for it.
QString freshCopy(const QTemporaryDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    QFile::remove(path);
    QFile::copy(templateDatabase(folder), path);
    QFile copy(path);
    if (copy.open(QIODevice::ReadWrite))
        ::fsync(copy.handle());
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
        row.itemsJson =
            encodeJsonObjectsUtf8({memoItemObject({id, row.content, QStringLiteral("partner"), *row.createdAt}),
                                   memoItemObject({id + QStringLiteral("-1"), QStringLiteral("우유"),
                                                   QStringLiteral("partner"), *row.createdAt})});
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

double millisecondsSince(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

// The merge through the data source into a fresh copy of the space, a page at a time.
class DataSourceMerge {
public:
    DataSourceMerge(const QTemporaryDir& folder, const std::vector<RemoteMemoRow>& rows)
        : m_db(AppDatabase::atPath(freshCopy(folder, QStringLiteral("merge.sqlite"))))
    {
        const MemoPhotoFolders photoFolders{folder.filePath(QStringLiteral("staging")),
                                            folder.filePath(QStringLiteral("cache"))};
        m_source = std::make_unique<DriftMemoLocalDataSource>(*m_db, photoFolders);
        for (int start = 0; start < kMergedRows; start += kPageSize)
            m_pages.push_back({DateTime::utc(2026, 3, 7, 12),
                               std::vector<RemoteMemoRow>(rows.begin() + start, rows.begin() + start + kPageSize),
                               kSpace});
        awaitTask(openNow(*m_db));
    }
    ~DataSourceMerge()
    {
        m_source.reset();
        awaitTask(m_db->close());
    }

    // Merges one page; answers its milliseconds.
    double mergePage(std::size_t page)
    {
        const auto begin = std::chrono::steady_clock::now();
        awaitTask(m_source->mergeRemoteMemos(std::move(m_pages[page])));
        return millisecondsSince(begin);
    }

private:
    std::unique_ptr<AppDatabase> m_db;
    std::unique_ptr<DriftMemoLocalDataSource> m_source;
    std::vector<RemoteMemoMerge> m_pages;
};

// A backend row's texts as the C API binds them.
struct BoundTexts {
    QByteArray id, authorId, content, attachmentsJson, activityBy, activityId;
};

// The text must outlive the statement's next step.
void bindText(sqlite3_stmt* statement, int index, const QByteArray& text)
{
    sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_STATIC);
}

// The same rows upserted with the C API into a fresh copy, one transaction per page. Like the
// merge, it starts from the decoded rows, so each page also turns its rows' texts and photo lists
// into UTF-8, the shortest way: the space's id once, the checklist's text as the row holds it.
class DirectUpserts {
public:
    DirectUpserts(const QTemporaryDir& folder, const std::vector<RemoteMemoRow>& rows)
        : m_rows(rows), m_connection(bench::openDirect(freshCopy(folder, QStringLiteral("direct.sqlite"))))
    {
        sqlite3_prepare_v2(m_connection, bench::kMemoUpsertSql, -1, &m_statement, nullptr);
        m_bound.reserve(kPageSize);
    }
    ~DirectUpserts()
    {
        sqlite3_finalize(m_statement);
        sqlite3_close(m_connection);
    }

    double upsertPage(std::size_t page)
    {
        const auto begin = std::chrono::steady_clock::now();
        const std::size_t first = page * kPageSize;
        const QByteArray spaceId = m_rows[first].spaceId.toUtf8();
        for (std::size_t index = first; index < first + kPageSize; ++index) {
            const RemoteMemoRow& row = m_rows[index];
            m_bound.push_back({row.id.toUtf8(), row.authorId.toUtf8(), row.content.toUtf8(),
                               encodeJsonObjectsUtf8(row.attachments), row.activityBy->toUtf8(),
                               row.activityId->toUtf8()});
        }
        sqlite3_exec(m_connection, "BEGIN", nullptr, nullptr, nullptr);
        for (std::size_t index = 0; index < kPageSize; ++index) {
            const RemoteMemoRow& row = m_rows[first + index];
            const BoundTexts& bound = m_bound[index];
            bindText(m_statement, 1, bound.id);
            bindText(m_statement, 2, spaceId);
            bindText(m_statement, 3, bound.authorId);
            bindText(m_statement, 4, bound.content);
            sqlite3_bind_int64(m_statement, 5, row.createdAt->toDatabaseSeconds());
            sqlite3_bind_int64(m_statement, 6, row.updatedAt->toDatabaseSeconds());
            bindText(m_statement, 7, row.itemsJson);
            bindText(m_statement, 8, bound.attachmentsJson);
            sqlite3_bind_double(m_statement, 9, row.sortOrder);
            sqlite3_bind_int64(m_statement, 10, row.activityAt->toDatabaseSeconds());
            bindText(m_statement, 11, bound.activityBy);
            bindText(m_statement, 12, bound.activityId);
            sqlite3_step(m_statement);
            sqlite3_reset(m_statement);
        }
        sqlite3_exec(m_connection, "COMMIT", nullptr, nullptr, nullptr);
        const double ms = millisecondsSince(begin);
        // Freed untimed, as the merge frees its pages off its own path.
        m_bound.clear();
        return ms;
    }

private:
    const std::vector<RemoteMemoRow>& m_rows;
    sqlite3* m_connection;
    sqlite3_stmt* m_statement = nullptr;
    std::vector<BoundTexts> m_bound;
};

// Each side reads rows of its own, as nothing else reads a merged page's rows in the program:
// shared texts would have their counts of users changed on the merge's threads while the floor
// reads them on this one.
struct BackendRowsOfBothSides {
    std::vector<RemoteMemoRow> merged;
    std::vector<RemoteMemoRow> direct;
};

// One round: both sides store every page into fresh copies; answers the milliseconds of the merge
// and of its floor. The two sides take turns page by page, the side that goes first changing from
// page to page: the syncs of the commits make up most of either side, and on a busy machine the
// disk's pace changes within a tenth of a second, so only pages side by side see the same disk.
std::pair<double, double> roundOfBothSides(const QTemporaryDir& folder, const BackendRowsOfBothSides& rows)
{
    DataSourceMerge merge(folder, rows.merged);
    DirectUpserts direct(folder, rows.direct);
    double mergeMs = 0;
    double directMs = 0;
    for (std::size_t page = 0; page < kPages; ++page) {
        if (page % 2 == 0) {
            mergeMs += merge.mergePage(page);
            directMs += direct.upsertPage(page);
        } else {
            directMs += direct.upsertPage(page);
            mergeMs += merge.mergePage(page);
        }
    }
    return {mergeMs, directMs};
}

// The target holds in every round, so the worst round is reported too.
void BM_MergeBackendPages(benchmark::State& state)
{
    QTemporaryDir folder;
    const BackendRowsOfBothSides rows{backendRows(), backendRows()};
    bench::PairedSamples samples;
    // One whole round first, untimed: the program's first merge also starts the thread pool's
    // threads and touches its allocators' memory for the first time, once. After a single page,
    // the first timed round still met some 800 fresh pages, and took a fifth more CPU than any
    // later round. The rounds are to show what every merge costs.
    static_cast<void>(roundOfBothSides(folder, rows));
    for (auto _ : state) {
        const auto [mergeMs, directMs] = roundOfBothSides(folder, rows);
        samples.add(mergeMs, directMs);
    }
    bench::reportRatio(state, QStringLiteral("merge of 10,000 backend rows in pages of 500"), samples, 1.5);
    bench::ratioLines().push_back(QStringLiteral("ratio merge of 10,000 backend rows, worst round: %1 (target <= 1.50)")
                                      .arg(bench::worstRound(samples), 0, 'f', 2));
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

// The data source with a watch on the space, for one memo at a time.
class WatchedSource {
public:
    explicit WatchedSource(const QTemporaryDir& folder)
        : m_path(emptyDatabase(folder, QStringLiteral("create.sqlite"))), m_db(AppDatabase::atPath(m_path)),
          m_source(*m_db, {folder.filePath(QStringLiteral("staging")), folder.filePath(QStringLiteral("cache"))})
    {
        m_watch = m_source.watchMemos(kSpace, [this](const LocalMemoList& memos) {
            benchmark::DoNotOptimize(memos.data());
            ++m_emissions;
            m_loop.quit();
        });
        m_loop.exec();
    }
    ~WatchedSource()
    {
        m_watch.reset();
        awaitTask(m_db->close());
    }

    void createUntilWatchEmits()
    {
        const int before = m_emissions;
        awaitTask(m_source.createMemo(newMemoWithTwoPhotos()));
        while (m_emissions == before)
            m_loop.exec();
    }
    void clear() { removeNewRows(m_path); }

private:
    QString m_path;
    std::unique_ptr<AppDatabase> m_db;
    DriftMemoLocalDataSource m_source;
    std::unique_ptr<DatabaseWatch<LocalMemoList>> m_watch;
    QEventLoop m_loop;
    int m_emissions = 0;
};

// The same rows written with the C API.
class DirectCreate {
public:
    explicit DirectCreate(const QTemporaryDir& folder)
        : m_connection(bench::openDirect(emptyDatabase(folder, QStringLiteral("create-direct.sqlite"))))
    {
        sqlite3_prepare_v2(
            m_connection,
            "INSERT INTO \"local_memos\" (\"id\", \"space_id\", \"author_id\", \"content\", \"created_at\", "
            "\"due_on\", \"remind_at\", \"attachments_json\", \"sort_order\", \"activity_at\", "
            "\"activity_by\", \"activity_id\", \"sync_state\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
            -1, &m_memo, nullptr);
        sqlite3_prepare_v2(m_connection,
                           "INSERT INTO \"outbox_commands\" (\"id\", \"space_id\", \"memo_id\", \"command_type\", "
                           "\"payload_json\", \"created_at\") VALUES (?, ?, ?, ?, ?, ?);",
                           -1, &m_command, nullptr);
    }
    ~DirectCreate()
    {
        sqlite3_finalize(m_memo);
        sqlite3_finalize(m_command);
        sqlite3_close(m_connection);
    }

    void create()
    {
        const QByteArray id = QStringLiteral("new-%1").arg(++m_index).toUtf8();
        const QByteArray commandId = QStringLiteral("command-%1").arg(m_index).toUtf8();
        sqlite3_exec(m_connection, "BEGIN", nullptr, nullptr, nullptr);
        bindText(m_memo, 1, id);
        bindText(m_memo, 2, m_space);
        bindText(m_memo, 3, m_me);
        bindText(m_memo, 4, m_content);
        sqlite3_bind_int64(m_memo, 5, 1'772'874'000);
        sqlite3_bind_int64(m_memo, 6, 1'773'014'400);
        sqlite3_bind_int64(m_memo, 7, 1'773'007'200);
        bindText(m_memo, 8, m_photos);
        sqlite3_bind_double(m_memo, 9, 2'049'024.0);
        sqlite3_bind_int64(m_memo, 10, 1'772'874'000);
        bindText(m_memo, 11, m_me);
        bindText(m_memo, 12, id);
        bindText(m_memo, 13, m_pending);
        sqlite3_step(m_memo);
        sqlite3_reset(m_memo);
        bindText(m_command, 1, commandId);
        bindText(m_command, 2, m_space);
        bindText(m_command, 3, id);
        bindText(m_command, 4, m_create);
        bindText(m_command, 5, m_payload);
        sqlite3_bind_int64(m_command, 6, 1'772'874'000);
        sqlite3_step(m_command);
        sqlite3_reset(m_command);
        sqlite3_exec(m_connection, "COMMIT", nullptr, nullptr, nullptr);
    }
    void clear()
    {
        sqlite3_exec(
            m_connection,
            "BEGIN; DELETE FROM \"local_memos\" WHERE \"author_id\" = 'me'; DELETE FROM \"outbox_commands\"; COMMIT;",
            nullptr, nullptr, nullptr);
    }

private:
    sqlite3* m_connection;
    sqlite3_stmt* m_memo = nullptr;
    sqlite3_stmt* m_command = nullptr;
    int m_index = 0;
    const QByteArray m_photos =
        R"([{"id":"11111111-1111-4111-8111-111111111111","file_name":"a.jpg","content_type":"image/jpeg","local_path":"/staging/a.jpg","storage_path":"space/m/1.jpg"},{"id":"22222222-2222-4222-8222-222222222222","file_name":"b.png","content_type":"image/png","local_path":"/staging/b.png","storage_path":"space/m/2.png"}])";
    const QByteArray m_payload =
        QByteArray(
            R"({"content":"사진 두 장 📷","created_at":"2026-03-07T09:00:00.000Z","due_on":"2026-03-09","remind_at":"2026-03-08T22:00:00.000Z","attachments":)") +
        m_photos + '}';
    const QByteArray m_space = "space";
    const QByteArray m_me = "me";
    const QByteArray m_content = QStringLiteral("사진 두 장 📷").toUtf8();
    const QByteArray m_pending = "pending";
    const QByteArray m_create = "create";
};

void BM_CreateMemoUntilWatchEmits(benchmark::State& state)
{
    QTemporaryDir folder;
    WatchedSource watched(folder);
    DirectCreate direct(folder);
    bench::PairedSamples samples;
    for (auto _ : state) {
        samples.measure([&] { watched.createUntilWatchEmits(); }, [&] { direct.create(); });
        watched.clear();
        direct.clear();
    }
    bench::reportPlainRatio(state, QStringLiteral("memo with two photos until the watch re-emits"), samples);
}

}  // namespace

BENCHMARK(BM_MergeBackendPages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CreateMemoUntilWatchEmits)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(300);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return orsel::bench::runBenchmarks(argc, argv);
}
