/*
 * Tests how the remote source for memos and receipts decodes rows, pages through changes with a
 * cursor, prepares photo attachments and streams live changes. Rows are put into an in-process
 * test backend, pulled back out through a signed-in client and compared with exact text, counts or
 * log messages. Each test function and each data row gets its own backend, client, cache and
 * source, built before it and torn down after it, so stored rows and request counts don't leak
 * between cases. The clock is a field handed to the source, so a test can move time forward by
 * days without waiting.
 */
#include "account_procedures.h"
#include "core/backend/backend_errors.h"
#include "core/backend/backend_test_fixture.h"
#include "fake_memo_sync_attachment_cache.h"
#include "features/memos/data/supabase_memo_remote_source.h"
#include "memo_procedures.h"

#include <QRegularExpression>
#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// The signed-in user is made a member of this space, and the rows built below carry the same id as
// their space_id.
const QString kSpace = QStringLiteral("s1");

// Builds a memo that decodes. The fixed updated_at gives memos from this helper the same time, so
// their place in a page is settled by id: "a" comes before "b" even when stored later.
Json memoRow(const std::string& id, Json attachments = Json::array())
{
    return Json{{"id", id},
                {"space_id", "s1"},
                {"author_id", "u-2"},
                {"content", "메모 " + id},
                {"updated_at", "2026-03-07T09:00:00.000Z"},
                {"attachments", std::move(attachments)}};
}

// Used to compare JSON as text, which also pins the order of the keys, not just their values.
QString text(const Json& value)
{
    return toJsonText(value);
}

}  // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name plus
// _data, which supplies its rows. A renamed test must have its _data slot renamed too, or it runs
// without data.
class TestMemoRemoteSource : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function, and again before each data row of one.
    void init();
    void cleanup();

    void decodesMemoRows_data();
    void decodesMemoRows();
    void undecodableRowsFail_data();
    void undecodableRowsFail();
    void undecodableEntriesAreSkippedAndStillCounted_data();
    void undecodableEntriesAreSkippedAndStillCounted();
    void pagesSendTheCursor_data();
    void pagesSendTheCursor();
    void pageResultShapes();
    void photosArePreparedFromTrimmedEntries();
    void signedAddressesAreReusedForSixDays();
    void streamsDeliverPreparedRowsAndEnd();

private:
    // Members are destroyed in reverse order, so the declaration order is also a lifetime rule:
    // the fixture owns the backend that the contracts and the client work against and must outlive
    // them, and the source holds references to the client and the cache.
    std::unique_ptr<BackendTestFixture> m_fixture;
    std::unique_ptr<AccountContract> m_accounts;
    std::unique_ptr<MemoContract> m_memos;
    std::unique_ptr<BackendClient> m_client;
    std::unique_ptr<FakeMemoSyncAttachmentCache> m_cache;
    std::unique_ptr<SupabaseMemoRemoteDataSource> m_source;
    // The source reads this through a callback each time it asks for the time, so changing the
    // field takes effect at once.
    DateTime m_now = DateTime::utc(2026, 3, 7, 9, 0, 0);
};

// The order is fixed by what each step uses: the backend first, then the contracts that install
// their procedures on it, then the client. Signing in yields the user id that the membership
// needs, and the source comes last because it refers to the client and the cache.
void TestMemoRemoteSource::init()
{
    m_fixture = std::make_unique<BackendTestFixture>();
    m_accounts = std::make_unique<AccountContract>(m_fixture->backend);
    m_memos = std::make_unique<MemoContract>(m_fixture->backend);
    m_client = m_fixture->makeClient();
    const QString userId = m_fixture->signIn(*m_client);
    m_accounts->addMember(kSpace, userId, QStringLiteral("owner"));
    m_cache = std::make_unique<FakeMemoSyncAttachmentCache>();
    // Set again for each run because a test may have moved the clock.
    m_now = DateTime::utc(2026, 3, 7, 9, 0, 0);
    m_source = std::make_unique<SupabaseMemoRemoteDataSource>(*m_client, *m_cache, [this] { return m_now; });
}

