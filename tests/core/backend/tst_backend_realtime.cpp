/*
 * Drives the client's realtime channels and row streams against a fixture's backend. A test
 * changes rows or sends messages on the backend's side, then checks what handlers and signals
 * deliver and what the client sent over its web socket. The order is fixture, client, sign-in,
 * then channel or stream, and the fixture outlives the client because it is declared first.
 * Answers come through the event loop, so they are awaited with awaitTask() or polled with the
 * QTRY macros. A change that must be ignored is often followed by one that must not, so a stray
 * delivery shows in the next check.
 */
#include "backend_test_fixture.h"
#include "core/backend/backend_errors.h"
#include "core/backend/realtime_channel.h"
#include "core/backend/realtime_client.h"
#include "core/backend/row_stream.h"
#include "fake_timer_factory.h"

#include <QSignalSpy>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

const QString kMemos = QStringLiteral("memos");

// The author is the same in each row built here, so tests tell rows apart by id, space and content
// only.
Json memo(const char* id, const char* space, const std::string& content)
{
    return Json{{"id", id}, {"space_id", space}, {"author_id", "u-2"}, {"content", content}};
}

// The ids of the last emitted set, in order.
QStringList idsOf(const std::vector<Json>& rows, const char* column = "id")
{
    // A row that lacks the column still adds an empty entry. The list is thus as long as the set,
    // and a missing key shows up in the comparison instead of being skipped.
    QStringList ids;
    for (const Json& row : rows)
        ids.append(QString::fromStdString(row.value(column, std::string())));
    return ids;
}

}  // namespace

// Qt Test runs the private slots as tests, and a slot with a partner ending in _data once for each
// row the partner adds. The class has no members, so tests share no state through it; as a QObject
// it also serves as the receiver of the stream connections.
class TestBackendRealtime : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void insertHandlerGetsRowsUntilRemoved();
    void joinSendsConfigTokenAndProtocolVersion();
    void rowStreamFollowsInsertUpdateDelete_data();
    void rowStreamFollowsInsertUpdateDelete();
    void rowStreamWithCompositeKey();
    void hostileMessagesChangeNothing();
    void streamEndsWithError_data();
    void streamEndsWithError();
    void channelJoinsAgainAfterLostConnection();
    void accessTokenIsPushedAfterRefresh();
    void refusedChannelSubscribeThrows();
};

// Follows one handler through its life: it gets inserted rows, ignores an update, and gets nothing
// more once the id that onInsert() returned is passed to removeHandler().
void TestBackendRealtime::insertHandlerGetsRowsUntilRemoved()
{
    BackendTestFixture fixture;
    fixture.backend.createTable(kMemos, {QStringLiteral("id")});
    auto client = fixture.makeClient();
    const QString userId = fixture.signIn(*client);
    RealtimeChannel* channel = client->channel(QStringLiteral("windows-memo-notifications:") + userId);
    std::vector<Json> inserted;
    // Registered before subscribe(), because the join message carries the list of wanted changes,
    // as joinSendsConfigTokenAndProtocolVersion() checks.
    const int handler =
        channel->onInsert(QStringLiteral("public"), kMemos, [&](const Json& row) { inserted.push_back(row); });
    awaitTask(channel->subscribe());
    QVERIFY(channel->isJoined());

    fixture.backend.upsertRow(kMemos, memo("m1", "s1", "새 메모 😀"));
    QTRY_COMPARE(inserted.size(), size_t(1));
    QCOMPARE(inserted[0].value("content", ""), std::string("새 메모 😀"));
    // Updates are no inserts.
    fixture.backend.updateRow(kMemos, Json{{"id", "m1"}}, Json{{"content", "고침"}});
    // This insert also marks the end of the wait for the update before it. Had the update reached
    // the handler, the second entry would be m1 with its new content, and the id check below would
    // fail.
    fixture.backend.upsertRow(kMemos, memo("m2", "s2", ""));
    QTRY_COMPARE(inserted.size(), size_t(2));
    QCOMPARE(inserted[1].value("id", ""), std::string("m2"));

    channel->removeHandler(handler);
    fixture.backend.upsertRow(kMemos, memo("m3", "s1", "x"));
    // That a call does not come cannot be polled for, so the row gets a fixed 100 ms to arrive
    // before the count is compared.
    QTest::qWait(100);
    QCOMPARE(inserted.size(), size_t(2));

    // With its only channel gone, the client has to send one leave message and then close the
    // socket as well, not keep it open idle.
    awaitTask(client->removeChannel(channel));
    QTRY_COMPARE(fixture.backend.webSocketMessages(QStringLiteral("phx_leave")).size(), 1);
    QTRY_COMPARE(fixture.backend.webSocketCount(), 0);
}

