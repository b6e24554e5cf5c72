// The way in: from the click on the sign-in button to the inbox showing the 1,000 memos of the
// account's space, through the real root and gate chain against the test backend (on a thread of
// its own, as the service is on a machine of its own), compared with the bare requests the client
// makes for it (the e-mail check, the password grant, the personal space, the space list with its
// members and counts, the catch-up pages, the first reads of the realtime streams of memos,
// receipts and memberships, and the space list read again on the membership stream's first event)
// issued one after another by a client of their own, and followed by the durable part of the same
// work: a new database file with the program's tables and the memo rows upserted through the C
// API, one transaction each. The same figure against only the requests up to the catch-up pages is
// reported too.
#include "account_procedures.h"
#include "app/orsel_bim_app.h"
#include "await_task.h"
#include "core/backend/backend_auth.h"
#include "core/backend/backend_client.h"
#include "core/backend/table_query.h"
#include "core/database/app_database.h"
#include "core/database/app_schema.h"
#include "core/platform/application_support_folder.h"
#include "core/platform/network_download_client.h"
#include "core/platform/file_dialog.h"
#include "core/platform/method_channel_share_receiver.h"
#include "core/platform/platform_ports.h"
#include "core/platform/preference_store_file.h"
#include "core/platform/qt_app_lifecycle.h"
#include "core/platform/qt_timer_factory.h"
#include "in_memory_secret_store.h"
#include "core/presentation/app_theme.h"
#include "core/time/clock.h"
#include "features/auth/presentation/auth_text_field.h"
#include "features/auth/presentation/space_gate.h"
#include "features/auth/presentation/supabase_app_gate.h"
#include "features/memos/presentation/inbox/memo_inbox_page.h"
#include "features/moderation/domain/service_terms.h"
#include "memo_procedures.h"
#include "support/direct_sqlite.h"
#include "support/paired_samples.h"
#include "test_backend.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <memory>

using namespace orsel;
using orsel::test::awaitTask;

namespace {

constexpr int kMemos = 1000;
const QString kEmail = QStringLiteral("bench@example.com");
const QString kPassword = QStringLiteral("secret-password");

// The backend with one account whose personal space holds the memos; the terms are accepted.
struct Backend {
    test::TestBackend backend;
    test::AccountContract accounts{backend};
    test::MemoContract memos{backend};
    QString userId;
    QString spaceId;