// Tears down in reverse order of use, the source first because it refers to the client and the
// cache. The cache is left in place here; the next init replaces it, by which time the old source
// is gone.
void TestMemoRemoteSource::cleanup()
{
    m_source.reset();
    m_client.reset();
    m_memos.reset();
    m_accounts.reset();
    m_fixture.reset();
}

// Each case gives a raw row and a one-line summary of the decoded memo. Rows without author_id
// show that a missing author is treated like a null one: both become __deleted_user__.
void TestMemoRemoteSource::decodesMemoRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("expected");

    const QString base = QStringLiteral(R"("id":"m1","space_id":"s1","content":"장보기 🛒")");
    QTest::newRow("deleted author") << "{" + base + R"(,"author_id":null})"
                                    << "author=__deleted_user__ order=0 due=none items=[]";
    QTest::newRow("integer order") << "{" + base + R"(,"author_id":"u1","sort_order":3})"
                                   << "author=u1 order=3.0 due=none items=[]";
    QTest::newRow("date without time") << "{" + base + R"(,"due_on":"2026-03-01"})"
                                       << "author=__deleted_user__ order=0 due=2026-03-01T00:00:00.000 items=[]";
    // Midnight UTC on 1 March must come out as midnight on 1 March with no offset. Converting it
    // to local time would move the hour, and west of UTC even the day.
    QTest::newRow("due date in UTC stays its day")
        << "{" + base + R"(,"due_on":"2026-03-01T00:00:00Z"})"
        << "author=__deleted_user__ order=0 due=2026-03-01T00:00:00.000 items=[]";
    // Empty content is valid, unlike null content, which fails the row. A sort_order of the wrong
    // type does not fail it either: "x" falls back to 0.
    QTest::newRow("empty content") << R"({"id":"m1","space_id":"s1","content":"","sort_order":"x"})"
                                   << "author=__deleted_user__ order=0 due=none items=[]";
    // Of the six entries, the number, the string, the null and the empty list are dropped, while
    // the empty object stays because it is still an object. The quotes, the tab escape and the
    // emoji must survive in the text.
    QTest::newRow("items kept as text, entries that are not objects left out")
        << "{" + base + R"(,"items":[{"id":"i","content":"우유 \"2\"\t🥛","done_at":null},3,"x",null,[],{}]})"
        << R"(author=__deleted_user__ order=0 due=none items=[{"id":"i","content":"우유 \"2\"\t🥛","done_at":null},{}])";
    // An object in place of the list counts as no items and the row still decodes.
    QTest::newRow("items that are not a list") << "{" + base + R"(,"items":{"id":"i"}})"
                                               << "author=__deleted_user__ order=0 due=none items=[]";
}

// Folds the decoded fields into one string so that a failure shows them together. The row text
// must be valid JSON, since the parse result is dereferenced directly.
void TestMemoRemoteSource::decodesMemoRows()
{
    QFETCH(QString, row);
    QFETCH(QString, expected);
    const RemoteMemoRow memo = SupabaseMemoRemoteDataSource::decodeMemoRow(*parseJson(row));
    // Zero prints as "0" and other values with one decimal, so an integer 3 in the row shows as
    // "3.0" once it is held as a floating-point number.
    const QString order = memo.sortOrder == 0.0 ? QStringLiteral("0") : QString::number(memo.sortOrder, 'f', 1);
    QCOMPARE(QStringLiteral("author=%1 order=%2 due=%3 items=%4")
                 .arg(memo.authorId, order, memo.dueOn ? memo.dueOn->toIsoText() : QStringLiteral("none"),
                      QString::fromUtf8(memo.itemsJson)),
             expected);
    // Holds for the case with a trailing Z as well: a due date is a calendar day and must not be
    // marked as UTC.
    QVERIFY(!memo.dueOn || !memo.dueOn->isUtc());
}

