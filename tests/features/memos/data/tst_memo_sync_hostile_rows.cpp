/*
 * Runs the real sync engine, with its database, photo cache and folders, against a test backend
 * that serves malformed, misleading and foreign memo rows, and checks what reaches the disk and
 * the tables. init() builds backend, client and engine for each test, and cleanup() takes them
 * down in reverse. One test puts a single bad row among many good ones. The other fills scripted
 * change pages and the backend table from a generator, starts the coordinator, compares the stored
 * state with the sets the generator kept, then merges the same rows directly and inspects the
 * files left behind.
 */
#include "account_procedures.h"
#include "core/backend/backend_test_fixture.h"
#include "core/database/app_database.h"
#include "core/platform/qt_timer_factory.h"
#include "features/memos/data/file_memo_attachment_cache.h"
#include "features/memos/data/memo_rebuild.h"
#include "hostile_memo_rows.h"
#include "memo_procedures.h"
#include "memo_sync_engine.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>
#include <QUrl>

using namespace orsel;
using namespace orsel::test;
using namespace std::chrono_literals;

namespace {

const QString kSpace = QStringLiteral("space-h");
const QString kOtherSpace = QStringLiteral("space-other");
const QString kBucket = QStringLiteral("memo-images");
constexpr int kCatchUpRows = 2000;
constexpr int kStreamRows = 150;
constexpr int kReceipts = 600;

// Each photo's content names its own storage path, so a cached file can be traced to its source:
// "space-h/a.jpg" gives "photo of space-h/a.jpg". The last checks of the cache folder rely on this
// prefix.
QByteArray photoBytes(const QString& storagePath)
{
    return "photo of " + storagePath.toUtf8();
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden and system entries count too, so stray leftovers and broken links show up in the
// comparisons. Sorting makes the result independent of the directory order.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

// Answers a procedure from a fixed list of entries, page by page after the entry that the cursor
// names, as the service pages its changes; entries without a readable position are never a cursor.
ProcedureHandler pagesOf(std::vector<Json> entries, const char* idKey)
{
    // The handler owns its entries and never changes them, so every call pages through the same
    // list, and a repeated cursor gives the same page.
    return [entries = std::move(entries), idKey](TestBackend&, const ProcedureCall& call) {
        const Json after = call.params.value("p_after", Json(nullptr));
        const Json afterId = call.params.value("p_after_id", Json(nullptr));
        // Without a full cursor, or with one that matches no entry, the page begins at the first
        // entry.
        std::size_t start = 0;
        if (after.is_string() && afterId.is_string()) {
            for (std::size_t index = 0; index < entries.size(); ++index) {
                const std::optional<QString> updated = jsonString(entries[index], "updated_at");
                const OptionalDateTime time = updated ? DateTime::parse(*updated) : std::nullopt;
                // The entry's time is normalised to UTC text before the comparison, so one written
                // with another offset still matches the cursor. value() throws on an entry that is
                // not an object, so it comes last, after a time has been read. The loop runs on
                // after a match: if entries 3 and 7 share time and id, the next page starts at 8
                // and paging cannot circle between them.
                if (time && time->toUtc().toIsoText().toStdString() == after.get<std::string>() &&
                    entries[index].value(idKey, Json()) == afterId)
                    start = index + 1;
            }
        }
        // A call that names no limit gets up to 500 entries: a cursor on entry 499 gives entries
        // 500 to 999. Past the end the page is an empty array.
        const auto limit = static_cast<std::size_t>(call.params.value("p_limit", 500));
        Json page = Json::array();
        for (std::size_t index = start; index < entries.size() && index < start + limit; ++index)
            page.push_back(entries[index]);
        return page;
    };
}

// One run of the program's sync side for one user, over real folders, database and cache.
struct Program : MemoSyncEngine {
    // The engine's options hold this object's address, and a member of the derived struct is
    // destroyed before its base, so the engine has to be closed while Program is still alive.
    QtTimerFactory timers;

    void open(const QString& folder, BackendClient& client, const QString& userId)
    {
        Setup setup{folder, QStringLiteral("user-key"), kSpace, userId, &client, std::nullopt, {}};
        setup.options.timers = &timers;
        setup.options.clock = systemUtcClock();
        // Every retry waits an hour, far longer than the longest wait in these tests, so no
        // realtime retry falls into the middle of a check.
        setup.options.realtimeRetryDelay = [](int) { return 1h; };
        // Qualified because this struct's own open() hides the base method of the same name.
        MemoSyncEngine::open(std::move(setup));
    }

    [[nodiscard]] std::vector<LocalMemo> rows(const QString& spaceId = kSpace)
    {
        return awaitTask(database->localMemos().select(*database, SqlFilter::equals("space_id", spaceId)));
    }

    // A set, so that it compares with the generator's expected ids whatever the row order. It
    // covers kSpace alone.
    [[nodiscard]] QSet<QString> storedIds()
    {
        QSet<QString> ids;
        for (const LocalMemo& row : rows())
            ids.insert(row.id);
        return ids;
    }
};

}  // namespace

class TestMemoSyncHostileRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void oneUndecodableRowNeverStopsItsSpace();
    void hostileRowsNeverBreakTheDataRoad();

private:
    std::unique_ptr<BackendTestFixture> m_fixture;
    std::unique_ptr<AccountContract> m_accounts;
    std::unique_ptr<MemoContract> m_memos;
    std::unique_ptr<BackendClient> m_client;
    QString m_userId;
    // Holds a plain pointer to the client while open. It is declared last, so it is also destroyed
    // first.
    Program m_program;
};

