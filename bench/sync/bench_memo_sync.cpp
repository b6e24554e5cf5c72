// The sync engine: the outbox drain against the test backend, compared with the same calls made
// one after another, each followed by the durable record of its outcome (the floor the sender's
// rules allow), and with the bare calls alone; a catch-up into an empty space from a loopback
// stand-in of the change procedures, compared with the bare page calls plus the direct merges.
#include "account_procedures.h"
#include "await_task.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/database/app_database.h"
#include "features/memos/data/drift_memo_local_data_source.h"
#include "features/memos/data/memo_outbox.h"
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
#include "core/platform/qt_timer_factory.h"
#include "in_memory_secret_store.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace orsel;
using orsel::test::awaitTask;
using namespace std::chrono_literals;

namespace {

// Both backends, the seeded databases and every call use this one space id, so a change here
// carries through all of them.
const QString kSpace = QStringLiteral("space-bench");
// Spread over kMemosOfCommands by index modulo, this gives each of the 50 memos 20 commands. The
// report labels spell the number out as text, so they must be edited along with it.
constexpr int kCommands = 1000;
constexpr int kMemosOfCommands = 50;
// A multiple of the 500-row page: 20 full pages, then one more request that comes back empty. Row
// ids are padded to five digits, so up to 100,000 rows still sort as text in numeric order.
constexpr int kRows = 10'000;

// Just enough HTTP/1.1 for the catch-up: the change procedures page through fixed rows after
// (updated_at, id); anything else, realtime included, is refused.
class LoopbackMemoBackend final : public QObject {
public:
    // With no port given, listen() lets the system pick a free one. url() reads it back, so it is
    // meaningful only after this constructor has run.
    LoopbackMemoBackend()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the queue is
            // emptied each time.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    [[nodiscard]] QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

    // Replaces the whole row set. Rows must be stored in ascending (updated_at, id) order, because
    // page() walks them as they lie and the callers take their next cursor from the last row of a
    // page.
    void setRows(int count)
    {
        m_rows.clear();
        for (int i = 0; i < count; ++i) {
            const std::string id = QStringLiteral("m-%1").arg(i, 5, 10, QLatin1Char('0')).toStdString();
            // Timestamps lie one millisecond apart: row 0 is at 09:00:00.000 and row 9,999 at
            // 09:00:09.999. No two rows tie on updated_at, although page() would handle a tie
            // through the id.
            m_rows.push_back(
                Json{{"id", id},
                     {"space_id", kSpace.toStdString()},
                     {"author_id", "u-2"},
                     {"content", "장보기 목록 " + id},
                     {"created_at", "2026-03-07T09:00:00.000Z"},
                     {"updated_at", DateTime::utc(2026, 3, 7, 9).addMicroseconds(i * 1000).toIsoText().toStdString()},
                     {"items", Json::array()},
                     {"attachments", Json::array()},
                     {"sort_order", i}});
        }
    }

private:
    // TCP delivers bytes without regard to request boundaries, so input collects per socket and
    // the loop answers each complete request in it. An incomplete rest stays in the buffer until
    // the next readyRead.
    void serve(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        while (true) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end);
            // Stays zero when the header is absent, so a request without a body is complete as
            // soon as its blank line arrives.
            qsizetype length = 0;
            // Splitting at the line feed leaves a carriage return on each line. It does no harm to
            // the prefix test, and trimmed() removes it from the number; 15 is the length of
            // "content-length:".
            for (const QByteArray& line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            // The 4 counts the blank-line bytes between head and body. Without this check a body
            // arriving in a later segment would be cut short and its remainder read as a new
            // request.
            if (buffer.size() < end + 4 + length)
                return;
            // Body and path are copied out before the buffer is shortened, since the offsets hold
            // only for the buffer as it was searched.
            const QByteArray body = buffer.mid(end + 4, length);
            // The second word of the request line is the target: "POST /x/get_memo_changes
            // HTTP/1.1" gives "/x/get_memo_changes".
            const QByteArray path = head.split(' ').value(1);
            buffer.remove(0, end + 4 + length);
            answer(socket, path, body);
        }
    }