// Reads the join message as the backend received it and checks the topic, the references, the
// change filter and the login it carries.
void TestBackendRealtime::joinSendsConfigTokenAndProtocolVersion()
{
    BackendTestFixture fixture;
    auto client = fixture.makeClient();
    fixture.signIn(*client);
    RealtimeChannel* channel = client->channel(QStringLiteral("room"));
    channel->onPostgresChange(QStringLiteral("*"), QStringLiteral("public"), QStringLiteral("space_members"),
                              QStringLiteral("user_id=eq.u-1"), [](const Json&) {});
    // Awaited to the end, so the join is already recorded when constFirst() reads it; that call
    // needs a list that is not empty.
    awaitTask(channel->subscribe());
    const Json join = fixture.backend.webSocketMessages(QStringLiteral("phx_join")).constFirst();
    // The client puts "realtime:" before the channel's name, so "room" is joined as
    // "realtime:room".
    QCOMPARE(join.value("topic", ""), std::string("realtime:room"));
    // In the Phoenix protocol join_ref names the join a message belongs to, so for the join itself
    // it equals the message's own ref.
    QCOMPARE(join.value("join_ref", ""), join.value("ref", ""));
    const Json change = join["payload"]["config"]["postgres_changes"][0];
    QCOMPARE(change.value("filter", ""), std::string("user_id=eq.u-1"));
    QCOMPARE(change.value("table", ""), std::string("space_members"));
    const std::string token = join["payload"].value("access_token", "");
    // Asking the backend for the token's user proves more than a token being present: it has to be
    // one the backend issued for a login.
    QVERIFY(fixture.backend.userForAccessToken(QString::fromStdString(token)));
}

void TestBackendRealtime::rowStreamFollowsInsertUpdateDelete_data()
{
    // The value is used as the stream's filter. In the second row an ampersand left bare would end
    // the query pair of the first read early, and the Korean text and emoji have to survive
    // encoding.
    QTest::addColumn<QString>("space");
    QTest::newRow("plain") << "space-1";
    QTest::newRow("korean emoji and reserved") << "공간 😀,(a)&b";
}