// The receipt column picks the decoder, and reason is the exact error message, which also ends up
// in the log line when a page skips such a row.
void TestMemoRemoteSource::undecodableRowsFail_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("receipt");
    QTest::addColumn<QString>("reason");

    QTest::newRow("memo without id") << R"({"space_id":"s1","content":"x"})" << false << R"(it has no text "id")";
    QTest::newRow("memo with null content")
        << R"({"id":"m","space_id":"s1","content":null})" << false << R"(it has no text "content")";
    QTest::newRow("memo with numeric content")
        << R"({"id":"m","space_id":"s1","content":5})" << false << R"(it has no text "content")";
    // The text is a well-formed date but the year is out of range. The whole row is refused
    // instead of being kept with a missing or wrapped date.
    QTest::newRow("memo of year -292000")
        << R"({"id":"m","space_id":"s1","content":"x","created_at":"-292000-01-01T00:00:00Z"})" << false
        << R"(its "created_at" lies outside the supported years)";
    QTest::newRow("memo that is a list") << R"([1])" << false << "it is not an object";
    QTest::newRow("receipt without user")
        << R"({"memo_id":"m","space_id":"s1"})" << true << R"(it has no text "user_id")";
    QTest::newRow("receipt of year 999999")
        << R"({"memo_id":"m","space_id":"s1","user_id":"u","seen_at":"999999-01-01T00:00:00Z"})" << true
        << R"(its "seen_at" lies outside the supported years)";
}

// Calls the decoders directly, where a bad row throws. Within a page the same failure only skips
// the entry, as the page test shows.
void TestMemoRemoteSource::undecodableRowsFail()
{
    QFETCH(QString, row);
    QFETCH(bool, receipt);
    QFETCH(QString, reason);
    const Json value = *parseJson(row);
    try {
        if (receipt)
            (void)SupabaseMemoRemoteDataSource::decodeReceiptRow(value);
        else
            (void)SupabaseMemoRemoteDataSource::decodeMemoRow(value);
        QFAIL("the row was decoded");
    } catch (const BackendProtocolError& error) {
        // Only the protocol error is caught, so any other exception type escapes and fails the
        // test.
        QCOMPARE(error.message(), reason);
    }
}

