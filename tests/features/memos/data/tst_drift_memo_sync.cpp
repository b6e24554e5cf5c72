/*
 * Checks how backend pages of memos and receipts are merged into the local database, and which
 * local data the merge leaves alone. Helpers build backend rows, photo objects and real files; a
 * typical slot stores a local row, hands a page to mergeRemoteMemos or mergeRemoteReceipts, and
 * compares rows, files, receipts or the cursor afterwards. Skipped rows are often checked through
 * their debug message too: QTest::ignoreMessage must come before the merge, and the test fails if
 * the announced message does not arrive. The last slots cover page cursors, the queue queries and
 * the memo watch.
 */
#include "features/memos/data/memo_photo_cache_layout.h"
#include "core/log/debug_log.h"
#include "local_memo_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cmath>
#include <limits>

using namespace orsel;
using namespace orsel::test;

namespace {

// More than two days after kStoredUpdate, so a fetch time stored in place of an update time would
// show.
const DateTime kFetchedAt = DateTime::utc(2026, 3, 7, 12);
// A whole second, so offsets such as -1 or 1 in the rule tables are exact against what the
// database holds.
const DateTime kStoredUpdate = DateTime::utc(2026, 3, 5, 10, 0, 0);

// Cuts a time to the whole second a column keeps and gives it the form it has when read back.
// Expected column values go through here.
DateTime stored(const DateTime& time)
{
    return DateTime::fromDatabaseSeconds(time.toDatabaseSeconds());
}

// An open memo by the partner, without items or photos. Leaving updatedAt out means kStoredUpdate,
// while passing nullopt gives a version without an update time; the merge treats the two
// differently.
RemoteMemoRow remoteRow(const QString& id, OptionalDateTime updatedAt = kStoredUpdate)
{
    return RemoteMemoRow{.id = id,
                         .spaceId = kSpace,
                         .authorId = kPartner,
                         .content = QStringLiteral("서버 글 ") + id,
                         .createdAt = DateTime::utc(2026, 3, 1, 8),
                         .updatedAt = updatedAt,
                         .sortOrder = 2048.0};
}

// For example space-1/m/a.jpg. The cache file name is made from this whole path by fileStemOf, so
// the path decides which cached file is a photo's own.
QString storagePathOf(const QString& memoId, const QString& photoId, const QString& spaceId = kSpace)
{
    return spaceId + u'/' + memoId + u'/' + photoId + QStringLiteral(".jpg");
}

// A photo of the memo "m", or of memoId.
Json photoOf(const QString& memoId, const QString& id, const QString& localPath)
{
    Json object = Json::object();
    object["id"] = jsonText(id);
    object["storage_path"] = jsonText(storagePathOf(memoId, id));
    // An empty localPath leaves the key out instead of writing an empty string. Expected rows are
    // compared as JSON text, so the difference counts.
    if (!localPath.isEmpty())
        object["local_path"] = jsonText(localPath);
    return object;
}

Json photo(const QString& id, const QString& localPath)
{
    return photoOf(QStringLiteral("m"), id, localPath);
}

// Where the photo cache keeps the photo at the storage path, written there; in a space's folder,
// or in the user folder itself as earlier versions did.
QString cachedPhoto(LocalMemoFixture& fixture, const QString& storagePath, const QString& spaceFolderOf = kSpace,
                    const QString& extension = QStringLiteral(".jpg"))
{
    const MemoPhotoCacheLayout layout(fixture.cacheFolder());
    const QString folder = spaceFolderOf.isEmpty() ? layout.userFolder() : layout.spaceFolder(spaceFolderOf);
    // The space's folder may not exist yet; mkpath also succeeds when it does.
    QDir().mkpath(folder);
    return fixture.writeFile(folder, MemoPhotoCacheLayout::fileStemOf(storagePath) + extension);
}

// The ways a backend version can differ from the one stored before it; the first changes nothing.
using RowChange = void (*)(RemoteMemoRow&);
// Index 0 has to stay the change that does nothing, because the test expects a write for exactly
// the other indexes. A column without an entry here is not covered by that test. The lambdas
// capture nothing, which lets them convert to plain function pointers.
const std::vector<std::pair<const char*, RowChange>> kRowChanges = {
    {"nothing", [](RemoteMemoRow&) {}},
    {"content", [](RemoteMemoRow& row) { row.content += QStringLiteral("!"); }},
    {"author", [](RemoteMemoRow& row) { row.authorId = kMe; }},
    {"creation time left out", [](RemoteMemoRow& row) { row.createdAt.reset(); }},
    {"due day", [](RemoteMemoRow& row) { row.dueOn = DateTime::local(2026, 3, 9); }},
    {"reminder", [](RemoteMemoRow& row) { row.remindAt = DateTime::utc(2026, 3, 8, 22); }},
    {"done", [](RemoteMemoRow& row) { row.doneAt = DateTime::utc(2026, 3, 6, 1); }},
    {"done by", [](RemoteMemoRow& row) { row.doneBy = kMe; }},
    {"deleted", [](RemoteMemoRow& row) { row.deletedAt = DateTime::utc(2026, 3, 6, 1); }},
    {"newer", [](RemoteMemoRow& row) { row.updatedAt = row.updatedAt->addSeconds(1); }},
    {"items", [](RemoteMemoRow& row) { row.itemsJson = R"([{"id":"i","content":"우유"}])"; }},
    {"photos", [](RemoteMemoRow& row) { row.attachments = {Json::parse(R"({"id":"p","storage_path":"s/p.jpg"})")}; }},
    {"order", [](RemoteMemoRow& row) { row.sortOrder = 1.5; }},
    {"activity time", [](RemoteMemoRow& row) { row.activityAt = DateTime::utc(2026, 3, 6, 1); }},
    {"activity author", [](RemoteMemoRow& row) { row.activityBy = kMe; }},
    {"activity id", [](RemoteMemoRow& row) { row.activityId = QStringLiteral("a"); }},
};

// Local rows and expected texts are built with the same encoder, so key order and escaping agree
// on both sides.
QString photosText(const std::vector<Json>& photos)
{
    return encodeJsonObjects(photos);
}

}  // namespace