// Checks that a stream emits the whole matching set after its first read and again after each
// matching change, exactly once each time.
void TestBackendRealtime::rowStreamFollowsInsertUpdateDelete()
{
    QFETCH(QString, space);
    const std::string spaceId = space.toStdString();
    BackendTestFixture fixture;
    fixture.backend.createTable(kMemos, {QStringLiteral("id")});
    fixture.backend.upsertRow(kMemos, Json{{"id", "m1"}, {"space_id", spaceId}, {"content", "처음"}});
    fixture.backend.upsertRow(kMemos, Json{{"id", "other"}, {"space_id", "elsewhere"}, {"content", "x"}});
    auto client = fixture.makeClient();
    fixture.signIn(*client);

    auto stream =
        client->streamRows(RowStreamOptions{kMemos, {QStringLiteral("id")}, QStringLiteral("space_id"), space});
    // The signals are connected before control goes back to the event loop, so the first set,
    // which needs an answer from the backend, cannot be missed.
    std::vector<std::vector<Json>> emitted;
    connect(stream.get(), &RowStream::rowsChanged, this,
            [&](const std::vector<Json>& rows) { emitted.push_back(rows); });
    // What each read or change brought, beside the whole set.
    QStringList arrived;
    connect(stream.get(), &RowStream::rowsArrived, this,
            [&](const std::vector<Json>& rows) { arrived << idsOf(rows).join(QLatin1Char('+')); });
    QSignalSpy failures(stream.get(), &RowStream::failed);
    // The row in "elsewhere" exists before the first read, so a read without the filter would give
    // two ids here.
    QTRY_COMPARE(emitted.size(), size_t(1));
    QCOMPARE(idsOf(emitted.back()), QStringList{QStringLiteral("m1")});

    fixture.backend.upsertRow(kMemos, Json{{"id", "m2"}, {"space_id", spaceId}, {"content", "둘째"}});
    QTRY_COMPARE(emitted.size(), size_t(2));
    QCOMPARE(idsOf(emitted.back()), (QStringList{QStringLiteral("m1"), QStringLiteral("m2")}));

    // The row m3 lies outside the filter and must cause no emission. It is sent before the update
    // of m1, so if it were let in, the third set would be the one with m3 and the checks below
    // would fail.
    fixture.backend.upsertRow(kMemos, Json{{"id", "m3"}, {"space_id", "elsewhere"}});
    fixture.backend.updateRow(kMemos, Json{{"id", "m1"}}, Json{{"content", "고친 😀"}});
    QTRY_COMPARE(emitted.size(), size_t(3));
    QCOMPARE(idsOf(emitted.back()), (QStringList{QStringLiteral("m1"), QStringLiteral("m2")}));
    QCOMPARE(emitted.back()[0].value("content", ""), std::string("고친 😀"));

    fixture.backend.deleteRow(kMemos, Json{{"id", "m2"}});
    QTRY_COMPARE(emitted.size(), size_t(4));
    QCOMPARE(idsOf(emitted.back()), QStringList{QStringLiteral("m1")});
    // One entry per signal: the first read brought m1, the insert m2, the update m1 again. The
    // delete brought no rows, which joins to an empty string. The foreign row m3 left no entry.
    QCOMPARE(arrived, (QStringList{"m1", "m2", "m1", ""}));
    QCOMPARE(failures.count(), 0);

    // Destroying the stream is all its owner has to do: the leave message must follow without a
    // separate call to close it.
    stream.reset();
    QTRY_COMPARE(fixture.backend.webSocketMessages(QStringLiteral("phx_leave")).size(), 1);
}

