// The catch-up after an outage: two members of a space come back, each with 1,000 memos written
// while the backend was away. Their sync engines deliver the queues and take in each other's
// memos from the realtime streams, until both hold all 2,000 memos as synced. The floor is the
// same work done directly on another test backend: the same calls, each followed by the durable
// record of its outcome, then one durable merge of every memo a member has to take in.
// The backlog's growth: the same catch-up with 2,000 and with 4,000 memos each against 1,000 each,
// in turns; work that grows with the backlog alone doubles and quadruples, so a ratio far above 2
// or 4 means work that grows faster.
#include "account_procedures.h"
#include "await_task.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "core/platform/qt_timer_factory.h"
#include "in_memory_secret_store.h"
#include "features/memos/data/drift_memo_local_data_source.h"
#include "features/memos/data/memo_sync_attachment_cache.h"
#include "features/memos/data/memo_sync_coordinator.h"
#include "features/memos/data/supabase_memo_command_transport.h"
#include "features/memos/data/supabase_memo_remote_source.h"
#include "memo_procedures.h"
#include "support/direct_outcome_record.h"
#include "support/direct_sqlite.h"
#include "support/no_photo_cache.h"
#include "support/paired_samples.h"
#include "support/quiet_debug_output.h"
#include "test_backend.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace orsel;
using orsel::test::awaitTask;
using namespace std::chrono_literals;

namespace {

const QString kSpace = QStringLiteral("space-outage");
constexpr int kChangesPerMember = 1000;
constexpr int kMembers = 2;

// A fresh test backend with two signed-in members of the space.
struct World {
    QtTimerFactory timers;
    QTemporaryDir folder;
    test::TestBackend backend;
    test::AccountContract accounts{backend};
    test::MemoContract memos{backend};
    std::array<QString, kMembers> userIds;
    std::array<std::unique_ptr<BackendClient>, kMembers> clients;

    World()
    {
        if (!backend.start())
            qFatal("the test backend could not listen");
        for (int member = 0; member < kMembers; ++member) {
            BackendClientOptions options;
            options.projectUrl = backend.url();
            options.publishableKey = backend.publishableKey();
            options.secretStore = std::make_shared<test::InMemorySecretStore>();
            options.sessionFolder = folder.filePath(QString::number(member));
            options.timers = &timers;
            options.clock = systemUtcClock();
            clients[member] = std::make_unique<BackendClient>(options);
            const QString email = QStringLiteral("member%1@example.com").arg(member);
            const QString password = QStringLiteral("secret-password");
            userIds[member] = backend.createUser(email, password);
            awaitTask(clients[member]->auth().signInWithPassword(email, password));
            accounts.addMember(kSpace, userIds[member],
                               member == 0 ? QStringLiteral("owner") : QStringLiteral("member"));
        }
    }
};

// The first statement waits for the file to open; that belongs to neither side of the comparison.
QCoro::Task<> opened(AppDatabase& database)
{
    co_await database.deadLetterCount(kSpace);
}

// One member's database with the memos written during the outage, each with its queued command.
struct MemberFiles {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("member.sqlite"));
    std::unique_ptr<AppDatabase> database;
    std::unique_ptr<DriftMemoLocalDataSource> local;

    void open()
    {
        database = AppDatabase::atPath(path);
        local = std::make_unique<DriftMemoLocalDataSource>(
            *database,
            MemoPhotoFolders{dir.filePath(QStringLiteral("staging")), dir.filePath(QStringLiteral("cache"))});
        awaitTask(opened(*database));
    }
    void close()
    {
        local.reset();
        if (database)
            awaitTask(database->close());
        database.reset();
    }
    void writeDuringOutage(const QString& userId, int member, int changes)
    {
        for (int i = 0; i < changes; ++i) {
            LocalMemoCreation creation;
            creation.authorId = userId;
            creation.content = QStringLiteral("정전 중에 쓴 메모 %1-%2 📝").arg(member).arg(i);
            creation.createdAt = DateTime::nowUtc();
            creation.spaceId = kSpace;
            awaitTask(local->createMemo(creation));
        }
    }
};

// The synced memos of the space: the floor checks its merges with it once they are done.
QCoro::Task<std::int64_t> syncedMemos(AppDatabase& database)
{
    auto count = [](SqliteConnection& connection) {
        std::int64_t synced = 0;
        connection.query(QStringLiteral("SELECT COUNT(*) FROM \"local_memos\" WHERE \"space_id\" = ? AND "
                                        "\"sync_state\" = 'synced';"),
                         sqlArguments(kSpace), [&](const SqliteRow& row) {
                             synced = row.integer(0);
                             return false;
                         });
        return synced;
    };
    co_return co_await database.run(count);
}

// Whether a command is still to be sent: the oldest unsent one is the first row read, so the
// question costs the same however long the queue is.
QCoro::Task<bool> commandsLeft(AppDatabase& database)
{
    auto any = [](SqliteConnection& connection) {
        bool found = false;
        connection.query(QStringLiteral("SELECT 1 FROM \"outbox_commands\" WHERE \"space_id\" = ? AND \"status\" IN "
                                        "('pending', 'sending', 'paused') LIMIT 1;"),
                         sqlArguments(kSpace), [&](const SqliteRow&) {
                             found = true;
                             return false;
                         });
        return found;
    };
    co_return co_await database.run(any);
}