// The micros column is added to a base time to show how the fraction is written: 123'000 gives
// ".123Z" and 123'456 gives ".123456Z". Cutting the latter to milliseconds would place the cursor
// before the row it stands for.
void TestMemoRemoteSource::pagesSendTheCursor_data()
{
    QTest::addColumn<bool>("withCursor");
    QTest::addColumn<qint64>("micros");
    QTest::addColumn<QString>("params");

    // Without a cursor both position parameters are sent as explicit nulls, not left out.
    QTest::newRow("no cursor") << false << qint64(0)
                               << R"({"p_space_id":"s1","p_after":null,"p_after_id":null,"p_limit":500})";
    QTest::newRow("whole milliseconds")
        << true << qint64(123'000)
        << R"({"p_space_id":"s1","p_after":"2026-03-07T09:00:00.123Z","p_after_id":"m-1","p_limit":500})";
    QTest::newRow("microseconds kept")
        << true << qint64(123'456)
        << R"({"p_space_id":"s1","p_after":"2026-03-07T09:00:00.123456Z","p_after_id":"m-1","p_limit":500})";
}

void TestMemoRemoteSource::pagesSendTheCursor()
{
    QFETCH(bool, withCursor);
    QFETCH(qint64, micros);
    QFETCH(QString, params);
    std::optional<SyncCursor> cursor;
    if (withCursor)
        cursor = SyncCursor{kSpace, QStringLiteral("memos"), DateTime::local(2026, 3, 7, 18).addMicroseconds(micros),
                            QStringLiteral("m-1")};

    awaitTask(m_source->fetchMemoChanges(cursor, 500, kSpace));
    awaitTask(m_source->fetchReceiptChanges(cursor, 500, kSpace));

    // Memo and receipt pages must send identical parameters, each in exactly one request. The
    // comparison is on the raw body, so key order counts.
    for (const char* procedure : {"get_memo_changes", "get_memo_receipt_changes"}) {
        const auto calls = m_fixture->backend.requests(QStringLiteral("/rest/v1/rpc/") + QLatin1String(procedure));
        QCOMPARE(calls.size(), 1);
        QCOMPARE(QString::fromUtf8(calls.front().body), params);
    }
}

void TestMemoRemoteSource::pageResultShapes()
{
    // Stored in reverse so that the order of the page cannot come from the order of insertion.
    m_fixture->backend.upsertRow(QStringLiteral("memos"), memoRow("b"));
    m_fixture->backend.upsertRow(QStringLiteral("memos"), memoRow("a"));
    const auto page = awaitTask(m_source->fetchMemoChanges(std::nullopt, 500, kSpace));
    QCOMPARE(page.rows.size(), size_t(2));
    QCOMPARE(page.fetched, 2);
    QCOMPARE(page.rows[0].id, QStringLiteral("a"));
    QCOMPARE(page.rows[0].content, QStringLiteral("메모 a"));
    QCOMPARE(page.last->rowId, QStringLiteral("b"));

    // Takes over the procedure to answer with an object where a list is expected. That reads as an
    // empty page: nothing fetched and no position, rather than an error.
    m_fixture->backend.registerProcedure(QStringLiteral("get_memo_changes"),
                                         [](TestBackend&, const ProcedureCall&) { return Json::object(); });
    const auto none = awaitTask(m_source->fetchMemoChanges(std::nullopt, 500, kSpace));
    QCOMPARE(none.fetched, 0);
    QVERIFY(!none.last && !none.lastKnown);
}

void TestMemoRemoteSource::undecodableEntriesAreSkippedAndStillCounted_data()
{
    QTest::addColumn<bool>("receipts");
    QTest::newRow("memo page") << false;
    QTest::newRow("receipt page") << true;
}

// Feeds a page of five entries, two good and three bad, and checks that the good ones arrive, the
// bad ones are logged, and the count and the position still cover all five.
void TestMemoRemoteSource::undecodableEntriesAreSkippedAndStillCounted()
{
    QFETCH(bool, receipts);
    const std::string idKey = receipts ? "memo_id" : "id";
    // Builds a valid entry of either kind with its own time, so the entries differ in position and
    // the last one can be told apart.
    const auto entry = [&](const std::string& id, const char* updatedAt) {
        Json row = receipts ? Json{{"memo_id", id}, {"space_id", "s1"}, {"user_id", "u-2"}} : memoRow(id);
        row["updated_at"] = updatedAt;
        return row;
    };
    Json nullContent = entry("no-text", "2026-03-07T09:00:03Z");
    nullContent[receipts ? "user_id" : "content"] = nullptr;
    // Only space_id is broken here. The id and the time stay readable, which is what lets the page
    // still report this entry as its position.
    Json lastUndecodable = entry("last", "2026-03-07T09:00:05Z");
    lastUndecodable["space_id"] = 42;
    const Json answer = Json::array({entry("first", "2026-03-07T09:00:01Z"), 7, nullContent,
                                     entry("middle", "2026-03-07T09:00:04Z"), lastUndecodable});
    // The answer is captured by value because the handler stays registered with the backend after
    // this function's locals are gone.
    m_fixture->backend.registerProcedure(receipts ? QStringLiteral("get_memo_receipt_changes")
                                                  : QStringLiteral("get_memo_changes"),
                                         [answer](TestBackend&, const ProcedureCall&) { return answer; });
    const QString skipped = receipts ? QStringLiteral("Skipped a backend receipt: memo=")
                                     : QStringLiteral("Skipped a backend memo row: id=");
    // An expected message that never arrives fails the test, so these lines assert the logging as
    // well as silence it. The number 7 has no id to show, so its message has nothing between "="
    // and the comma.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(skipped + QStringLiteral(", because it is not an object")));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(skipped + QStringLiteral("no-text, because it has no text \"") +
                                                (receipts ? QStringLiteral("user_id") : QStringLiteral("content")) +
                                                QStringLiteral("\"")));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(skipped + QStringLiteral("last, because it has no text \"space_id\"")));

    QStringList ids;
    int fetched = 0;
    std::optional<RemoteRowPosition> last;
    if (receipts) {
        const RemoteReceiptPage page = awaitTask(m_source->fetchReceiptChanges(std::nullopt, 500, kSpace));
        for (const RemoteMemoReceiptRow& row : page.rows)
            ids << row.memoId;
        fetched = page.fetched;
        last = page.last;
    } else {
        const RemoteMemoPage page = awaitTask(m_source->fetchMemoChanges(std::nullopt, 500, kSpace));
        for (const RemoteMemoRow& row : page.rows)
            ids << row.id;
        fetched = page.fetched;
        last = page.last;
    }
    QCOMPARE(ids, (QStringList{"first", "middle"}));
    // Counts what the backend sent, not what was decoded: two rows kept plus three skipped. A
    // caller comparing this with the limit can still tell a full page from a short one.
    QCOMPARE(fetched, 5);
    // The cursor can move past the undecodable last entry.
    QVERIFY(last);
    QCOMPARE(last->rowId, QStringLiteral("last"));
    QCOMPARE(last->updatedAt, DateTime::utc(2026, 3, 7, 9, 0, 5));
}