// Sends malformed messages at three levels, as payloads of row changes, as control events and as
// raw socket text, and expects neither an emission nor a failure from the stream.
void TestBackendRealtime::hostileMessagesChangeNothing()
{
    BackendTestFixture fixture;
    fixture.backend.createTable(kMemos, {QStringLiteral("id")});
    fixture.backend.upsertRow(kMemos, Json{{"id", "m1"}, {"space_id", "s"}, {"content", "처음"}});
    auto client = fixture.makeClient();
    fixture.signIn(*client);
    auto stream = client->streamRows(RowStreamOptions{kMemos, {QStringLiteral("id")}, QStringLiteral("space_id"), "s"});
    std::vector<std::vector<Json>> emitted;
    connect(stream.get(), &RowStream::rowsChanged, this,
            [&](const std::vector<Json>& rows) { emitted.push_back(rows); });
    QSignalSpy failures(stream.get(), &RowStream::failed);
    QTRY_COMPARE(emitted.size(), size_t(1));

    // The payloads go wrong step by step: first no object at all, then an object whose data and
    // ids are strings, then a known change type whose record or old record is an array, string or
    // number.
    for (const Json& payload : {Json("문자열"), Json(42), Json::array({1, 2}), Json{{"data", "x"}, {"ids", "y"}},
                                Json{{"data", {{"type", "INSERT"}, {"record", Json::array({1})}}}},
                                Json{{"data", {{"type", "UPDATE"}, {"record", "m1"}, {"old_record", 5}}}},
                                Json{{"data", {{"type", "DELETE"}, {"old_record", Json::array()}}}, {"ids", Json()}}})
        fixture.backend.sendToChannels(QStringLiteral("postgres_changes"), payload);
    // These events concern the state of the channel, not its rows. A reply that is mere text must
    // not be taken for a refused join, nor an empty system message for an error.
    fixture.backend.sendToChannels(QStringLiteral("phx_reply"), Json("not a reply"));
    fixture.backend.sendToChannels(QStringLiteral("system"), Json::array());
    // Broken JSON, JSON that is no object, and an object with fields of the wrong type. The last
    // text nests 6000 arrays, which could exhaust the stack of a parser that recurses without a
    // depth limit.
    for (const QString& text : {QStringLiteral("{"), QStringLiteral("[]"), QStringLiteral("\"topic\""),
                                QStringLiteral("{\"topic\":5,\"event\":[],\"payload\":\"x\",\"ref\":{}}"),
                                QString(6000, u'[') + QString(6000, u']')})
        fixture.backend.sendRawToWebSockets(text);

    // The stream goes on as if nothing had come, and follows the next real change.
    fixture.backend.upsertRow(kMemos, Json{{"id", "m2"}, {"space_id", "s"}, {"content", "둘째"}});
    // The real change is sent last, so a set emitted for one of the messages above would come
    // first and take the second place, without m2 in it.
    QTRY_COMPARE(emitted.size(), size_t(2));
    QCOMPARE(idsOf(emitted.back()), (QStringList{QStringLiteral("m1"), QStringLiteral("m2")}));
    QCOMPARE(failures.count(), 0);
}

// Both rows share the memo_id m1 and differ in user_id only. A stream that compared just the first
// key column would merge them into one.
void TestBackendRealtime::rowStreamWithCompositeKey()
{
    BackendTestFixture fixture;
    const QString table = QStringLiteral("memo_receipts");
    fixture.backend.createTable(table, {QStringLiteral("memo_id"), QStringLiteral("user_id")});
    fixture.backend.upsertRow(table,
                              Json{{"memo_id", "m1"}, {"user_id", "a"}, {"space_id", "s"}, {"seen_at", nullptr}});
    auto client = fixture.makeClient();
    fixture.signIn(*client);
    auto stream = client->streamRows(RowStreamOptions{table,
                                                      {QStringLiteral("memo_id"), QStringLiteral("user_id")},
                                                      QStringLiteral("space_id"),
                                                      QStringLiteral("s")});
    QSignalSpy changes(stream.get(), &RowStream::rowsChanged);
    QTRY_COMPARE(changes.count(), 1);

    fixture.backend.upsertRow(table,
                              Json{{"memo_id", "m1"}, {"user_id", "b"}, {"space_id", "s"}, {"seen_at", nullptr}});
    fixture.backend.upsertRow(
        table, Json{{"memo_id", "m1"}, {"user_id", "a"}, {"space_id", "s"}, {"seen_at", "2026-03-01T00:00:00Z"}});
    // The first read, the insert for user b and the change for user a make three emissions. The
    // change replaces its row in place, so there are still two rows and user a stays at index 0.
    QTRY_COMPARE(changes.count(), 3);
    QCOMPARE(stream->rows().size(), size_t(2));
    QCOMPARE(stream->rows()[0].value("seen_at", ""), std::string("2026-03-01T00:00:00Z"));
    fixture.backend.deleteRow(table, Json{{"memo_id", "m1"}, {"user_id", "a"}});
    QTRY_COMPARE(changes.count(), 4);
    // The delete names both key columns, so user b's row must stay although it has the same
    // memo_id.
    QCOMPARE(idsOf(stream->rows(), "user_id"), QStringList{QStringLiteral("b")});
}