void TestMemoSyncHostileRows::init()
{
    m_fixture = std::make_unique<BackendTestFixture>();
    m_accounts = std::make_unique<AccountContract>(m_fixture->backend);
    m_memos = std::make_unique<MemoContract>(m_fixture->backend);
    m_client = m_fixture->makeClient();
    m_userId = m_fixture->signIn(*m_client);
    // The user is made a member of kSpace only; kOtherSpace exists just as local rows.
    m_accounts->addMember(kSpace, m_userId, QStringLiteral("owner"));
    m_program.open(m_fixture->folder.filePath(QStringLiteral("program")), *m_client, m_userId);
}

void TestMemoSyncHostileRows::cleanup()
{
    // The engine goes first because it uses the client, and the fixture last because both
    // contracts were built on its backend.
    m_program.close();
    m_client.reset();
    m_memos.reset();
    m_accounts.reset();
    m_fixture.reset();
}

void TestMemoSyncHostileRows::oneUndecodableRowNeverStopsItsSpace()
{
    for (int index = 0; index < 1200; ++index) {
        Json row{{"id", QStringLiteral("m-%1").arg(index, 4, 10, QLatin1Char('0')).toStdString()},
                 {"space_id", kSpace.toStdString()},
                 {"author_id", "u-2"},
                 {"content", "메모"},
                 {"updated_at", m_memos->nextUpdatedAt().toStdString()}};
        // The null content makes m-0003 the one row that cannot be decoded. It sits near the
        // front, so a sync that stopped there would lose nearly all the others.
        if (index == 3)
            row["content"] = nullptr;
        m_fixture->backend.upsertRow(QStringLiteral("memos"), row);
    }

    awaitTask(m_program.coordinator->start());
    // 1200 rows less the one with null content.
    QCOMPARE(m_program.rows().size(), std::size_t{1199});
    // A second sync must neither let the bad row in nor drop or double the good ones.
    awaitTask(m_program.coordinator->resume());
    QCOMPARE(m_program.rows().size(), std::size_t{1199});

    // The space goes on syncing: a memo added later arrives.
    m_fixture->backend.upsertRow(QStringLiteral("memos"), Json{{"id", "later"},
                                                               {"space_id", kSpace.toStdString()},
                                                               {"author_id", "u-2"},
                                                               {"content", "나중 메모"},
                                                               {"updated_at", m_memos->nextUpdatedAt().toStdString()}});
    // The new row arrives asynchronously, hence the retrying check. Once it is there, the next
    // line tests the bad row's absence after further syncing has really happened.
    QTRY_VERIFY(m_program.storedIds().contains(QStringLiteral("later")));
    QVERIFY(!m_program.storedIds().contains(QStringLiteral("m-0003")));
}