// Runs six entries through preparation, one for each outcome: found in the cache, signed, without
// a path, missing in storage, belonging to another memo, and not an object.
void TestMemoRemoteSource::photosArePreparedFromTrimmedEntries()
{
    // Only fresh.jpg exists in storage. Signing it succeeds, while missing.jpg gets the 404
    // expected below.
    m_fixture->backend.putObject(QStringLiteral("memo-images"), QStringLiteral("s1/m1/fresh.jpg"), "jpeg");
    m_cache->cachedPaths.insert(QStringLiteral("s1/m1/cached.jpg"));
    // The local_path and download_url values in the rows are there to be dropped: a local path may
    // come only from this device's cache and an address only from signing.
    const Json attachments =
        Json::array({{{"id", "p1"}, {"storage_path", "s1/m1/cached.jpg"}, {"local_path", "/etc/passwd"}},
                     {{"id", "p2"},
                      {"file_name", "사진.png"},
                      {"storage_path", "s1/m1/fresh.jpg"},
                      {"download_url", "http://evil/x"}},
                     {{"id", "p3"}, {"file_name", "없음.jpg"}, {"local_path", "/home/other/p3.jpg"}},
                     {{"id", "p4"}, {"storage_path", "s1/m1/missing.jpg"}},
                     {{"id", "p5"}, {"storage_path", "s1/other/p5.jpg"}},
                     "junk"});
    m_fixture->backend.upsertRow(QStringLiteral("memos"), memoRow("m1", attachments));
    // Same attachments, but the memo is marked as deleted, so it must come back with none of them.
    Json deleted = memoRow("m2", attachments);
    deleted["deleted_at"] = "2026-03-07T09:00:00.000Z";
    m_fixture->backend.upsertRow(QStringLiteral("memos"), deleted);
    QTest::ignoreMessage(QtDebugMsg, "Memo attachment is unavailable: path=s1/m1/missing.jpg, status=404");
    QTest::ignoreMessage(QtDebugMsg, "Memo attachment path refused: memo=m1, path=s1/other/p5.jpg");

    const auto rows = awaitTask(m_source->fetchMemoChanges(std::nullopt, 500, kSpace)).rows;

    QCOMPARE(rows.size(), size_t(2));
    const std::vector<Json>& prepared = rows[0].attachments;
    // Six entries went in; only "junk" is left out. Entries whose photo can't be obtained stay,
    // without an address, so the memo still shows that they exist.
    QCOMPARE(prepared.size(), size_t(5));
    // The path sent by the backend is replaced by the one from the cache, and no address is added
    // because the file is already on the device.
    QCOMPARE(text(prepared[0]),
             QStringLiteral(R"({"id":"p1","storage_path":"s1/m1/cached.jpg","local_path":"/cache/s1/m1/cached.jpg"})"));
    // The address must point to the test backend and carry a token, which shows that the
    // download_url in the row was overwritten.
    const QString address = QString::fromStdString(prepared[1].value("download_url", ""));
    QVERIFY(address.startsWith(m_fixture->backend.url().toString()));
    QVERIFY(address.contains(QLatin1String("token=")));
    QVERIFY(!prepared[1].contains("local_path"));
    QCOMPARE(text(prepared[2]), QStringLiteral(R"({"id":"p3","file_name":"없음.jpg"})"));
    QCOMPARE(text(prepared[3]), QStringLiteral(R"({"id":"p4","storage_path":"s1/m1/missing.jpg"})"));
    QCOMPARE(text(prepared[4]), QStringLiteral(R"({"id":"p5","storage_path":"s1/other/p5.jpg"})"));
    QVERIFY(rows[1].attachments.empty());

    // The cache fetches the signed photo in the background, with the defaults filled in.
    QTRY_COMPARE(m_cache->resolved.size(), 1);
    QCOMPARE(m_cache->resolved.front().downloadUrl, std::optional<QString>(address));
    QCOMPARE(m_cache->resolved.front().fileName, QStringLiteral("사진.png"));
    // The entry gave no content type, and the file name ends in .png, so the type is not taken
    // from that name.
    QCOMPARE(m_cache->resolved.front().contentType, QStringLiteral("image/jpeg"));
    // The path refused for m1 is absent: the check on the owner comes before the cache is asked.
    // The entry without a storage path is not looked up either.
    QCOMPARE(m_cache->found, (QStringList{"s1/m1/cached.jpg", "s1/m1/fresh.jpg", "s1/m1/missing.jpg"}));
}