    // Matches on the end of the path, so the prefix the client puts before a procedure name does
    // not matter. Receipts always answer with an empty array, which leaves the memo rows as the
    // only data to catch up on.
    void answer(QTcpSocket* socket, const QByteArray& path, const QByteArray& body)
    {
        QByteArray reply = "{}";
        int status = 404;
        if (path.endsWith("get_memo_changes")) {
            status = 200;
            // The parsed body is dereferenced unchecked, so callers must send valid JSON.
            reply = toJsonBytes(page(*parseJson(QString::fromUtf8(body))));
        } else if (path.endsWith("get_memo_receipt_changes")) {
            status = 200;
            reply = "[]";
        }
        // The socket stays open after the reply. Content-Length is what tells the client where the
        // body ends, so the connection can carry its next request.
        socket->write("HTTP/1.1 " + QByteArray::number(status) +
                      " OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(reply.size()) +
                      "\r\n\r\n" + reply);
    }

    // Returns the first rows strictly after the cursor, up to the limit. The space id in the
    // parameters is not looked at: every stored row belongs to kSpace. The scan starts at row 0
    // each time, so later pages cost more to produce than earlier ones.
    [[nodiscard]] Json page(const Json& params) const
    {
        // A missing or null cursor, as sent for the first page, becomes an empty string.
        const std::string after = params.value("p_after", Json(nullptr)).is_string()
                                      ? params.at("p_after").get<std::string>()
                                      : std::string();
        const std::string afterId = params.value("p_after_id", Json(nullptr)).is_string()
                                        ? params.at("p_after_id").get<std::string>()
                                        : std::string();
        // The -1 lies before every stored timestamp, so a first request skips nothing.
        const std::int64_t afterMicros =
            after.empty() ? -1 : DateTime::parse(QString::fromStdString(after))->microsecondsSinceEpoch();
        const auto limit = static_cast<size_t>(params.value("p_limit", 500));
        Json rows = Json::array();
        for (const Json& row : m_rows) {
            const std::int64_t micros = DateTime::parse(QString::fromStdString(row.at("updated_at").get<std::string>()))
                                            ->microsecondsSinceEpoch();
            // The id breaks ties on equal times, and the cursor row itself is left out. With the
            // cursor on row 499, that row matches in both time and id and is skipped, so the page
            // starts at row 500.
            if (micros < afterMicros || (micros == afterMicros && row.at("id").get<std::string>() <= afterId))
                continue;
            rows.push_back(row);
            if (rows.size() == limit)
                break;
        }
        return rows;
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    std::vector<Json> m_rows;
};

// What the catch-up benchmark shares between rounds. The client holds a pointer to the timers and
// the address of the backend, so both are declared before it and outlive it. Nobody signs in here,
// because the loopback backend checks no credentials.
struct Environment {
    QtTimerFactory timers;
    LoopbackMemoBackend backend;
    std::unique_ptr<BackendClient> client;
    bench::NoPhotoCache cache;

    Environment()
    {
        BackendClientOptions options;
        options.projectUrl = backend.url();
        options.publishableKey = QStringLiteral("bench-key");
        options.timers = &timers;
        options.clock = systemUtcClock();
        client = std::make_unique<BackendClient>(options);
    }
};

Environment& environment()
{
    // Built on first use rather than at program start, because the server inside needs the
    // QCoreApplication that main creates first.
    static Environment shared;
    return shared;
}

// The test backend with one signed-in member of the space and the memos the commands are about.
struct MemberOfSpace {
    // Declaration order matters: the two contracts take a reference to the backend in their
    // initialisers, and the client, declared last, is destroyed before everything it points to.
    QtTimerFactory timers;
    QTemporaryDir sessionFolder;
    test::TestBackend backend;
    test::AccountContract accounts{backend};
    test::MemoContract memos{backend};
    std::unique_ptr<BackendClient> client;