// How far one member's settling has been looked at. The memos are counted only once the queue is
// empty, and then only the rows stored since the last look: a look that read the whole queue or
// every memo would cost more the longer the backlog, and the program's side would pay for it.
// Once the queue is empty every own memo is synced, and the other member's memos come in as new
// rows, synced.
struct SettleWatch {
    bool queueEmpty = false;
    std::int64_t synced = 0;
    std::int64_t lastRowId = 0;
};

struct RowsSince {
    std::int64_t synced = 0;
    std::int64_t lastRowId = 0;
};

QCoro::Task<RowsSince> syncedMemosSince(AppDatabase& database, std::int64_t rowId)
{
    auto count = [rowId](SqliteConnection& connection) {
        RowsSince since{0, rowId};
        connection.query(QStringLiteral("SELECT COUNT(CASE WHEN \"space_id\" = ? AND \"sync_state\" = 'synced' THEN 1 "
                                        "END), MAX(rowid) FROM \"local_memos\" WHERE rowid > ?;"),
                         sqlArguments(kSpace, rowId), [&](const SqliteRow& row) {
                             since.synced = row.integer(0);
                             since.lastRowId = row.optionalInteger(1).value_or(rowId);
                             return false;
                         });
        return since;
    };
    co_return co_await database.run(count);
}

bool settled(AppDatabase& database, int changesPerMember, SettleWatch& watch)
{
    if (!watch.queueEmpty) {
        if (awaitTask(commandsLeft(database)))
            return false;
        watch.queueEmpty = true;
    }
    const RowsSince since = awaitTask(syncedMemosSince(database, watch.lastRowId));
    watch.synced += since.synced;
    watch.lastRowId = since.lastRowId;
    return watch.synced == kMembers * changesPerMember;
}

void pause(std::chrono::milliseconds wait)
{
    QEventLoop loop;
    QTimer::singleShot(wait, &loop, &QEventLoop::quit);
    loop.exec();
}

// The program's side: both sync engines start on the queued memos at once.
struct SyncingMember {
    MemberFiles files;
    bench::NoPhotoCache cache;
    std::unique_ptr<SupabaseMemoRemoteDataSource> remote;
    std::unique_ptr<MemoSyncCoordinator> coordinator;

    void prepare(World& world, int member, int changes)
    {
        files.open();
        files.writeDuringOutage(world.userIds[member], member, changes);
        BackendClient& client = *world.clients[member];
        remote = std::make_unique<SupabaseMemoRemoteDataSource>(client, cache);
        auto transport = std::make_shared<SupabaseMemoCommandTransport>(MemoCommandBackend::forClient(client),
                                                                        *files.database, cache);
        MemoSyncCoordinatorOptions options;
        options.timers = &world.timers;
        options.clock = systemUtcClock();
        options.realtimeRetryDelay = [](int) { return 1h; };
        coordinator = std::make_unique<MemoSyncCoordinator>(transport, MemoSyncScope{kSpace, world.userIds[member]},
                                                            *files.database, *files.local, *remote, std::move(options));
    }
    void close()
    {
        coordinator.reset();
        remote.reset();
        files.close();
    }
};

// Starts both engines and waits until each holds every memo of both as synced and has sent all.
bool catchUp(std::array<SyncingMember, kMembers>& members, int changesPerMember)
{
    std::vector<QCoro::Task<>> starts;
    for (SyncingMember& member : members)
        starts.push_back(member.coordinator->start());
    for (QCoro::Task<>& start : starts)
        awaitTask(std::move(start));
    std::array<SettleWatch, kMembers> watches;
    const auto deadline = std::chrono::steady_clock::now() + 10min;
    while (std::chrono::steady_clock::now() < deadline) {
        bool all = true;
        for (int member = 0; member < kMembers; ++member)
            all = all && settled(*members[member].files.database, changesPerMember, watches[member]);
        if (all)
            return true;
        pause(5ms);
    }
    return false;
}

QCoro::Task<> bareCalls(BackendClient& client, const std::vector<OutboxCommand>& commands,
                        bench::DirectOutcomeRecord& records)
{
    for (const OutboxCommand& command : commands) {
        Json params = Json::object();
        params["p_command_id"] = command.id.toStdString();
        params["p_space_id"] = command.spaceId.toStdString();
        params["p_memo_id"] = command.memoId.toStdString();
        params["p_command_type"] = command.commandType.toStdString();
        params["p_payload"] = *parseJson(command.payloadJson);
        co_await client.rpc(QStringLiteral("execute_memo_command"), params);
        records.record(command.id, command.spaceId, command.memoId);
    }
}