void TestBackendRealtime::streamEndsWithError_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("dropped socket") << "drop";
    QTest::newRow("refused join") << "refuse";
    QTest::newRow("unanswered heartbeat") << "silence";
}

// Whichever way the connection fails, the stream must report it through one failed signal with a
// message and then count as ended. It does not recover by itself, unlike the channel in
// channelJoinsAgainAfterLostConnection().
void TestBackendRealtime::streamEndsWithError()
{
    QFETCH(QString, fault);
    BackendTestFixture fixture;
    fixture.backend.createTable(kMemos, {QStringLiteral("id")});
    // Has to be set before the stream is opened, since it is the stream's own join that is to be
    // refused.
    if (fault == QLatin1String("refuse"))
        fixture.backend.refuseNextJoins(1, QStringLiteral("too many channels"));
    // Heartbeats go on a driven clock: each tick is one beat.
    FakeTimerFactory timers;
    // The options keep a plain pointer to the timers, so these are declared before the client:
    // locals are destroyed in reverse order, and the client goes first.
    BackendClientOptions options = fixture.options();
    if (fault == QLatin1String("silence"))
        options.timers = &timers;
    auto client = fixture.makeClient(options);
    fixture.signIn(*client);
    auto stream = client->streamRows(
        RowStreamOptions{kMemos, {QStringLiteral("id")}, QStringLiteral("space_id"), QStringLiteral("s")});
    QSignalSpy changes(stream.get(), &RowStream::rowsChanged);
    QSignalSpy failures(stream.get(), &RowStream::failed);
    // A refused join gives no first set to wait for. The other two faults strike a stream that is
    // already running.
    if (fault != QLatin1String("refuse")) {
        QTRY_COMPARE(changes.count(), 1);
        if (fault == QLatin1String("drop")) {
            fixture.backend.dropWebSockets();
        } else {
            // The result of 1 ties the tick to a single timer. Its beat is awaited while the
            // backend still answers, so the silence begins on a connection known to work.
            QCOMPARE(timers.tickAll(), 1);
            QTRY_VERIFY(!fixture.backend.webSocketMessages(QStringLiteral("heartbeat")).isEmpty());
            const Json beat = fixture.backend.webSocketMessages(QStringLiteral("heartbeat")).constFirst();
            // A heartbeat belongs to the connection and not to a channel, so it goes to the
            // protocol's own topic "phoenix".
            QCOMPARE(beat.value("topic", ""), std::string("phoenix"));
            fixture.backend.setHeartbeatsAnswered(false);
            // The next beat goes unanswered (or finds the first one still unanswered); the one
            // after it gives the connection up.
            timers.tickAll();
            timers.tickAll();
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(failures.count(), 1, 30000);
    QVERIFY(stream->hasEnded());
    const QString message = failures[0][0].toString();
    QVERIFY(!message.isEmpty());
    // The backend's reason must reach the caller. No request for the table shows that the stream
    // joins before it reads; the other way round, a change made between the read and the join
    // would be lost.
    if (fault == QLatin1String("refuse")) {
        QVERIFY(message.contains(QStringLiteral("too many channels")));
        QVERIFY(fixture.backend.requests(QStringLiteral("/rest/v1/memos")).isEmpty());
    }
    // An ended stream stays ended: later changes are not applied.
    const int emitted = static_cast<int>(changes.count());
    fixture.backend.upsertRow(kMemos, Json{{"id", "m1"}, {"space_id", "s"}});
    QTest::qWait(200);
    // How many sets were emitted depends on the fault, as a refused join reads none, so the count
    // is compared with the one taken before the insert.
    QCOMPARE(changes.count(), emitted);
    QCOMPARE(failures.count(), 1);
}

// A channel, unlike a row stream, survives a lost socket: it connects and joins again with no call
// from its owner, and its handlers stay registered.
void TestBackendRealtime::channelJoinsAgainAfterLostConnection()
{
    BackendTestFixture fixture;
    fixture.backend.createTable(kMemos, {QStringLiteral("id")});
    auto client = fixture.makeClient();
    fixture.signIn(*client);
    RealtimeChannel* channel = client->channel(QStringLiteral("toasts"));
    std::vector<Json> inserted;
    channel->onInsert(QStringLiteral("public"), kMemos, [&](const Json& row) { inserted.push_back(row); });
    awaitTask(channel->subscribe());

    fixture.backend.dropWebSockets();
    // The backend's record spans both connections: one join from subscribe() and one after the
    // drop.
    QTRY_COMPARE(fixture.backend.webSocketMessages(QStringLiteral("phx_join")).size(), 2);
    // The backend sees the join before the client has its answer, so this is a wait of its own. A
    // row inserted earlier could find no joined channel to go to.
    QTRY_VERIFY(channel->isJoined());
    fixture.backend.upsertRow(kMemos, memo("m1", "s1", "다시"));
    QTRY_COMPARE(inserted.size(), size_t(1));
    // The handler refers to the local vector, which is declared after the client and destroyed
    // before it, so the channel is removed while the vector still exists.
    awaitTask(client->removeChannel(channel));
}

void TestBackendRealtime::accessTokenIsPushedAfterRefresh()
{
    BackendTestFixture fixture;
    // Set before the sign-in, which issues the first token. Timers and clock both come from the
    // factory, so the refresh happens when the test fires it and not after two real seconds.
    fixture.backend.setAccessTokenLifetime(std::chrono::seconds(2));
    FakeTimerFactory timers;
    BackendClientOptions options = fixture.options();
    options.timers = &timers;
    options.clock = timers.clock();
    auto client = fixture.makeClient(options);
    fixture.signIn(*client);
    RealtimeChannel* channel = client->channel(QStringLiteral("tokens"));
    awaitTask(channel->subscribe());
    // The first token travels in the join itself, so a separate push before the refresh would be
    // needless.
    QVERIFY(fixture.backend.webSocketMessages(QStringLiteral("access_token")).isEmpty());
    // The refresh timer is the only one-shot timer; firing it refreshes the token.
    QVERIFY(timers.fireNextOneShot());
    QTRY_VERIFY(!fixture.backend.webSocketMessages(QStringLiteral("access_token")).isEmpty());
    const Json pushed = fixture.backend.webSocketMessages(QStringLiteral("access_token")).constFirst();
    QCOMPARE(pushed.value("topic", ""), std::string("realtime:tokens"));
    const QString token = QString::fromStdString(pushed["payload"].value("access_token", ""));
    QVERIFY(fixture.backend.userForAccessToken(token));
    const Json join = fixture.backend.webSocketMessages(QStringLiteral("phx_join")).constFirst();
    // The join holds the token from the sign-in. The pushed one must differ from it, or the client
    // would merely have sent the old token again.
    QVERIFY(join["payload"].value("access_token", "") != token.toStdString());
    awaitTask(client->removeChannel(channel));
}

// A refused join must surface as a RealtimeError from subscribe() with the backend's reason in it,
// and must not leave the channel marked as joined.
void TestBackendRealtime::refusedChannelSubscribeThrows()
{
    BackendTestFixture fixture;
    fixture.backend.refuseNextJoins(1, QStringLiteral("거절"));
    auto client = fixture.makeClient();
    fixture.signIn(*client);
    RealtimeChannel* channel = client->channel(QStringLiteral("refused"));
    const auto error = awaitFailure<RealtimeError>(channel->subscribe());
    QVERIFY(error.message().contains(QStringLiteral("거절")));
    QVERIFY(!channel->isJoined());
    // The client still holds the refused channel, so it is removed like any other, and the task
    // has to finish although there was no successful join.
    awaitTask(client->removeChannel(channel));
}

// A QCoreApplication is enough here, as only the event loop is needed. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBackendRealtime)
#include "tst_backend_realtime.moc"