void TestMemoSyncHostileRows::hostileRowsNeverBreakTheDataRoad()
{
    // Files outside the program's folders that rows name, and a link in the staging folder to one.
    const QString outside = m_fixture->folder.filePath(QStringLiteral("outside"));
    QDir().mkpath(outside);
    const QString secret = outside + QStringLiteral("/secret.jpg");
    {
        QFile file(secret);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("SECRET");
    }
    // Taken after the block above has closed the file, so the write itself cannot shift the time
    // compared at the end.
    const QDateTime secretTime = QFileInfo(secret).lastModified();
    const MemoPhotoFolders folders = m_program.fileCache->photoFolders();
    QDir().mkpath(folders.stagingFolder);
    const QString link = folders.stagingFolder + QStringLiteral("/link.jpg");
    QVERIFY(QFile::link(secret, link));
    // Five ways to point outside: an absolute path, a link that lies inside the staging folder by
    // name only, a climb through "..", a system file and a relative path.
    const QStringList outsidePaths{secret, link, folders.stagingFolder + QStringLiteral("/../../../outside/secret.jpg"),
                                   QStringLiteral("/etc/hostname"), QStringLiteral("outside/secret.jpg")};

    // Unsent memos this user keeps in another space, whose ids backend rows reuse.
    QStringList otherIds;
    for (int index = 0; index < 5; ++index) {
        const QString id = QStringLiteral("theirs-%1").arg(index);
        otherIds << id;
        // Pending rows hold text that exists only locally, so a backend row with the same id must
        // not overwrite them. Content and state are compared after the sync.
        awaitTask(m_program.database->localMemos().insert(*m_program.database,
                                                          LocalMemosCompanion{.id = id,
                                                                              .spaceId = kOtherSpace,
                                                                              .authorId = m_userId,
                                                                              .content = QStringLiteral("내 글"),
                                                                              .createdAt = DateTime::utc(2026, 3, 1),
                                                                              .syncState = QStringLiteral("pending")}));
    }

    // Besides making rows, the generator records what should survive in keptIds, deletedIds,
    // keptReceipts and photoPaths. These sets are complete only when all rows and receipts have
    // been generated, so nothing reads them earlier.
    HostileMemoRows generator(20'260'307, {kSpace, outsidePaths, otherIds});
    std::vector<Json> pages;
    for (int index = 0; index < kCatchUpRows; ++index)
        pages.push_back(generator.memoRow(index));
    // Rows of the realtime stream come from the backend's table, so they have an id to be kept by.
    for (int index = kCatchUpRows; index < kCatchUpRows + kStreamRows; ++index) {
        // Indexes 2000 to 2149. A row without a string id cannot live in the table and joins the
        // change pages instead.
        Json row = generator.memoRow(index);
        if (row.is_object() && row.contains("id") && row["id"].is_string())
            m_fixture->backend.upsertRow(QStringLiteral("memos"), std::move(row));
        else
            pages.push_back(std::move(row));
    }
    std::vector<Json> receipts;
    for (int index = 0; index < kReceipts; ++index)
        receipts.push_back(generator.receiptRow(index, m_userId));
    for (const QString& path : std::as_const(generator.photoPaths))
        m_fixture->backend.putObject(kBucket, path, photoBytes(path), QStringLiteral("image/jpeg"));
    // The handler gets a copy of the pages, since the direct merge below needs them again. It
    // answers from that list alone, so rows put in the backend table are not among its results.
    m_fixture->backend.registerProcedure(QStringLiteral("get_memo_changes"), pagesOf(pages, "id"));
    m_fixture->backend.registerProcedure(QStringLiteral("get_memo_receipt_changes"), pagesOf(receipts, "memo_id"));

    awaitTask(m_program.coordinator->start());

    // Every valid row of every page and of the stream is merged, and nothing that the rules skip.
    QTRY_COMPARE_WITH_TIMEOUT(m_program.storedIds(), generator.keptIds, 60'000);
    // One cached file for each photo path; more would mean that something else was stored, fewer
    // that a download is still missing.
    QTRY_COMPARE_WITH_TIMEOUT(filesBelow(folders.cacheFolder).size(), generator.photoPaths.size(), 60'000);
    for (const LocalMemo& theirs : m_program.rows(kOtherSpace)) {
        QCOMPARE(theirs.content, QStringLiteral("내 글"));
        QCOMPARE(theirs.syncState, QStringLiteral("pending"));
    }
    QSet<QString> storedReceipts;
    for (const LocalMemoReceipt& receipt :
         awaitTask(m_program.database->localMemoReceipts().select(*m_program.database)))
        storedReceipts.insert(receipt.memoId);
    QCOMPARE(storedReceipts, generator.keptReceipts);

    // Only the photos of the rows' own memos were signed.
    for (const LoggedRequest& request : m_fixture->backend.requests(QStringLiteral("/storage/v1/object/sign/"))) {
        // Cutting the prefix with the bucket name leaves the bare storage path, the form that
        // photoPaths holds.
        const QString path = request.path.mid(QStringLiteral("/storage/v1/object/sign/memo-images/").size());
        QVERIFY2(generator.photoPaths.contains(path), qPrintable(path));
    }

    // The list is rebuilt from every stored row.
    LocalMemoList stored;
    LocalMemoReceiptList noReceipts;
    // The callback writes to stored by reference, so stored is declared first and outlives the
    // watch.
    auto watch = m_program.database->watchMemos(kSpace, [&stored](const LocalMemoList& rows) { stored = rows; });
    QTRY_COMPARE(stored.size(), std::size_t(generator.keptIds.size()));
    const QMap<QString, QString> names;
    const QList<MemoPtr> memos = rebuildMemos({stored, noReceipts, names, m_userId, QStringLiteral("나")});
    // Deleted memos stay in the table as rows but are left out of the rebuilt list: 10 kept ids
    // with 3 deleted give 7 memos.
    QCOMPARE(memos.size(), generator.keptIds.size() - generator.deletedIds.size());

    // The same rows straight into the merge, without the remote source's trimming, and every photo of
    // the result through the cache: no file outside the folders is ever stored, copied or read.
    std::vector<RemoteMemoRow> direct;
    for (const Json& entry : pages) {
        // Decoding throws on malformed entries, which are passed over here; rows that decode but
        // name another space are dropped by the check below.
        try {
            RemoteMemoRow row = SupabaseMemoRemoteDataSource::decodeMemoRow(entry);
            if (row.spaceId == kSpace)
                direct.push_back(std::move(row));
        } catch (const std::exception&) {
        }
    }
    // A separate, empty database, but with the program's own photo folders, so that paths are
    // judged against the same places.
    auto directDatabase = AppDatabase::atPath(m_fixture->folder.filePath(QStringLiteral("direct.sqlite")));
    DriftMemoLocalDataSource directLocal(*directDatabase, folders);
    awaitTask(directLocal.mergeRemoteMemos({.fetchedAt = DateTime::nowUtc(), .memos = direct, .spaceId = kSpace}));
    for (const LocalMemo& row : awaitTask(directDatabase->localMemos().select(*directDatabase))) {
        // Looks at the stored JSON itself, before the typed decoding below, so each local_path is
        // checked as it was written.
        for (const Json& photo : decodeJsonObjects(row.attachmentsJson)) {
            if (const std::optional<QString> path = jsonString(photo, "local_path"))
                QVERIFY2(folders.holds(*path), qPrintable(row.id + QStringLiteral(": ") + *path));
        }
        for (const MemoAttachment& photo : decodeMemoAttachments(row.attachmentsJson, row.id)) {
            const std::optional<QString> file =
                awaitTask(m_program.fileCache->resolve(photo, MemoStoragePathOwner{row.spaceId, row.id}));
            QVERIFY(!file || readAll(*file) != "SECRET");
        }
    }
    awaitTask(directDatabase->close());

    // Runs after the direct pass, so it also covers whatever resolve() added to the cache.
    for (const QString& file : filesBelow(folders.cacheFolder))
        QVERIFY2(readAll(file).startsWith("photo of " + kSpace.toUtf8() + '/'), qPrintable(file));
    // The outside file keeps its content and time, its folder gains nothing, and the staging
    // folder still holds just the link made above.
    QCOMPARE(readAll(secret), QByteArray("SECRET"));
    QCOMPARE(QFileInfo(secret).lastModified(), secretTime);
    QCOMPARE(filesBelow(outside), QStringList{secret});
    QCOMPARE(filesBelow(folders.stagingFolder), QStringList{link});
}

QTEST_GUILESS_MAIN(TestMemoSyncHostileRows)
#include "tst_memo_sync_hostile_rows.moc"
