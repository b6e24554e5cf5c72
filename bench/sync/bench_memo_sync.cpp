// The sync engine: the outbox drain against the test backend, compared with the same calls made
// one after another; a catch-up into an empty space from a loopback stand-in of the change
// procedures, compared with the bare page calls plus the direct merges.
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
#include "test_backend.h"
#include "core/platform/secret_store_memory.h"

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

const QString kSpace = QStringLiteral("space-bench");
constexpr int kCommands = 1000;
constexpr int kMemosOfCommands = 50;
constexpr int kRows = 10'000;

// Just enough HTTP/1.1 for the catch-up: the change procedures page through fixed rows after
// (updated_at, id); anything else, realtime included, is refused.
class LoopbackMemoBackend final : public QObject {
public:
    LoopbackMemoBackend()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    [[nodiscard]] QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

    void setRows(int count)
    {
        m_rows.clear();
        for (int i = 0; i < count; ++i) {
            const std::string id = QStringLiteral("m-%1").arg(i, 5, 10, QLatin1Char('0')).toStdString();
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
    void serve(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        while (true) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = buffer.left(end);
            qsizetype length = 0;
            for (const QByteArray& line : head.split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
            if (buffer.size() < end + 4 + length)
                return;
            const QByteArray body = buffer.mid(end + 4, length);
            const QByteArray path = head.split(' ').value(1);
            buffer.remove(0, end + 4 + length);
            answer(socket, path, body);
        }
    }

    void answer(QTcpSocket* socket, const QByteArray& path, const QByteArray& body)
    {
        QByteArray reply = "{}";
        int status = 404;
        if (path.endsWith("get_memo_changes")) {
            status = 200;
            reply = toJsonBytes(page(*parseJson(QString::fromUtf8(body))));
        } else if (path.endsWith("get_memo_receipt_changes")) {
            status = 200;
            reply = "[]";
        }
        socket->write("HTTP/1.1 " + QByteArray::number(status) +
                      " OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(reply.size()) +
                      "\r\n\r\n" + reply);
    }

    [[nodiscard]] Json page(const Json& params) const
    {
        const std::string after = params.value("p_after", Json(nullptr)).is_string()
                                      ? params.at("p_after").get<std::string>()
                                      : std::string();
        const std::string afterId = params.value("p_after_id", Json(nullptr)).is_string()
                                        ? params.at("p_after_id").get<std::string>()
                                        : std::string();
        const std::int64_t afterMicros =
            after.empty() ? -1 : DateTime::parse(QString::fromStdString(after))->microsecondsSinceEpoch();
        const auto limit = static_cast<size_t>(params.value("p_limit", 500));
        Json rows = Json::array();
        for (const Json& row : m_rows) {
            const std::int64_t micros = DateTime::parse(QString::fromStdString(row.at("updated_at").get<std::string>()))
                                            ->microsecondsSinceEpoch();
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

// The benchmarks never show photos.
class NoPhotoCache final : public MemoSyncAttachmentCache {
public:
    QCoro::Task<std::optional<QString>> find(MemoAttachment, MemoStoragePathOwner) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> resolve(MemoAttachment, MemoStoragePathOwner) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<> evictStoragePath(QString) override { co_return; }
};

struct Environment {
    LoopbackMemoBackend backend;
    std::unique_ptr<BackendClient> client;
    NoPhotoCache cache;

    Environment()
    {
        BackendClientOptions options;
        options.projectUrl = backend.url();
        options.publishableKey = QStringLiteral("bench-key");
        client = std::make_unique<BackendClient>(options);
    }
};

Environment& environment()
{
    static Environment shared;
    return shared;
}

// The test backend with one signed-in member of the space and the memos the commands are about.
struct MemberOfSpace {
    QTemporaryDir sessionFolder;
    test::TestBackend backend;
    test::AccountContract accounts{backend};
    test::MemoContract memos{backend};
    std::unique_ptr<BackendClient> client;

    MemberOfSpace()
    {
        if (!backend.start())
            qFatal("the test backend could not listen");
        BackendClientOptions options;
        options.projectUrl = backend.url();
        options.publishableKey = backend.publishableKey();
        options.secretStore = std::make_shared<InMemorySecretStore>();
        options.sessionFolder = sessionFolder.path();
        client = std::make_unique<BackendClient>(options);
        const QString email = QStringLiteral("bench@example.com");
        const QString password = QStringLiteral("secret-password");
        const QString userId = backend.createUser(email, password);
        awaitTask(client->auth().signInWithPassword(email, password));
        accounts.addMember(kSpace, userId, QStringLiteral("owner"));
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

MemberOfSpace& memberOfSpace()
{
    static MemberOfSpace shared;
    return shared;
}

QString seenPayload(int index)
{
    return QStringLiteral("{\"seen_at\":\"2026-03-07T09:00:%1.000Z\"}").arg(index % 60, 2, 10, QLatin1Char('0'));
}

// Command ids are fresh in every round: the backend ignores an id it has seen.
QString commandId(int round, int index)
{
    return QStringLiteral("r%1-c%2").arg(round).arg(index);
}

QCoro::Task<> queueCommands(AppDatabase& database, int round)
{
    co_await database.run([round](SqliteConnection& connection) {
        connection.execute(QStringLiteral("BEGIN;"));
        for (int i = 0; i < kCommands; ++i)
            connection.execute(
                QStringLiteral("INSERT INTO \"outbox_commands\" (\"id\", \"space_id\", \"memo_id\", \"command_type\", "
                               "\"payload_json\", \"created_at\") VALUES (?, ?, ?, ?, ?, ?);"),
                sqlArguments(commandId(round, i), kSpace, MemberOfSpace::memoId(i % kMemosOfCommands),
                             QStringLiteral("seen"), seenPayload(i), std::int64_t{1'770'000'000}));
        connection.execute(QStringLiteral("COMMIT;"));
    });
}

QCoro::Task<> bareCall(BackendClient& client, int round, int index)
{
    Json params = Json::object();
    params["p_command_id"] = commandId(round, index).toStdString();
    params["p_space_id"] = kSpace.toStdString();
    params["p_memo_id"] = MemberOfSpace::memoId(index % kMemosOfCommands).toStdString();
    params["p_command_type"] = "seen";
    params["p_payload"] = *parseJson(seenPayload(index));
    co_await client.rpc(QStringLiteral("execute_memo_command"), params);
}

QCoro::Task<> bareCalls(BackendClient& client, int round)
{
    for (int i = 0; i < kCommands; ++i)
        co_await bareCall(client, round, i);
}

int nextRound()
{
    static int round = 0;
    return ++round;
}

void BM_OutboxDrain(benchmark::State& state)
{
    MemberOfSpace& member = memberOfSpace();
    NoPhotoCache cache;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto database = AppDatabase::atPath(dir.filePath(QStringLiteral("bench.sqlite")));
        awaitTask(queueCommands(*database, nextRound()));
        auto transport = std::make_shared<SupabaseMemoCommandTransport>(MemoCommandBackend::forClient(*member.client),
                                                                        *database, cache);
        MemoOutbox outbox(*database, {}, kSpace, transport);
        state.ResumeTiming();
        awaitTask(outbox.flush());
        state.PauseTiming();
        if (!awaitTask(database->pendingCommands(kSpace)).empty())
            state.SkipWithError("the outbox did not drain");
        awaitTask(database->close());
        state.ResumeTiming();
    }
}

void BM_OutboxDrainBaseline(benchmark::State& state)
{
    MemberOfSpace& member = memberOfSpace();
    for (auto _ : state)
        awaitTask(bareCalls(*member.client, nextRound()));
}

// The first statement waits for the file to open; that belongs to neither side of a comparison.
QCoro::Task<> opened(AppDatabase& database)
{
    co_await database.deadLetterCount(kSpace);
}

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
        if (page.empty())
            break;
        RemoteMemoMerge merge;
        merge.fetchedAt = DateTime::nowUtc();
        merge.spaceId = kSpace;
        for (const Json& row : page)
            merge.memos.push_back(SupabaseMemoRemoteDataSource::decodeMemoRow(row));
        co_await local.mergeRemoteMemos(merge);
        after = page.back().at("updated_at");
        afterId = page.back().at("id");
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

    EmptySpace() { awaitTask(opened(*database)); }
    void close()
    {
        local.reset();
        awaitTask(database->close());
    }
};

void BM_CatchUp(benchmark::State& state)
{
    Environment& env = environment();
    env.backend.setRows(kRows);
    for (auto _ : state) {
        state.PauseTiming();
        EmptySpace space;
        AppDatabase* database = space.database.get();
        DriftMemoLocalDataSource& local = *space.local;
        SupabaseMemoRemoteDataSource remote(*env.client, env.cache);
        auto transport = std::make_shared<SupabaseMemoCommandTransport>(MemoCommandBackend::forClient(*env.client),
                                                                        *database, env.cache);
        MemoSyncCoordinatorOptions options;
        options.realtimeRetryDelay = [](int) { return 1h; };
        auto coordinator = std::make_unique<MemoSyncCoordinator>(
            transport, MemoSyncScope{kSpace, QStringLiteral("u-1")}, *database, local, remote, std::move(options));
        state.ResumeTiming();
        awaitTask(coordinator->start());
        state.PauseTiming();
        coordinator.reset();
        space.close();
        state.ResumeTiming();
    }
}

void BM_CatchUpBaseline(benchmark::State& state)
{
    Environment& env = environment();
    env.backend.setRows(kRows);
    for (auto _ : state) {
        state.PauseTiming();
        EmptySpace space;
        state.ResumeTiming();
        awaitTask(bareCatchUp(*env.client, *space.local));
        state.PauseTiming();
        space.close();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_OutboxDrain)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OutboxDrainBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CatchUp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CatchUpBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

void quietDebugOutput(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The refused realtime streams write a line with a stack trace each time.
    qInstallMessageHandler(quietDebugOutput);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