    Backend()
    {
        if (!backend.start())
            qFatal("the test backend could not listen");
        userId = backend.createUser(kEmail, kPassword,
                                    {{"full_name", "김하나"},
                                     {kTermsVersionKey, kCurrentTermsVersion.toStdString()},
                                     {kTermsAcceptedAtKey, "2026-08-10T00:00:00Z"}});
        spaceId = accounts.addSpace(QStringLiteral("나의 공간"), userId, true);
        for (int i = 0; i < kMemos; ++i) {
            const std::string id = QStringLiteral("memo-%1").arg(i, 4, 10, QLatin1Char('0')).toStdString();
            backend.upsertRow(QStringLiteral("memos"), Json{{"id", id},
                                                            {"space_id", spaceId.toStdString()},
                                                            {"author_id", userId.toStdString()},
                                                            {"content", "장보기 목록 " + id},
                                                            {"created_at", "2026-03-07T09:00:00.000Z"},
                                                            {"updated_at", memos.nextUpdatedAt().toStdString()},
                                                            {"items", Json::array()},
                                                            {"attachments", Json::array()},
                                                            {"sort_order", i}});
        }
    }
};

// The service runs on another machine, so its work must not take the program's thread: the test
// backend gets a thread of its own, where it is made, serves and goes.
class BackendThread {
public:
    BackendThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context, [this] { m_backend = std::make_unique<Backend>(); }, Qt::BlockingQueuedConnection);
    }

    ~BackendThread()
    {
        QMetaObject::invokeMethod(&m_context, [this] { m_backend.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    [[nodiscard]] const Backend& backend() const { return *m_backend; }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<Backend> m_backend;
};

std::unique_ptr<BackendThread> g_backendThread;

const Backend& backend()
{
    return g_backendThread->backend();
}

BackendClientOptions clientOptions(const QString& sessionFolder)
{
    static QtTimerFactory timers;
    BackendClientOptions options;
    options.projectUrl = backend().backend.url();
    options.publishableKey = backend().backend.publishableKey();
    options.secretStore = std::make_shared<test::InMemorySecretStore>();
    options.sessionFolder = sessionFolder;
    options.timers = &timers;
    options.clock = systemUtcClock();
    return options;
}

bool waitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 120'000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Takes the times from the events themselves rather than from a polling loop, which would see them
// only once the event loop has run out of work: the moment the inbox's store first holds every
// memo, and the first paint inside that inbox after it.
class ArrivalWatch final : public QObject {
public:
    ArrivalWatch() { m_clock.start(); }

    [[nodiscard]] std::optional<double> heldMs() const { return m_heldMs; }
    [[nodiscard]] std::optional<double> shownMs() const { return m_shownMs; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!m_page) {
            if (auto* page = qobject_cast<MemoInboxPage*>(watched))
                follow(page);
        } else if (m_heldMs && !m_shownMs && widget && (widget == m_page || m_page->isAncestorOf(widget))) {
            m_shownMs = elapsedMs();
        }
        return false;
    }

private:
    void follow(MemoInboxPage* page)
    {
        m_page = page;
        connect(page->controller(), &ChangeNotifier::changed, this, &ArrivalWatch::check);
        check();
    }

    void check()
    {
        if (!m_heldMs && m_page && m_page->controller()->memos().size() == kMemos)
            m_heldMs = elapsedMs();
    }

    [[nodiscard]] double elapsedMs() const { return static_cast<double>(m_clock.nsecsElapsed()) / 1e6; }

    QElapsedTimer m_clock;
    QPointer<MemoInboxPage> m_page;
    std::optional<double> m_heldMs;
    std::optional<double> m_shownMs;
};

// One start of the program with fresh folders, showing the sign-in page with the fields filled.
struct Program {
    // Owns the screens and the lifecycle adapter; goes first.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QTemporaryDir folder;
    std::unique_ptr<BackendClient> client;
    QtAppLifecycle* lifecycle = new QtAppLifecycle(window.get());
    QtTimerFactory timers;
    QtFileDialog dialog;
    NetworkDownloadClient downloads;
    PlatformPorts ports;
    std::unique_ptr<OrselBimApp> root;

    Program()
    {
        setApplicationSupportFolderForTesting(folder.filePath(QStringLiteral("support")));
        client = std::make_unique<BackendClient>(clientOptions(folder.path()));
        ports.lifecycle = lifecycle;
        ports.timers = &timers;
        ports.downloads = &downloads;
        ports.makeShareReceiver = [] { return std::make_unique<MethodChannelShareReceiver>(); };
        ports.clock = systemLocalClock();
        OrselBimAppBackend gateChain{client.get(), nullptr,
                                     std::make_shared<PreferenceStoreFile>(folder.filePath(QStringLiteral("prefs"))),
                                     &dialog};
        root = std::make_unique<OrselBimApp>(nullptr, ports, nullptr, true, gateChain, QUrl());
        root->build(window.get());
        window->resize(420, 720);
        window->show();
        auto* gate = window->findChild<SupabaseAppGate*>();
        gate->findChild<AuthTextField*>(QStringLiteral("emailInput"))->setText(kEmail);
        gate->findChild<AuthTextField*>(QStringLiteral("passwordInput"))->setText(kPassword);
        waitUntil(
            [gate] { return gate->findChild<QAbstractButton*>(QStringLiteral("authSubmitButton"))->isEnabled(); });
    }

    ~Program()
    {
        // The screens go before the adapters they watch, as in the program.
        qDeleteAll(window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        window.reset();
        setApplicationSupportFolderForTesting(QString());
    }

    // The click, and the wait until the inbox shows every memo. Answers the milliseconds until its
    // store held them all and until the inbox next painted; none when they never came.
    std::optional<std::pair<double, double>> signIn()
    {
        ArrivalWatch watch;
        qApp->installEventFilter(&watch);
        window->findChild<QAbstractButton*>(QStringLiteral("authSubmitButton"))->click();
        const bool arrived = waitUntil([&watch] { return watch.shownMs().has_value(); });
        qApp->removeEventFilter(&watch);
        if (!arrived)
            return std::nullopt;
        return std::pair{*watch.heldMs(), *watch.shownMs()};
    }
};

// The space list as the space controller reads it: memberships, spaces, members and counts.
QCoro::Task<> spaceListRequests(BackendClient& client, QString spaceId)
{
    TableQuery memberships(QStringLiteral("space_members"));
    memberships.select(QStringLiteral("space_id,role")).eq(QStringLiteral("user_id"), backend().userId);
    co_await client.select(std::move(memberships));
    TableQuery spaces(QStringLiteral("spaces"));
    spaces.select(QStringLiteral("id,name,is_personal")).in(QStringLiteral("id"), QStringList{spaceId});
    co_await client.select(std::move(spaces));
    co_await client.rpc(QStringLiteral("get_my_space_members"));
    co_await client.rpc(QStringLiteral("get_my_space_new_memo_counts"));
}

// The requests the program makes from the click to the catch-up's last page, one after the other;
// answers the memo rows of the catch-up, page by page.
QCoro::Task<std::vector<std::vector<Json>>> requestsToTheLastPage(BackendClient& client, QString spaceId)
{
    std::vector<std::vector<Json>> memoPages;
    Json email = Json::object();
    email["p_email"] = kEmail.toStdString();
    co_await client.rpc(QStringLiteral("check_signup_email_available"), email);
    co_await client.auth().signInWithPassword(kEmail, kPassword);
    co_await client.rpc(QStringLiteral("ensure_personal_space"));
    co_await spaceListRequests(client, spaceId);
    for (const char* procedure : {"get_memo_changes", "get_memo_receipt_changes"}) {
        Json after = nullptr;
        Json afterId = nullptr;
        while (true) {
            Json params = Json::object();
            params["p_space_id"] = spaceId.toStdString();
            params["p_after"] = after;
            params["p_after_id"] = afterId;
            params["p_limit"] = 500;
            const Json page = co_await client.rpc(QString::fromLatin1(procedure), params);
            if (!page.is_array() || page.empty())
                break;
            if (std::strcmp(procedure, "get_memo_changes") == 0)
                memoPages.emplace_back(page.begin(), page.end());
            after = page.back().value("updated_at", Json(nullptr));
            afterId = page.back().value("id", page.back().value("memo_id", Json(nullptr)));
            if (page.size() < 500)
                break;
        }
    }
    co_return memoPages;
}

// The rest of what the program asks for on its way in: the first read of each realtime stream it
// joins (the inbox's memos and receipts, the space gate's memberships), and the space list again,
// which the membership stream's first event reads.
QCoro::Task<> streamAndRefreshRequests(BackendClient& client, QString spaceId)
{
    co_await client.select(TableQuery(QStringLiteral("memos")).eq(QStringLiteral("space_id"), spaceId));
    co_await client.select(TableQuery(QStringLiteral("memo_receipts")).eq(QStringLiteral("space_id"), spaceId));
    co_await client.select(TableQuery(QStringLiteral("space_members")).eq(QStringLiteral("user_id"), backend().userId));
    co_await spaceListRequests(client, spaceId);
}

qint64 seconds(const Json& row, const char* key)
{
    const std::optional<DateTime> time = DateTime::parse(jsonStringOr(row, key, {}));
    return time ? time->toDatabaseSeconds() : 0;
}

// The durable part of the same work without the program: a new database file with the program's
// tables made in one transaction, as the program makes them, and the memo rows of each catch-up
// page upserted through the C API in one transaction per page.
void recordDurably(const std::vector<std::vector<Json>>& pages, const QString& path)
{
    sqlite3* connection = bench::createDirect(path);
    sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const QString& statement : appSchemaCreationStatements())
        sqlite3_exec(connection, statement.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(connection, QStringLiteral("PRAGMA user_version = %1").arg(kAppSchemaVersion).toUtf8().constData(),
                 nullptr, nullptr, nullptr);
    sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(connection, bench::kMemoUpsertSql, -1, &upsert, nullptr);
    const auto bindText = [upsert](int index, const std::string& text) {
        sqlite3_bind_text(upsert, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
    };
    for (const std::vector<Json>& page : pages) {
        sqlite3_exec(connection, "BEGIN", nullptr, nullptr, nullptr);
        for (const Json& row : page) {
            bindText(1, row.value("id", std::string()));
            bindText(2, row.value("space_id", std::string()));
            bindText(3, row.value("author_id", std::string()));
            bindText(4, row.value("content", std::string()));
            sqlite3_bind_int64(upsert, 5, seconds(row, "created_at"));
            sqlite3_bind_int64(upsert, 6, seconds(row, "updated_at"));
            bindText(7, row.value("items", Json::array()).dump());
            bindText(8, row.value("attachments", Json::array()).dump());
            sqlite3_bind_double(upsert, 9, row.value("sort_order", 0.0));
            sqlite3_bind_null(upsert, 10);
            sqlite3_bind_null(upsert, 11);
            sqlite3_bind_null(upsert, 12);
            sqlite3_step(upsert);
            sqlite3_reset(upsert);
        }
        sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(upsert);
    sqlite3_close(connection);
}

void BM_SignInToInbox(benchmark::State& state)
{
    const Backend& server = backend();
    bench::PairedSamples shown;
    bench::PairedSamples held;
    bench::PairedSamples bare;
    bench::PairedSamples toTheLastPage;
    bench::PairedSamples lastPageAlone;
    for (auto _ : state) {
        std::optional<std::pair<double, double>> subject;
        {
            Program program;
            subject = program.signIn();
        }
        if (!subject) {
            state.SkipWithError("the inbox did not show the memos");
            return;
        }
        QTemporaryDir folder;
        BackendClient client(clientOptions(folder.path()));
        QElapsedTimer clock;
        clock.start();
        const std::vector<std::vector<Json>> pages = awaitTask(requestsToTheLastPage(client, server.spaceId));
        const double lastPageMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        awaitTask(streamAndRefreshRequests(client, server.spaceId));
        const double requestsMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        recordDurably(pages, folder.filePath(QStringLiteral("memos.sqlite")));
        const double floorMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        shown.add(subject->second, floorMs);
        held.add(subject->first, floorMs);
        bare.add(subject->second, requestsMs);
        toTheLastPage.add(subject->second, floorMs - (requestsMs - lastPageMs));
        lastPageAlone.add(subject->second, lastPageMs);
        awaitTask(client.auth().signOut());
    }
    bench::reportRatio(state,
                       QStringLiteral("sign-in click to the inbox showing 1,000 memos against the bare requests "
                                      "with the rows stored durably"),
                       shown, 1.5);
    bench::reportPlainRatio(state,
                            QStringLiteral("sign-in click to the inbox's store holding the 1,000 memos against the "
                                           "bare requests with the rows stored durably"),
                            held);
    bench::reportPlainRatio(
        state, QStringLiteral("sign-in click to the inbox showing 1,000 memos against the bare requests alone"), bare);
    bench::reportPlainRatio(state,
                            QStringLiteral("sign-in click to the inbox showing 1,000 memos against the requests up "
                                           "to the last catch-up page with the rows stored durably"),
                            toTheLastPage);
    bench::reportPlainRatio(state,
                            QStringLiteral("sign-in click to the inbox showing 1,000 memos against the requests up "
                                           "to the last catch-up page alone"),
                            lastPageAlone);
}
BENCHMARK(BM_SignInToInbox)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    applyAppTheme(application, buildAppTheme());
    g_backendThread = std::make_unique<BackendThread>();
    const int result = orsel::bench::runBenchmarks(argc, argv);
    g_backendThread.reset();
    return result;
}