class TestDriftMemoSync : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mergeWritesEveryColumn()
    {
        LocalMemoFixture fixture;
        RemoteMemoRow row = remoteRow(QStringLiteral("m"));
        // A due day is a calendar date, not an instant: 9 March local has to end up as midnight
        // UTC of 9 March. Converting the instant would give 15:00 UTC on 8 March in a zone nine
        // hours ahead.
        row.dueOn = DateTime::local(2026, 3, 9);
        row.remindAt = DateTime::utc(2026, 3, 8, 22);
        row.doneAt = DateTime::utc(2026, 3, 6, 1);
        row.doneBy = kMe;
        row.itemsJson = R"([{"id":"m","content":"서버 글 m","author_id":null,"created_at":"2026-03-01T08:00:00Z"}])";
        row.attachments = {
            Json::parse(R"({"id":"p","storage_path":"space-1/m/p.jpg","download_url":"signed-address"})")};
        row.sortOrder = 3.5;
        row.activityAt = DateTime::utc(2026, 3, 6, 1);
        row.activityBy = kMe;
        row.activityId = QStringLiteral("m");
        awaitTask(fixture.source().mergeRemoteMemos({.fetchedAt = kFetchedAt, .memos = {row}, .spaceId = kSpace}));

        const LocalMemo merged = fixture.memo(QStringLiteral("m"));
        QCOMPARE(merged.spaceId, kSpace);
        QCOMPARE(merged.authorId, kPartner);
        QCOMPARE(merged.content, QStringLiteral("서버 글 m"));
        QCOMPARE(merged.createdAt, stored(DateTime::utc(2026, 3, 1, 8)));
        QCOMPARE(merged.dueOn, OptionalDateTime(stored(DateTime::utc(2026, 3, 9))));
        QCOMPARE(merged.remindAt, OptionalDateTime(stored(DateTime::utc(2026, 3, 8, 22))));
        QCOMPARE(merged.doneAt, OptionalDateTime(stored(DateTime::utc(2026, 3, 6, 1))));
        QCOMPARE(merged.doneBy, std::optional(kMe));
        QVERIFY(!merged.deletedAt);
        QCOMPARE(merged.remoteUpdatedAt, OptionalDateTime(stored(kStoredUpdate)));
        // Items are kept as the text that was received; the short time 08:00:00Z is not rewritten
        // with milliseconds.
        QCOMPARE(merged.itemsJson,
                 QString::fromUtf8(
                     R"([{"id":"m","content":"서버 글 m","author_id":null,"created_at":"2026-03-01T08:00:00Z"}])"));
        // The download address stays in the stored row, although a delete command later leaves it
        // out.
        QCOMPARE(merged.attachmentsJson,
                 QStringLiteral(R"([{"id":"p","storage_path":"space-1/m/p.jpg","download_url":"signed-address"}])"));
        QCOMPARE(merged.sortOrder, 3.5);
        QCOMPARE(merged.activityId, std::optional(QStringLiteral("m")));
        QCOMPARE(merged.syncState, QStringLiteral("synced"));
        // A merge is not a local change. If it queued a command, the backend would be sent its own
        // data again.
        QVERIFY(fixture.commands().empty());
    }

    void absentBackendValuesBecomeNull()
    {
        LocalMemoFixture fixture;
        // The local row has values that the backend version lacks, so a merge that passed over
        // absent fields would leave them standing.
        LocalMemosCompanion local = storedMemo(QStringLiteral("m"));
        local.dueOn = DateTime::utc(2026, 3, 9);
        local.activityBy = kMe;
        fixture.insertMemo(local);
        RemoteMemoRow row = remoteRow(QStringLiteral("m"), std::nullopt);
        row.createdAt = std::nullopt;
        awaitTask(fixture.source().mergeRemoteMemos({.fetchedAt = kFetchedAt, .memos = {row}, .spaceId = kSpace}));
        const LocalMemo merged = fixture.memo(QStringLiteral("m"));
        // A memo needs a creation time, so the fetch time steps in when the backend sends none.
        QCOMPARE(merged.createdAt, stored(kFetchedAt));
        QVERIFY(!merged.dueOn && !merged.remoteUpdatedAt && !merged.activityBy);
        // Empty items are stored as an empty array, which keeps the column readable as JSON.
        QCOMPARE(merged.itemsJson, QStringLiteral("[]"));
    }

    void onlyAChangedVersionIsWrittenAgain_data()
    {
        // The column carries an index into kRowChanges, as a plain int needs no meta type
        // registration.
        QTest::addColumn<int>("change");
        for (std::size_t index = 0; index < kRowChanges.size(); ++index)
            QTest::newRow(kRowChanges[index].first) << int(index);
    }

    // A stream emission brings every row of the space again: a version equal to the stored row
    // leaves it unwritten, and a difference in any one column is stored.
    void onlyAChangedVersionIsWrittenAgain()
    {
        QFETCH(int, change);
        LocalMemoFixture fixture;
        const RemoteMemoRow first = remoteRow(QStringLiteral("m"));
        awaitTask(fixture.source().mergeRemoteMemos({.fetchedAt = kFetchedAt, .memos = {first}, .spaceId = kSpace}));
        const QString before = fixture.snapshot();
        // With updates refused, an attempted write shows up as an exception. Reading the row
        // afterwards could not tell an untouched row from one rewritten with equal values.
        fixture.failWrites(QStringLiteral("UPDATE"), QStringLiteral("local_memos"));
        RemoteMemoRow again = first;
        kRowChanges[std::size_t(change)].second(again);
        bool written = false;
        try {
            // The later fetch time must not count as a difference by itself. When the creation
            // time is left out it does come in as the fallback: 12:00:05 on 7 March against the
            // stored 08:00 on 1 March, so that version is written.
            awaitTask(fixture.source().mergeRemoteMemos(
                {.fetchedAt = kFetchedAt.addSeconds(5), .memos = {again}, .spaceId = kSpace}));
        } catch (const std::exception&) {
            written = true;
        }
        QCOMPARE(written, change != 0);
        // Holds in both outcomes: either nothing was written, or the refused write was rolled
        // back.
        QCOMPARE(fixture.snapshot(), before);
    }

    void anUnchangedReceiptIsNotWrittenAgain()
    {
        LocalMemoFixture fixture;
        fixture.insertMemo(storedMemo(QStringLiteral("m")));
        const RemoteReceiptMerge merge{
            .currentUserId = kMe,
            .receipts = {{QStringLiteral("m"), kSpace, kMe, DateTime::utc(2026, 3, 7), kStoredUpdate}},
            .spaceId = kSpace};
        awaitTask(fixture.source().mergeRemoteReceipts(merge));
        fixture.failWrites(QStringLiteral("UPDATE"), QStringLiteral("local_memo_receipts"));
        // An update of the receipt would throw at the trigger and fail the test. The equal update
        // time does not hold the merge back, as the "own, equal" case in receiptRules shows, so
        // the equal values have to.
        awaitTask(fixture.source().mergeRemoteReceipts(merge));
        QCOMPARE(fixture.receipts().size(), std::size_t(1));
    }

    void mergeRules_data()
    {
        QTest::addColumn<QString>("localState");
        // Distance from kStoredUpdate, the update time of the stored row; it has no effect when
        // backendHasTime is false.
        QTest::addColumn<int>("backendSecondsLater");
        QTest::addColumn<bool>("backendHasTime");
        QTest::addColumn<bool>("merged");
        // Synced rows follow the update time, and an equal or absent time is accepted. Rows with
        // an unsent or failed change keep the local text, however new the backend version is.
        QTest::newRow("synced, older backend") << "synced" << -1 << true << false;
        QTest::newRow("synced, equal backend") << "synced" << 0 << true << true;
        QTest::newRow("synced, newer backend") << "synced" << 1 << true << true;
        QTest::newRow("synced, backend without time") << "synced" << 0 << false << true;
        QTest::newRow("pending, newer backend") << "pending" << 60 << true << false;
        QTest::newRow("pending, older backend") << "pending" << -60 << true << false;
        QTest::newRow("failed, newer backend") << "failed" << 60 << true << false;
    }

    void mergeRules()
    {
        QFETCH(QString, localState);
        QFETCH(int, backendSecondsLater);
        QFETCH(bool, backendHasTime);
        QFETCH(bool, merged);
        LocalMemoFixture fixture;
        LocalMemosCompanion local = storedMemo(QStringLiteral("m"));
        local.content = QStringLiteral("내 글");
        local.remoteUpdatedAt = kStoredUpdate;
        local.syncState = localState;
        fixture.insertMemo(local);
        // Sub-second backend times still count as equal to the whole second that was stored.
        const DateTime backendTime = kStoredUpdate.addSeconds(backendSecondsLater).addMicroseconds(250'000);
        awaitTask(fixture.source().mergeRemoteMemos(
            {.fetchedAt = kFetchedAt,
             .memos = {remoteRow(QStringLiteral("m"), backendHasTime ? OptionalDateTime(backendTime) : std::nullopt)},
             .spaceId = kSpace}));
        QCOMPARE(fixture.memo(QStringLiteral("m")).content,
                 merged ? QStringLiteral("서버 글 m") : QStringLiteral("내 글"));
    }

    void aLocalEditWinsUntilItIsSent()
    {
        LocalMemoFixture fixture;
        fixture.insertMemo(storedMemo(QStringLiteral("m")));
        // The edit turns the row pending and queues one command. That state, not the time of the
        // edit, holds off the merge.
        awaitTask(fixture.source().updateMemo({.content = QStringLiteral("내 수정"),
                                               .memoId = QStringLiteral("m"),
                                               .spaceId = kSpace,
                                               .updatedAt = kFetchedAt}));
        // The backend version dates from 5 March and is older than the edit. The same page is
        // merged twice, so the different outcomes come from the row's state alone.
        const RemoteMemoMerge merge{
            .fetchedAt = kFetchedAt, .memos = {remoteRow(QStringLiteral("m"))}, .spaceId = kSpace};
        awaitTask(fixture.source().mergeRemoteMemos(merge));
        QCOMPARE(fixture.memo(QStringLiteral("m")).content, QStringLiteral("내 수정"));

        // Once its command has succeeded the row is no longer pending, and the next merge takes
        // over the backend text, although the edit is the later of the two.
        awaitTask(fixture.database().markCommandSucceeded(fixture.commands().front()));
        awaitTask(fixture.source().mergeRemoteMemos(merge));
        QCOMPARE(fixture.memo(QStringLiteral("m")).content, QStringLiteral("서버 글 m"));
    }

    void badRowsAreSkippedAndTheRestOfThePageMerged()
    {
        LocalMemoFixture fixture;
        // The three bad rows stand between two good ones, so the arrival of "last" shows that the
        // merge goes on after a skip.
        RemoteMemoRow foreign = remoteRow(QStringLiteral("foreign"));
        foreign.spaceId = kOtherSpace;
        RemoteMemoRow nameless = remoteRow(QString());
        RemoteMemoRow notANumber = remoteRow(QStringLiteral("nan"));
        // SQLite stores NaN as NULL, so such an order could not be kept as a number.
        notANumber.sortOrder = std::numeric_limits<double>::quiet_NaN();
        QTest::ignoreMessage(QtDebugMsg, "Skipped a backend memo row: id=foreign, because it belongs to space space-2");
        QTest::ignoreMessage(QtDebugMsg, "Skipped a backend memo row: id=, because it has no id");
        QTest::ignoreMessage(QtDebugMsg, "Skipped a backend memo row: id=nan, because its sort order is not a number");
        awaitTask(fixture.source().mergeRemoteMemos({.fetchedAt = kFetchedAt,
                                                     .memos = {remoteRow(QStringLiteral("first")), foreign, nameless,
                                                               notANumber, remoteRow(QStringLiteral("last"))},
                                                     .spaceId = kSpace}));
        QStringList ids;
        for (const LocalMemo& memo : fixture.memos())
            ids << memo.id;
        QCOMPARE(ids, (QStringList{QStringLiteral("first"), QStringLiteral("last")}));
    }

    void replacedLocalPhotosAreDeletedOnlyInsideThePhotoFolders()
    {
        LocalMemoFixture fixture;
        // The space and the Korean letters check that a path survives being written to JSON and
        // read back.
        const QString staged = fixture.writeFile(fixture.stagingFolder(), QStringLiteral("사진 1.jpg"));
        // The file the new version of photo a points to; it must outlast the removal of the staged
        // copy.
        const QString cached = cachedPhoto(fixture, storagePathOf(QStringLiteral("m"), QStringLiteral("a")));
        // Not named after a storage path, but inside the photo folders, which is enough for a
        // replaced file to be deleted.
        const QString oldCached = fixture.writeFile(fixture.cacheFolder(), QStringLiteral("old.jpg"));
        const QString outside = fixture.writeFile(fixture.outsideFolder(), QStringLiteral("mine.jpg"));
        // Begins with the staging folder but resolves to the outside folder, so a plain comparison
        // of path beginnings would let it through. The file is really written there, since the
        // later check would prove nothing about a missing one.
        const QString climbing = fixture.stagingFolder() + QStringLiteral("/../outside/climb.jpg");
        fixture.writeFile(fixture.outsideFolder(), QStringLiteral("climb.jpg"));
        // The link lies in the staging folder and its target outside. Photo e names the target,
        // photo f the link, and both are expected to be kept and reported.
        const QString linked = fixture.stagingFolder() + QStringLiteral("/link.jpg");
        const QString linkTarget = fixture.writeFile(fixture.outsideFolder(), QStringLiteral("target.jpg"));
        QVERIFY(QFile::link(linkTarget, linked));

        LocalMemosCompanion local = storedMemo(QStringLiteral("m"));
        // insertMemo puts these paths straight into the row, so the limits on paths sent by the
        // backend do not apply to them.
        local.attachmentsJson =
            photosText({photo(QStringLiteral("a"), staged), photo(QStringLiteral("b"), oldCached),
                        photo(QStringLiteral("c"), outside), photo(QStringLiteral("d"), climbing),
                        photo(QStringLiteral("e"), linkTarget), photo(QStringLiteral("f"), linked)});
        fixture.insertMemo(local);
        RemoteMemoRow row = remoteRow(QStringLiteral("m"));
        // a changes from the staged to the cached file, b loses its local path and c to f are
        // gone. All six old paths therefore count as replaced.
        row.attachments = {photo(QStringLiteral("a"), cached), photo(QStringLiteral("b"), {})};
        // One message is expected for each of the four kept paths; they differ only in the path at
        // the end.
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(QStringLiteral("Kept a replaced memo photo outside the photo folders: path=") + outside));
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(QStringLiteral("Kept a replaced memo photo outside the photo folders: path=") + climbing));
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(QStringLiteral("Kept a replaced memo photo outside the photo folders: path=") + linkTarget));
        QTest::ignoreMessage(
            QtDebugMsg,
            qPrintable(QStringLiteral("Kept a replaced memo photo outside the photo folders: path=") + linked));
        awaitTask(fixture.source().mergeRemoteMemos({.fetchedAt = kFetchedAt, .memos = {row}, .spaceId = kSpace}));

        QVERIFY(!QFile::exists(staged));
        QVERIFY(!QFile::exists(oldCached));
        QVERIFY(QFile::exists(cached));
        QVERIFY(QFile::exists(outside));
        QVERIFY(QFile::exists(climbing));
        QVERIFY(QFile::exists(linkTarget));
        // The cached path of a is the photo's own file, so it is stored as the backend row has it.
        QCOMPARE(fixture.memo(QStringLiteral("m")).attachmentsJson, photosText(row.attachments));
    }

    // A full page is stored in several steps; a memo that comes twice in it, far apart, still
    // ends as its later version, and the earlier version's photo counts as replaced.
    void aMemoTwiceInAFullPageEndsAsItsLaterVersion()
    {
        LocalMemoFixture fixture;
        // Belongs to the version stored before the page arrives. It lies directly in the cache
        // folder, so it may be deleted once it is replaced.
        const QString first = fixture.writeFile(fixture.cacheFolder(), QStringLiteral("first.jpg"));
        const QString second = cachedPhoto(fixture, storagePathOf(QStringLiteral("twice"), QStringLiteral("a")));
        const QString last = cachedPhoto(fixture, storagePathOf(QStringLiteral("twice"), QStringLiteral("b")));
        LocalMemosCompanion local = storedMemo(QStringLiteral("twice"));
        local.attachmentsJson = photosText({photo(QStringLiteral("a"), first)});
        fixture.insertMemo(local);
        std::vector<RemoteMemoRow> page;
        // Ids run from m000 to m499, padded to three digits. Each row carries its id in content
        // and items, so values mixed up between rows would show.
        for (int index = 0; index < 500; ++index) {
            page.push_back(remoteRow(QStringLiteral("m%1").arg(index, 3, 10, QLatin1Char('0'))));
            page.back().itemsJson = encodeJsonObjectsUtf8({Json{{"id", jsonText(page.back().id)}}});
        }
        // Both copies of "twice" take the place of an ordinary row, so m003 and m480 do not occur.
        page[3] = remoteRow(QStringLiteral("twice"));
        page[3].attachments = {photoOf(QStringLiteral("twice"), QStringLiteral("a"), second)};
        // Sixty seconds newer than the copy at position 3, so it wins by its update time as well
        // as by its position.
        page[480] = remoteRow(QStringLiteral("twice"), kStoredUpdate.addSeconds(60));
        page[480].content = QStringLiteral("나중 판");
        page[480].attachments = {photoOf(QStringLiteral("twice"), QStringLiteral("b"), last)};
        awaitTask(fixture.source().mergeRemoteMemos({.fetchedAt = kFetchedAt, .memos = page, .spaceId = kSpace}));

        // 500 rows less the two that were overwritten, plus one for "twice": 498 + 1 = 499.
        QCOMPARE(fixture.memos().size(), std::size_t{499});
        QCOMPARE(fixture.memo(QStringLiteral("twice")).content, QStringLiteral("나중 판"));
        // Every other row, whichever part of the page it was stored with, holds its own values.
        for (const LocalMemo& memo : fixture.memos()) {
            if (memo.id == QStringLiteral("twice"))
                continue;
            QCOMPARE(memo.content, QStringLiteral("서버 글 ") + memo.id);
            QCOMPARE(memo.itemsJson, QStringLiteral(R"([{"id":"%1"}])").arg(memo.id));
            QCOMPARE(memo.spaceId, kSpace);
            QCOMPARE(memo.authorId, kPartner);
        }
        // first was used by the stored version and second by the copy at position 3, which the
        // copy at position 480 replaces within the same merge. last is in use and stays.
        QVERIFY(!QFile::exists(first));
        QVERIFY(!QFile::exists(second));
        QVERIFY(QFile::exists(last));
    }

    void aFirstMergeOrASkippedRowDeletesNothing()
    {
        LocalMemoFixture fixture;
        const QString staged = fixture.writeFile(fixture.stagingFolder(), QStringLiteral("a.jpg"));
        LocalMemosCompanion pending = storedMemo(QStringLiteral("pending"));
        pending.attachmentsJson = photosText({photo(QStringLiteral("a"), staged)});
        pending.syncState = QStringLiteral("pending");
        fixture.insertMemo(pending);
        // "new" has no stored version whose photos could be replaced. The backend version of
        // "pending" has no photos, so merging it would drop the staged file that the unsent change
        // still refers to.
        awaitTask(fixture.source().mergeRemoteMemos(
            {.fetchedAt = kFetchedAt,
             .memos = {remoteRow(QStringLiteral("new")), remoteRow(QStringLiteral("pending"))},
             .spaceId = kSpace}));
        QVERIFY(QFile::exists(staged));
        QCOMPARE(fixture.memos().size(), std::size_t{2});
    }

    void aRowOfAnotherSpaceNeverTakesOverAMemo_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("id");
        // The state makes no difference here: even a synced memo of the other space is not taken
        // over.
        QTest::newRow("unsent memo of the other space") << "pending" << "shared";
        QTest::newRow("failed memo of the other space") << "failed" << "shared";
        QTest::newRow("synced memo of the other space") << "synced" << "shared";
        // The stored rows are looked up by the page's ids written as JSON text.
        QTest::newRow("an id that JSON text must escape")
            << "synced" << QStringLiteral("sh\"a\\r\ted\x01 \U0001F600/");
    }

    void aRowOfAnotherSpaceNeverTakesOverAMemo()
    {
        QFETCH(QString, state);
        // The last data row mixes a quote, a backslash, a tab, a control character and an emoji in
        // one id. If the lookup missed the stored row, the merge would treat the id as new.
        QFETCH(QString, id);
        LocalMemoFixture fixture;
        LocalMemosCompanion theirs = storedMemo(id);
        theirs.spaceId = kOtherSpace;
        theirs.content = QStringLiteral("다른 공간의 글 😀");
        theirs.syncState = state;
        theirs.remoteUpdatedAt = kStoredUpdate;
        fixture.insertMemo(theirs);
        // A queued command of the other space; the count at the end shows that the merge left the
        // queue alone.
        awaitTask(fixture.database().outboxCommands().insert(
            fixture.database(), OutboxCommandsCompanion{.id = QStringLiteral("c"),
                                                        .spaceId = kOtherSpace,
                                                        .memoId = id,
                                                        .commandType = QStringLiteral("update"),
                                                        .createdAt = kFetchedAt}));
        // The id goes through debugExcerpt here too, because one with a tab and a control
        // character need not appear unchanged in the log.
        const QString skipped = QStringLiteral("Skipped a backend memo row: id=") + debugExcerpt(id) +
                                QStringLiteral(", because it is stored under another space");
        QTest::ignoreMessage(QtDebugMsg, qPrintable(skipped));
        // The version is sixty seconds newer than the stored one, so its time cannot be what stops
        // it. "own" shows that the rest of the page is still merged.
        awaitTask(fixture.source().mergeRemoteMemos(
            {.fetchedAt = kFetchedAt,
             .memos = {remoteRow(id, kStoredUpdate.addSeconds(60)),
                       remoteRow(QStringLiteral("own"))},
             .spaceId = kSpace}));
        QCOMPARE(fixture.memos().size(), std::size_t{2});
        const LocalMemo kept = fixture.memo(id);
        QCOMPARE(kept.spaceId, kOtherSpace);
        QCOMPARE(kept.content, QStringLiteral("다른 공간의 글 😀"));
        QCOMPARE(kept.syncState, state);
        QCOMPARE(fixture.commands().size(), std::size_t{1});
        QCOMPARE(fixture.memo(QStringLiteral("own")).spaceId, kSpace);
    }

    void receiptsNeverMoveBetweenSpaces()
    {
        LocalMemoFixture fixture;
        // "their-memo" has a memo but no receipt, and "their-receipt" has a receipt but no memo.
        // Either row alone ties the id to the other space.
        LocalMemosCompanion theirs = storedMemo(QStringLiteral("their-memo"));
        theirs.spaceId = kOtherSpace;
        fixture.insertMemo(theirs);
        const DateTime oldSeen = DateTime::utc(2026, 3, 1);
        awaitTask(fixture.database().localMemoReceipts().insert(
            fixture.database(),
            LocalMemoReceiptsCompanion{
                .memoId = QStringLiteral("their-receipt"), .spaceId = kOtherSpace, .userId = kMe, .seenAt = oldSeen}));
        QTest::ignoreMessage(QtDebugMsg,
                             "Skipped a backend receipt: memo=their-memo, because it is stored under another space");
        QTest::ignoreMessage(QtDebugMsg,
                             "Skipped a backend receipt: memo=their-receipt, because it is stored under another space");
        const DateTime newSeen = DateTime::utc(2026, 3, 7);
        // "own" has neither a memo nor a receipt stored, and its receipt is accepted: a receipt
        // may arrive before its memo.
        awaitTask(fixture.source().mergeRemoteReceipts(
            {.currentUserId = kMe,
             .receipts = {{QStringLiteral("their-memo"), kSpace, kMe, newSeen, kStoredUpdate},
                          {QStringLiteral("their-receipt"), kSpace, kMe, newSeen, kStoredUpdate},
                          {QStringLiteral("own"), kSpace, kMe, newSeen, kStoredUpdate}},
             .spaceId = kSpace}));
        QStringList receipts;
        for (const LocalMemoReceipt& receipt : fixture.receipts())
            receipts << receipt.memoId + u' ' + receipt.spaceId + u' ' + receipt.seenAt.toUtc().toIsoText();
        // Sorted because the order in which the fixture lists receipts is not part of the check.
        receipts.sort();
        // "their-memo" got no receipt at all, and "their-receipt" kept both its space and its old
        // time.
        QCOMPARE(receipts, (QStringList{QStringLiteral("own space-1 2026-03-07T00:00:00.000Z"),
                                        QStringLiteral("their-receipt space-2 2026-03-01T00:00:00.000Z")}));
    }

    void mergedRowsKeepOnlyTheMemosOwnCachedPhotos_data()
    {
        // A key for the chain of conditions in the test. The real paths depend on the fixture's
        // folders, which do not exist yet when the table is filled.
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("kept");
        // A path is kept when the file is named after the photo's storage path and lies in the
        // space's folder or directly in the user folder; the extension may differ. This matters
        // because a local path in a row can later lead to the deletion of that file.
        QTest::newRow("its own file in the space's folder") << "own" << true;
        QTest::newRow("its own file in the older flat layout") << "flat" << true;
        QTest::newRow("its own file under another image extension") << "png" << true;
        QTest::newRow("another memo's photo of the same space") << "other memo" << false;
        QTest::newRow("its own name in another space's folder") << "other space" << false;
        QTest::newRow("climbing out of another space's folder with ..") << "climb into" << false;
        QTest::newRow("climbing out of its own folder with ..") << "climb out" << false;
        QTest::newRow("a link named as its own file") << "link" << false;
        QTest::newRow("a staged copy of the picker") << "staged" << false;
        QTest::newRow("a file outside the photo folders") << "outside" << false;
        QTest::newRow("a relative path") << "relative" << false;
        QTest::newRow("a number") << "number" << false;
    }

    void mergedRowsKeepOnlyTheMemosOwnCachedPhotos()
    {
        QFETCH(QString, route);
        QFETCH(bool, kept);
        LocalMemoFixture fixture;
        const MemoPhotoCacheLayout layout(fixture.cacheFolder());
        const QString own = storagePathOf(QStringLiteral("m"), QStringLiteral("a"));
        const QString ownName = MemoPhotoCacheLayout::fileStemOf(own) + QStringLiteral(".jpg");
        // Written for every route, which also creates the space's folder that the link route
        // needs.
        const QString otherMemos =
            cachedPhoto(fixture, storagePathOf(QStringLiteral("다른 메모"), QStringLiteral("a")));
        // "climb into" reaches the right file by way of the space-2 folder; "climb out" starts in
        // the right folder and ends at the copy in space-2. "relative" names the right file from
        // the current directory. These are dropped even where they resolve to the own file.
        // "number" leaves the path empty here and gets its value below.
        QString path;
        if (route == u"own")
            path = cachedPhoto(fixture, own);
        else if (route == u"flat")
            path = cachedPhoto(fixture, own, QString());
        else if (route == u"png")
            path = cachedPhoto(fixture, own, kSpace, QStringLiteral(".png"));
        else if (route == u"other memo")
            path = otherMemos;
        else if (route == u"other space")
            path = cachedPhoto(fixture, own, QStringLiteral("space-2"));
        else if (route == u"climb into")
            path = layout.spaceFolder(QStringLiteral("space-2")) + QStringLiteral("/../") +
                   QDir(layout.userFolder()).relativeFilePath(cachedPhoto(fixture, own));
        else if (route == u"climb out")
            path = layout.spaceFolder(kSpace) + QStringLiteral("/../") +
                   QDir(layout.userFolder()).relativeFilePath(cachedPhoto(fixture, own, QStringLiteral("space-2")));
        else if (route == u"link")
            QVERIFY(QFile::link(otherMemos, path = layout.spaceFolder(kSpace) + u'/' + ownName));
        else if (route == u"staged")
            path = fixture.writeFile(fixture.stagingFolder(), QStringLiteral("사진 🙂.jpg"));
        else if (route == u"outside")
            path = QStringLiteral("/etc/hostname");
        else if (route == u"relative")
            path = QDir::current().relativeFilePath(cachedPhoto(fixture, own));
        RemoteMemoRow row = remoteRow(QStringLiteral("m"));
        Json sent = photo(QStringLiteral("a"), path);
        // Not a string at all; the merge has to drop the value instead of failing on its type.
        if (route == u"number")
            sent["local_path"] = 42;
        // b has no local path and must pass unchanged beside a dropped one.
        row.attachments = {sent, photo(QStringLiteral("b"), {})};
        if (!kept)
            QTest::ignoreMessage(QtDebugMsg, "Dropped local photo paths that are not the memo's own cached photos "
                                             "from a backend memo row: id=m");
        awaitTask(fixture.source().mergeRemoteMemos({.fetchedAt = kFetchedAt, .memos = {row}, .spaceId = kSpace}));
        // Dropping removes just the local_path key: the photo keeps its id and storage path, and
        // the row is still merged.
        QCOMPARE(fixture.memo(QStringLiteral("m")).attachmentsJson,
                 photosText({kept ? sent : photo(QStringLiteral("a"), {}), photo(QStringLiteral("b"), {})}));
    }

    void receiptRules_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("hasSeenTime");
        QTest::addColumn<int>("backendSecondsLater");
        QTest::addColumn<QString>("memoState");
        QTest::addColumn<bool>("kept");
        // Receipts are compared by update time, not by seen time. In the "own, older" case the new
        // seen time is later than the stored one and still loses.
        QTest::newRow("own, newer") << kMe << true << 1 << "synced" << true;
        QTest::newRow("own, equal") << kMe << true << 0 << "synced" << true;
        QTest::newRow("own, older") << kMe << true << -1 << "synced" << false;
        QTest::newRow("another user") << kPartner << true << 1 << "synced" << false;
        QTest::newRow("without seen time") << kMe << false << 1 << "synced" << false;
        // markSeen turns its memo pending, so a backend receipt accepted now could undo a mark
        // that has not been sent yet.
        QTest::newRow("memo with unsent change") << kMe << true << 1 << "pending" << false;
    }

    void receiptRules()
    {
        QFETCH(QString, userId);
        QFETCH(bool, hasSeenTime);
        QFETCH(int, backendSecondsLater);
        QFETCH(QString, memoState);
        QFETCH(bool, kept);
        LocalMemoFixture fixture;
        LocalMemosCompanion memo = storedMemo(QStringLiteral("m"));
        memo.syncState = memoState;
        fixture.insertMemo(memo);
        const DateTime oldSeen = DateTime::utc(2026, 3, 1);
        // Both members get a receipt, so the loop below also catches a write to the wrong one.
        for (const QString& user : {kMe, kPartner})
            awaitTask(fixture.database().localMemoReceipts().insert(
                fixture.database(), LocalMemoReceiptsCompanion{.memoId = QStringLiteral("m"),
                                                               .spaceId = kSpace,
                                                               .userId = user,
                                                               .seenAt = oldSeen,
                                                               .remoteUpdatedAt = kStoredUpdate}));
        const DateTime newSeen = DateTime::utc(2026, 3, 7);
        awaitTask(fixture.source().mergeRemoteReceipts(
            {.currentUserId = kMe,
             .receipts = {{QStringLiteral("m"), kSpace, userId, hasSeenTime ? OptionalDateTime(newSeen) : std::nullopt,
                           kStoredUpdate.addSeconds(backendSecondsLater)}},
             .spaceId = kSpace}));
        for (const LocalMemoReceipt& receipt : fixture.receipts()) {
            // In the accepted cases just the receipt of userId takes the new time; in the others
            // both keep the old one.
            const bool changed = kept && receipt.userId == userId;
            QCOMPARE(receipt.seenAt, changed ? stored(newSeen) : stored(oldSeen));
        }
        // As with memos, merging a receipt queues nothing.
        QVERIFY(fixture.commands().empty());
    }

    void receiptsOfOtherSpacesAreSkipped()
    {
        LocalMemoFixture fixture;
        // Here the receipt itself names a space other than the page's. That is a separate check
        // from an id already stored under another space, hence the different message.
        QTest::ignoreMessage(QtDebugMsg, "Skipped a backend receipt: memo=x, space=space-2");
        awaitTask(fixture.source().mergeRemoteReceipts(
            {.currentUserId = kMe,
             .receipts = {{QStringLiteral("x"), kOtherSpace, kMe, DateTime::utc(2026, 3, 7), std::nullopt},
                          {QStringLiteral("y"), kSpace, kMe, DateTime::utc(2026, 3, 7), std::nullopt}},
             .spaceId = kSpace}));
        const std::vector<LocalMemoReceipt> receipts = fixture.receipts();
        QCOMPARE(receipts.size(), std::size_t{1});
        QCOMPARE(receipts.front().memoId, QStringLiteral("y"));
        // An absent update time stays null; neither the seen time nor another time takes its
        // place.
        QVERIFY(!receipts.front().remoteUpdatedAt);
    }

    void aPageIsStoredWithItsCursor()
    {
        LocalMemoFixture fixture;
        const auto cursorOf = [&fixture](const char* resource) {
            return awaitTask(fixture.source().syncCursor({kSpace, QString::fromLatin1(resource)}));
        };
        // The time goes through stored() so that the cursor read back can equal this one.
        const SyncCursor memos{kSpace, QStringLiteral("memos"), stored(kFetchedAt), QStringLiteral("m")};
        awaitTask(fixture.source().mergeRemoteMemos(
            {.fetchedAt = kFetchedAt, .memos = {remoteRow(QStringLiteral("m"))}, .spaceId = kSpace, .cursor = memos}));
        QCOMPARE(fixture.memos().size(), std::size_t{1});
        QCOMPARE(cursorOf("memos"), std::optional(memos));

        // A page with nothing to store (a row of another space, a receipt of another member) still
        // moves its cursor.
        RemoteMemoRow elsewhere = remoteRow(QStringLiteral("x"));
        elsewhere.spaceId = QStringLiteral("space-2");
        // Its time is 5 March, earlier than that of the cursor saved before, and it is saved all
        // the same: the merge stores the cursor it is given without comparing times.
        const SyncCursor later{kSpace, QStringLiteral("memos"), stored(kStoredUpdate), QStringLiteral("x")};
        awaitTask(fixture.source().mergeRemoteMemos(
            {.fetchedAt = kFetchedAt, .memos = {elsewhere}, .spaceId = kSpace, .cursor = later}));
        QCOMPARE(cursorOf("memos"), std::optional(later));
        // Receipts have their own cursor in the same space, told apart by the resource name.
        const SyncCursor receipts{kSpace, QStringLiteral("memo_receipts"), stored(kFetchedAt), QStringLiteral("m")};
        awaitTask(fixture.source().mergeRemoteReceipts(
            {.currentUserId = kMe,
             .receipts = {{QStringLiteral("m"), kSpace, kPartner, kFetchedAt, kFetchedAt}},
             .spaceId = kSpace,
             .cursor = receipts}));
        // The partner's receipt was passed over, yet the cursor has to move, or the next catch-up
        // would start from the same point again.
        QVERIFY(fixture.receipts().empty());
        QCOMPARE(cursorOf("memo_receipts"), std::optional(receipts));
        QCOMPARE(fixture.memos().size(), std::size_t{1});
    }

    void forwardsTheQueueAndCursorQueries()
    {
        LocalMemoFixture fixture;
        // No memo is stored here. The mark queues a command all the same, which is what the queue
        // queries need.
        awaitTask(fixture.source().markSeen(
            {.memoId = QStringLiteral("m"), .seenAt = kFetchedAt, .spaceId = kSpace, .userId = kMe}));
        OutboxCommand command = fixture.commands().front();
        // Afterwards the command waits as paused: it is not counted as a dead letter, and
        // resumePaused reports one command.
        awaitTask(fixture.database().markCommandRetry(command, {std::nullopt, std::nullopt, kFetchedAt, true}));
        QCOMPARE(awaitTask(fixture.source().deadLetterCount(kSpace)), std::int64_t{0});
        QCOMPARE(awaitTask(fixture.source().resumePaused(kSpace)), std::int64_t{1});
        // Without a saved cursor the result is empty, not a default position.
        QVERIFY(!awaitTask(fixture.source().syncCursor({kSpace, QStringLiteral("memos")})));
        const SyncCursor cursor{kSpace, QStringLiteral("memos"), stored(kFetchedAt), QStringLiteral("m")};
        // Saved through the database and read through the source, which shows that both use the
        // same store.
        awaitTask(fixture.database().saveSyncCursor(cursor));
        QCOMPARE(awaitTask(fixture.source().syncCursor({kSpace, QStringLiteral("memos")})), std::optional(cursor));
    }

    void mergeReEmitsTheWatch()
    {
        LocalMemoFixture fixture;
        std::vector<std::size_t> emissions;
        auto watch =
            fixture.source().watchMemos(kSpace, [&](const LocalMemoList& rows) { emissions.push_back(rows.size()); });
        // The empty first list has to arrive before the merge starts, or the first emission could
        // already hold the merged rows.
        QTRY_COMPARE(emissions.size(), std::size_t{1});
        awaitTask(fixture.source().mergeRemoteMemos(
            {.fetchedAt = kFetchedAt,
             .memos = {remoteRow(QStringLiteral("a")), remoteRow(QStringLiteral("b"))},
             .spaceId = kSpace}));
        // From 0 straight to 2: the rows of a page become visible together, with no emission for a
        // half-stored page.
        QTRY_COMPARE(emissions, (std::vector<std::size_t>{0, 2}));
    }
};

QTEST_GUILESS_MAIN(TestDriftMemoSync)
#include "tst_drift_memo_sync.moc"