    MemberOfSpace()
    {
        // Without a listening backend every later call would fail, so the program aborts here.
        if (!backend.start())
            qFatal("the test backend could not listen");
        BackendClientOptions options;
        options.projectUrl = backend.url();
        options.publishableKey = backend.publishableKey();
        options.secretStore = std::make_shared<test::InMemorySecretStore>();
        options.sessionFolder = sessionFolder.path();
        options.timers = &timers;
        options.clock = systemUtcClock();
        client = std::make_unique<BackendClient>(options);
        const QString email = QStringLiteral("bench@example.com");
        const QString password = QStringLiteral("secret-password");
        // The order is fixed: the user must exist before the sign-in, and the id returned here is
        // needed for both the membership and the authorship of the memos.
        const QString userId = backend.createUser(email, password);
        awaitTask(client->auth().signInWithPassword(email, password));
        accounts.addMember(kSpace, userId, QStringLiteral("owner"));
        // Creates m0 to m49, the same ids that memoId() gives the queued commands and the bare
        // calls.
        for (int memo = 0; memo < kMemosOfCommands; ++memo)
            backend.upsertRow(QStringLiteral("memos"), Json{{"id", memoId(memo).toStdString()},
                                                            {"space_id", kSpace.toStdString()},
                                                            {"author_id", userId.toStdString()},
                                                            {"content", "장보기 목록"},
                                                            {"created_at", "2026-03-07T09:00:00.000Z"},
                                                            {"updated_at", "2026-03-07T09:00:00.000Z"},
                                                            {"items", Json::array()},
                                                            {"attachments", Json::array()},
                                                            {"sort_order", memo}});
    }