// One durable merge for every memo the other member wrote, as each arrives.
QCoro::Task<> mergeEach(DriftMemoLocalDataSource& local, std::vector<Json> rows)
{
    for (const Json& row : rows) {
        RemoteMemoMerge merge;
        merge.fetchedAt = DateTime::nowUtc();
        merge.spaceId = kSpace;
        merge.memos.push_back(SupabaseMemoRemoteDataSource::decodeMemoRow(row));
        co_await local.mergeRemoteMemos(std::move(merge));
    }
}

double millisecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The program's side on a fresh backend: both members come back with their backlogs at once.
double programCatchUpMs(benchmark::State& state, int changesPerMember)
{
    World world;
    std::array<SyncingMember, kMembers> members;
    for (int member = 0; member < kMembers; ++member)
        members[member].prepare(world, member, changesPerMember);
    bool done = false;
    const double ms = millisecondsOf([&] { done = catchUp(members, changesPerMember); });
    if (!done)
        state.SkipWithError("the members did not settle");
    for (SyncingMember& member : members)
        member.close();
    return ms;
}

// The floor on another fresh backend: the same calls with durable records, then durable merges.
double floorCatchUpMs(benchmark::State& state, int changesPerMember)
{
    World world;
    std::array<MemberFiles, kMembers> files;
    std::array<std::vector<OutboxCommand>, kMembers> queues;
    for (int member = 0; member < kMembers; ++member) {
        files[member].open();
        files[member].writeDuringOutage(world.userIds[member], member, changesPerMember);
        queues[member] = awaitTask(files[member].database->pendingCommands(kSpace));
        files[member].close();
    }
    double floorMs = 0;
    for (int member = 0; member < kMembers; ++member) {
        bench::DirectOutcomeRecord records(files[member].path);
        floorMs += millisecondsOf([&] { awaitTask(bareCalls(*world.clients[member], queues[member], records)); });
    }
    for (int member = 0; member < kMembers; ++member) {
        std::vector<Json> others;
        for (const Json& row : world.backend.rows(QStringLiteral("memos"))) {
            if (row.value("author_id", std::string()) != world.userIds[member].toStdString())
                others.push_back(row);
        }
        files[member].open();
        floorMs += millisecondsOf([&] { awaitTask(mergeEach(*files[member].local, std::move(others))); });
        if (awaitTask(syncedMemos(*files[member].database)) != kMembers * changesPerMember)
            state.SkipWithError("the floor did not store every memo");
        files[member].close();
    }
    return floorMs;
}

// Each round times the subject, then the floor, and the ratio of their medians is reported.
void reportInTurns(benchmark::State& state, const std::function<double()>& subject,
                   const std::function<double()>& floor, const QString& label, double target)
{
    bench::PairedSamples samples;
    for (auto _ : state) {
        const double subjectMs = subject();
        samples.add(subjectMs, floor());
    }
    bench::reportRatio(state, label, samples, target);
}

void BM_CatchUpAfterOutage(benchmark::State& state)
{
    reportInTurns(
        state, [&] { return programCatchUpMs(state, kChangesPerMember); },
        [&] { return floorCatchUpMs(state, kChangesPerMember); },
        QStringLiteral("catch-up after an outage, two members with 1,000 changes each, against the same calls with "
                       "durable records and durable merges"),
        1.5);
}

// A larger backlog measured against the 1,000 changes each of the same round.
struct LargerBacklog {
    int changesPerMember;
    double target;
    QString label;
    bench::PairedSamples samples;
};

void BM_CatchUpBacklogGrowth(benchmark::State& state)
{
    std::array<LargerBacklog, 2> larger{
        LargerBacklog{2000, 2.2,
                      QStringLiteral("catch-up after an outage, two members with 2,000 changes each, "
                                     "against the same with 1,000 changes each")},
        LargerBacklog{4000, 4.6,
                      QStringLiteral("catch-up after an outage, two members with 4,000 changes each, "
                                     "against the same with 1,000 changes each")}};
    std::vector<int> sizes{kChangesPerMember};
    for (const LargerBacklog& backlog : larger)
        sizes.push_back(backlog.changesPerMember);
    for (auto _ : state) {
        // Every round runs each size once; the order turns from round to round, so a machine whose
        // speed drifts within a round does not always favour the same size.
        std::map<int, double> ms;
        for (int size : sizes)
            ms[size] = programCatchUpMs(state, size);
        std::rotate(sizes.begin(), sizes.begin() + 1, sizes.end());
        for (LargerBacklog& backlog : larger)
            backlog.samples.add(ms[backlog.changesPerMember], ms[kChangesPerMember]);
    }
    for (const LargerBacklog& backlog : larger)
        bench::reportRatio(state, backlog.label, backlog.samples, backlog.target, QStringLiteral("ms"),
                           QStringLiteral("x%1_").arg(backlog.changesPerMember / kChangesPerMember));
}

BENCHMARK(BM_CatchUpAfterOutage)->Unit(benchmark::kMillisecond)->Iterations(3);
// Five rounds: each size is a whole catch-up of its own, so a slow moment of a busy machine falls
// on one size only, and more rounds keep it out of the medians.
BENCHMARK(BM_CatchUpBacklogGrowth)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    qInstallMessageHandler(orsel::bench::quietDebugOutput);
    return orsel::bench::runBenchmarks(argc, argv);
}