// Signs once, asks again at day 5 and at day 7, and counts the signing requests to tell a reused
// address from a new one.
void TestMemoRemoteSource::signedAddressesAreReusedForSixDays()
{
    m_fixture->backend.putObject(QStringLiteral("memo-images"), QStringLiteral("s1/m1/p.jpg"), "jpeg");
    m_fixture->backend.upsertRow(QStringLiteral("memos"),
                                 memoRow("m1", Json::array({{{"id", "p"}, {"storage_path", "s1/m1/p.jpg"}}})));
    // The count is a running total since init, so an unchanged number means that the latest fetch
    // did not sign.
    const auto signRequests = [this] {
        return m_fixture->backend.requests(QStringLiteral("/storage/v1/object/sign/memo-images/s1/m1/p.jpg")).size();
    };
    const auto addressNow = [this] {
        // The warm-up would have cached it; this test is about the addresses.
        QTest::qWait(5);
        m_cache->cachedPaths.clear();
        const auto rows = awaitTask(m_source->fetchMemoChanges(std::nullopt, 500, kSpace)).rows;
        return QString::fromStdString(rows.front().attachments.front().value("download_url", ""));
    };
    const QString first = addressNow();
    QCOMPARE(signRequests(), 1);

    // Five days is 432'000 seconds, still within the six.
    m_now = m_now.addSeconds(5 * 86'400);
    QCOMPARE(addressNow(), first);
    QCOMPARE(signRequests(), 1);

    // Now seven days after signing but only two after the last use. The new address shows that age
    // counts from the signing and that reuse does not extend it.
    m_now = m_now.addSeconds(2 * 86'400);
    QVERIFY(addressNow() != first);
    QCOMPARE(signRequests(), 2);
}

// Follows both streams through the first set, single changes, an undecodable row, an update, a
// delete and a lost connection. Each delivery is appended to a list, so its index tells which
// change caused it.
void TestMemoRemoteSource::streamsDeliverPreparedRowsAndEnd()
{
    m_fixture->backend.upsertRow(QStringLiteral("memos"), memoRow("m1"));
    QList<std::vector<RemoteMemoRow>> memoSets;
    QList<std::vector<RemoteMemoReceiptRow>> receiptSets;
    QStringList errors;
    RemoteRowListener<RemoteMemoRow> memoListener;
    memoListener.onData = [&](std::vector<RemoteMemoRow> rows) { memoSets.append(std::move(rows)); };
    memoListener.onError = [&](QString error) { errors << QStringLiteral("memo: ") + error; };
    RemoteRowListener<RemoteMemoReceiptRow> receiptListener;
    receiptListener.onData = [&](std::vector<RemoteMemoReceiptRow> rows) { receiptSets.append(std::move(rows)); };
    receiptListener.onError = [&](QString error) { errors << QStringLiteral("receipt: ") + error; };

    // The returned handles keep the streams open. They are declared after the lists the listeners
    // write to, so an early return on a failed check closes the streams before those lists go
    // away.
    auto memos = m_source->watchMemos(kSpace, memoListener);
    auto receipts = m_source->watchReceipts(kSpace, receiptListener);
    QTRY_COMPARE(memoSets.size(), 1);
    // The first receipt set arrives although the test has stored no receipt. Waiting for both
    // first sets keeps them from mixing with the changes made next.
    QTRY_COMPARE(receiptSets.size(), 1);
    QCOMPARE(memoSets.front().front().id, QStringLiteral("m1"));

    m_fixture->backend.upsertRow(QStringLiteral("memos"), memoRow("m2"));
    m_fixture->backend.upsertRow(QStringLiteral("memo_receipts"), Json{{"memo_id", "m1"},
                                                                       {"space_id", "s1"},
                                                                       {"user_id", "u-2"},
                                                                       {"seen_at", "2026-03-07T09:00:00Z"},
                                                                       {"updated_at", "2026-03-07T09:00:00Z"}});
    QTRY_COMPARE(memoSets.size(), 2);
    // A change brings its own row only: a burst of changes never goes through the whole set again.
    QCOMPARE(memoSets.last().size(), size_t(1));
    QCOMPARE(memoSets.last().front().id, QStringLiteral("m2"));
    QTRY_COMPARE(receiptSets.size(), 2);
    QCOMPARE(receiptSets.last().size(), size_t(1));
    QCOMPARE(receiptSets.last().front().userId, QStringLiteral("u-2"));

    // A row that cannot be decoded is skipped; the stream and the other rows go on, and later
    // changes bring only their own rows (an update and a delete among them).
    QTest::ignoreMessage(QtDebugMsg, "Skipped a backend memo row: id=bad, because it has no text \"content\"");
    m_fixture->backend.upsertRow(QStringLiteral("memos"), Json{{"id", "bad"}, {"space_id", "s1"}});
    // The skipped row still causes a delivery, an empty one, so the count goes from 2 to 3. The
    // listener learns that something changed without getting an error.
    QTRY_COMPARE(memoSets.size(), 3);
    QCOMPARE(memoSets.last().size(), size_t(0));
    m_fixture->backend.upsertRow(QStringLiteral("memos"), memoRow("m3"));
    m_fixture->backend.updateRow(QStringLiteral("memos"), Json{{"id", "m1"}},
                                 Json{{"content", "고친 메모 ✏️"}});
    m_fixture->backend.deleteRow(QStringLiteral("memos"), Json{{"id", "m2"}});
    // Three more changes after the third set make six: the insert at index 3, the update at 4 and
    // the delete at 5. The delete arrives as an empty set, since there is no row left to deliver.
    QTRY_COMPARE(memoSets.size(), 6);
    QCOMPARE(memoSets[3].size(), size_t(1));
    QCOMPARE(memoSets[3].front().id, QStringLiteral("m3"));
    QCOMPARE(memoSets[4].size(), size_t(1));
    QCOMPARE(memoSets[4].front().content, QStringLiteral("고친 메모 ✏️"));
    QCOMPARE(memoSets[5].size(), size_t(0));
    // Checked before the connection is cut, so the two errors counted below can only come from the
    // cut.
    QVERIFY(errors.isEmpty());

    m_fixture->backend.dropWebSockets();
    // One error for each listener: losing the connection is reported to both streams.
    QTRY_COMPARE(errors.size(), 2);
    // Closes the streams while the source and the client still exist; cleanup destroys those next.
    receipts.reset();
    memos.reset();
}

// Runs the tests with a QCoreApplication, which gives the event loop that the waits need without
// any display. The .moc include below is required because the Q_OBJECT class is defined in a
// source file.
QTEST_GUILESS_MAIN(TestMemoRemoteSource)
#include "tst_memo_remote_source.moc"