    static QString memoId(int memo) { return QStringLiteral("m%1").arg(memo); }
};

// Shared by all rounds, so sign-in and seeding happen once, and the command ids the backend has
// seen pile up from round to round.
MemberOfSpace& memberOfSpace()
{
    static MemberOfSpace shared;
    return shared;
}

// The seconds wrap at 60 to keep the timestamp valid: index 75 gives 09:00:15. Queued and bare
// commands with the same index therefore carry the same payload.
QString seenPayload(int index)
{
    return QStringLiteral("{\"seen_at\":\"2026-03-07T09:00:%1.000Z\"}").arg(index % 60, 2, 10, QLatin1Char('0'));
}

// Command ids are fresh in every round: the backend ignores an id it has seen.
QString commandId(int round, int index)
{
    return QStringLiteral("r%1-c%2").arg(round).arg(index);
}

// Writes the memos and commands straight into the tables, so the outbox under test finds a full
// queue without having done any work to build it.
QCoro::Task<> queueCommands(AppDatabase& database, int round)
{
    // Named first: GCC 12 destroys the captures of a lambda made inside a co_await statement twice.
    auto insert = [round](SqliteConnection& connection) {
        // One transaction around all 1,050 inserts means a single commit instead of one per row,
        // which keeps the setup of a round short.
        connection.execute(QStringLiteral("BEGIN;"));
        for (int memo = 0; memo < kMemosOfCommands; ++memo)
            connection.execute(
                QStringLiteral("INSERT INTO \"local_memos\" (\"id\", \"space_id\", \"author_id\", "
                               "\"content\", \"created_at\", \"sync_state\") VALUES (?, ?, ?, ?, ?, ?);"),
                sqlArguments(MemberOfSpace::memoId(memo), kSpace, QStringLiteral("u-1"), QStringLiteral("장보기 목록"),
                             std::int64_t{1'770'000'000}, QStringLiteral("pending")));
        // Neighbouring commands go to different memos: command 73 belongs to m23, as do 23 and
        // 123. All share one created_at, so that column says nothing about their order.
        for (int i = 0; i < kCommands; ++i)
            connection.execute(
                QStringLiteral("INSERT INTO \"outbox_commands\" (\"id\", \"space_id\", \"memo_id\", \"command_type\", "
                               "\"payload_json\", \"created_at\") VALUES (?, ?, ?, ?, ?, ?);"),
                sqlArguments(commandId(round, i), kSpace, MemberOfSpace::memoId(i % kMemosOfCommands),
                             QStringLiteral("seen"), seenPayload(i), std::int64_t{1'770'000'000}));
        connection.execute(QStringLiteral("COMMIT;"));
    };
    co_await database.run(insert);
}

// Sends the command that queueCommands would have stored for the same round and index, with no
// local database involved. The reply is dropped.
QCoro::Task<> bareCall(BackendClient& client, int round, int index)
{
    Json params = Json::object();
    params["p_command_id"] = commandId(round, index).toStdString();
    params["p_space_id"] = kSpace.toStdString();
    params["p_memo_id"] = MemberOfSpace::memoId(index % kMemosOfCommands).toStdString();
    params["p_command_type"] = "seen";
    // The payload goes out as a JSON object, not as the text kept in the outbox table.
    params["p_payload"] = *parseJson(seenPayload(index));
    co_await client.rpc(QStringLiteral("execute_memo_command"), params);
}

// Each call is awaited before the next starts, so the total is the sum of 1,000 round trips with
// no overlap.
QCoro::Task<> bareCalls(BackendClient& client, int round)
{
    for (int i = 0; i < kCommands; ++i)
        co_await bareCall(client, round, i);
}

// The record is written after its call has returned and before the next one begins, so at most one
// finished call is ever without a record.
QCoro::Task<> callsWithDurableRecords(BackendClient& client, bench::DirectOutcomeRecord& records, int round)
{
    for (int i = 0; i < kCommands; ++i) {
        co_await bareCall(client, round, i);
        records.record(commandId(round, i), kSpace, MemberOfSpace::memoId(i % kMemosOfCommands));
    }
}

// Counts across the whole process. Each drain iteration takes three numbers, the first one 1, 2
// and 3; restarting the count would repeat ids that the shared backend ignores, and those calls
// would then measure nothing useful.
int nextRound()
{
    static int round = 0;
    return ++round;
}

// A database with one round's commands queued, and its file for a direct connection.
struct QueuedRound {
    // Members initialise in this order, each from the one before, and are destroyed in reverse, so
    // the database goes before the folder that holds its file.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("bench.sqlite"));
    std::unique_ptr<AppDatabase> database = AppDatabase::atPath(path);
    int round = nextRound();

    QueuedRound() { awaitTask(queueCommands(*database, round)); }
};

// Uses the steady clock, which a change of the system time cannot move. The work must finish
// before it returns, hence the awaitTask in each lambda passed in.
double millisecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Each round drains the outbox, then makes the same calls with their durable records, then the
// bare calls: the three sides share the machine's state of the moment.
void BM_OutboxDrain(benchmark::State& state)
{
    // Fetched before the loop so that the first round does not pay for sign-in and seeding.
    MemberOfSpace& member = memberOfSpace();
    bench::NoPhotoCache cache;
    bench::PairedSamples againstDurableFloor;
    bench::PairedSamples againstBareCalls;
    for (auto _ : state) {
        // All preparation of a round comes before the first timed call. The ratios rest on the
        // three inner timings, while the time the benchmark library prints for an iteration
        // includes this setup too.
        QueuedRound drained;
        auto transport = std::make_shared<SupabaseMemoCommandTransport>(MemoCommandBackend::forClient(*member.client),
                                                                        *drained.database, cache);
        MemoOutbox outbox(*drained.database, {}, kSpace, transport,
                          MemoOutboxOptions{.timers = &member.timers, .clock = systemUtcClock()});
        QueuedRound floor;
        // The database has done its job once the commands are queued. It is closed so that the
        // direct connection opened next is the only one on the file.
        awaitTask(floor.database->close());
        bench::DirectOutcomeRecord records(floor.path);
        // The bare calls touch no database and need only ids of their own.
        const int bareRound = nextRound();

        const double drainMs = millisecondsOf([&] { awaitTask(outbox.flush()); });
        const double floorMs =
            millisecondsOf([&] { awaitTask(callsWithDurableRecords(*member.client, records, floor.round)); });
        const double bareMs = millisecondsOf([&] { awaitTask(bareCalls(*member.client, bareRound)); });
        // The same drain time enters both comparisons, so the two ratios describe the same runs.
        againstDurableFloor.add(drainMs, floorMs);
        againstBareCalls.add(drainMs, bareMs);

        // A flush that stopped early would show a flatteringly short time, so leftover commands
        // turn the result into an error.
        if (!awaitTask(drained.database->pendingCommands(kSpace)).empty())
            state.SkipWithError("the outbox did not drain");
        awaitTask(drained.database->close());
    }
    bench::reportRatio(state, QStringLiteral("outbox drain of 1,000 commands against calls with durable records"),
                       againstDurableFloor, 1.15);
    bench::reportPlainRatio(state, QStringLiteral("outbox drain of 1,000 commands against bare calls"),
                            againstBareCalls);
}

// The first statement waits for the file to open; that belongs to neither side of a comparison.
QCoro::Task<> opened(AppDatabase& database)
{
    co_await database.deadLetterCount(kSpace);
}

// Follows the (updated_at, id) cursor page by page and merges each page before asking for the
// next, so fetching and merging never overlap.
QCoro::Task<> bareCatchUp(BackendClient& client, DriftMemoLocalDataSource& local)
{
    Json after = nullptr;
    Json afterId = nullptr;
    while (true) {
        Json params = Json::object();
        params["p_space_id"] = kSpace.toStdString();
        params["p_after"] = after;
        params["p_after_id"] = afterId;
        params["p_limit"] = 500;
        const Json page = co_await client.rpc(QStringLiteral("get_memo_changes"), params);
        // Reached when the row count is an exact multiple of 500, as with kRows: the 20th page is
        // full, and only the empty 21st shows the end. It also guards the back() calls below.
        if (page.empty())
            break;
        RemoteMemoMerge merge;
        merge.fetchedAt = DateTime::nowUtc();
        merge.spaceId = kSpace;
        for (const Json& row : page)
            merge.memos.push_back(SupabaseMemoRemoteDataSource::decodeMemoRow(row));
        co_await local.mergeRemoteMemos(merge);
        // The last row is the furthest point reached only because pages arrive in ascending order.
        after = page.back().at("updated_at");
        afterId = page.back().at("id");
        // A short page is the last one, which saves a request: 1,200 rows would take three calls,
        // of 500, 500 and 200. The number must equal p_limit above, or the loop would stop too
        // early or ask once too often.
        if (page.size() < 500)
            break;
    }
}

// A fresh, opened database with the local data source over it.
struct EmptySpace {
    QTemporaryDir dir;
    std::unique_ptr<AppDatabase> database = AppDatabase::atPath(dir.filePath(QStringLiteral("bench.sqlite")));
    std::unique_ptr<DriftMemoLocalDataSource> local = std::make_unique<DriftMemoLocalDataSource>(
        *database, MemoPhotoFolders{dir.filePath("staging"), dir.filePath("cache")});

    // Opening happens here, outside the timed part.
    EmptySpace() { awaitTask(opened(*database)); }
    void close()
    {
        // The data source works on the database by reference, so it is released before the
        // database closes.
        local.reset();
        awaitTask(database->close());
    }
};

// Each round catches up into a fresh space through the coordinator, then through the bare page
// calls and direct merges into another fresh space.
void BM_CatchUp(benchmark::State& state)
{
    Environment& env = environment();
    // Set once, since catching up only reads the rows and each round can fetch the same ones.
    env.backend.setRows(kRows);
    bench::PairedSamples samples;
    for (auto _ : state) {
        EmptySpace space;
        AppDatabase* database = space.database.get();
        SupabaseMemoRemoteDataSource remote(*env.client, env.cache);
        auto transport = std::make_shared<SupabaseMemoCommandTransport>(MemoCommandBackend::forClient(*env.client),
                                                                        *database, env.cache);
        MemoSyncCoordinatorOptions options;
        options.timers = &env.timers;
        options.clock = systemUtcClock();
        // The loopback backend refuses realtime, and a delay of an hour keeps repeated attempts
        // out of the measured time.
        options.realtimeRetryDelay = [](int) { return 1h; };
        // Held by pointer so that it can be destroyed at a chosen moment: it refers to the
        // database, the local source and the remote, and must be gone before the space closes.
        auto coordinator =
            std::make_unique<MemoSyncCoordinator>(transport, MemoSyncScope{kSpace, QStringLiteral("u-1")}, *database,
                                                  *space.local, remote, std::move(options));
        // Created before measuring, so both sides start from a database that is already open.
        EmptySpace bare;
        samples.measure([&] { awaitTask(coordinator->start()); },
                        [&] { awaitTask(bareCatchUp(*env.client, *bare.local)); });
        coordinator.reset();
        space.close();
        bare.close();
    }
    bench::reportRatio(state, QStringLiteral("catch-up of 10,000 rows into an empty space"), samples, 1.5);
}

// The count is fixed at five, since one drain iteration alone makes 3,000 calls; left to itself,
// the library would choose the count from the elapsed time.
BENCHMARK(BM_OutboxDrain)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CatchUp)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    // Must exist before any benchmark runs, because the sockets and timers in the shared fixtures
    // depend on its event loop.
    QCoreApplication application(argc, argv);
    qInstallMessageHandler(orsel::bench::quietDebugOutput);
    return orsel::bench::runBenchmarks(argc, argv);
}
