/*
 * Runs memo creation, editing and watching through the local data source on a real SQLite file,
 * and checks the memo row and the outbox command that a write leaves behind. Rows inserted through
 * the fixture set the starting state, a call on the source changes it, and the stored JSON is
 * mostly compared as exact text, so key order and spacing count. Ids made during a call are read
 * back first and put into the expected text. The expected local times hold in a zone nine hours
 * ahead of UTC.
 */
#include "core/database/database_error.h"
#include "local_memo_fixture.h"

#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// The 250 milliseconds separate two precisions: a row keeps whole seconds and reads back 09:05:01,
// while a command payload keeps 09:05:01.250Z.
const DateTime kAt = DateTime::utc(2026, 3, 7, 9, 5, 1, 250);

// New photos get ids that a test cannot predict, so they are read from the stored row. A missing
// photo or id throws instead of giving an empty id that could slip into the expected text.
QString photoIdAt(const LocalMemo& row, std::size_t index)
{
    return QString::fromStdString(Json::parse(row.attachmentsJson.toStdString()).at(index).at("id").get<std::string>());
}

}  // namespace

class TestDriftMemoCrud : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void createWritesRowAndCommand()
    {
        // One photo has an upper-case extension and the other has none, to cover both ways a
        // storage path gets its ending. The reminder is given in local time and the due date in
        // UTC, to cover both conversions.
        LocalMemoFixture fixture;
        awaitTask(fixture.source().createMemo(
            {.attachments = {{QStringLiteral("/staged/a.JPEG"), QStringLiteral("강아지.JPEG"),
                              QStringLiteral("image/jpeg")},
                             {QStringLiteral("/staged/b"), QStringLiteral("b"), QStringLiteral("image/png")}},
             .authorId = kMe,
             .content = QStringLiteral("장보기 🛒"),
             .createdAt = kAt,
             .dueOn = DateTime::utc(2026, 3, 9),
             .remindAt = DateTime::local(2026, 3, 9, 7),
             .spaceId = kSpace}));

        const std::vector<LocalMemo> rows = fixture.memos();
        QCOMPARE(rows.size(), std::size_t{1});
        const LocalMemo& row = rows.front();
        const QString a = photoIdAt(row, 0);
        const QString b = photoIdAt(row, 1);
        // A storage path is space id, memo id, then photo id with the extension of the file name
        // in lower case: a.JPEG is staged, 강아지.JPEG is its name, and the path ends in .jpeg. The
        // name "b" has no extension and gets .jpg, although its type is image/png. The
        // four-argument arg() fills all places in one pass, so inserted text is not searched for
        // further markers.
        const QString photos =
            QString::fromUtf8(
                R"([{"id":"%1","file_name":"강아지.JPEG","content_type":"image/jpeg","local_path":"/staged/a.JPEG",)"
                R"("storage_path":"%3/%4/%1.jpeg"},{"id":"%2","file_name":"b","content_type":"image/png",)"
                R"("local_path":"/staged/b","storage_path":"%3/%4/%2.jpg"}])")
                .arg(a, b, kSpace, row.id);
        QCOMPARE(row.attachmentsJson, photos);
        QCOMPARE(row.spaceId, kSpace);
        QCOMPARE(row.authorId, kMe);
        QCOMPARE(row.content, QStringLiteral("장보기 🛒"));
        QCOMPARE(row.createdAt, DateTime::fromDatabaseSeconds(kAt.toDatabaseSeconds()));
        // The due date went in as midnight UTC on March 9 and reads back as 09:00 local time on
        // the same day. The payload below carries the plain date 2026-03-09.
        QCOMPARE(row.dueOn, OptionalDateTime(DateTime::local(2026, 3, 9, 9)));
        QCOMPARE(row.remindAt, OptionalDateTime(DateTime::local(2026, 3, 9, 7)));
        QCOMPARE(row.itemsJson, QStringLiteral("[]"));
        QCOMPARE(row.sortOrder, 1024.0);
        // Creating a memo counts as its first activity: the time is the creation time, the user is
        // the author, and the activity id is the memo's own id.
        QCOMPARE(row.activityAt, OptionalDateTime(row.createdAt));
        QCOMPARE(row.activityBy, std::optional(kMe));
        QCOMPARE(row.activityId, std::optional(row.id));
        QCOMPARE(row.syncState, QStringLiteral("pending"));
        QVERIFY(!row.doneAt && !row.doneBy && !row.deletedAt && !row.remoteUpdatedAt);

        const std::vector<OutboxCommand> commands = fixture.commands();
        QCOMPARE(commands.size(), std::size_t{1});
        QCOMPARE(commands.front().commandType, QStringLiteral("create"));
        QCOMPARE(commands.front().memoId, row.id);
        QCOMPARE(commands.front().spaceId, kSpace);
        // The command takes the row's time in whole seconds; the milliseconds survive in the
        // payload's created_at.
        QCOMPARE(commands.front().createdAt, row.createdAt);
        QCOMPARE(commands.front().status, QStringLiteral("pending"));
        // The reminder at 07:00 local time on March 9 is 22:00 UTC on March 8. The photo list is
        // the same text as in the row, local paths included, so the command itself says where the
        // files to upload are.
        QCOMPARE(commands.front().payloadJson,
                 QString::fromUtf8(
                     R"({"content":"장보기 🛒","created_at":"2026-03-07T09:05:01.250Z","due_on":"2026-03-09",)"
                     R"("remind_at":"2026-03-08T22:00:00.000Z","attachments":)") +
                     photos + QLatin1Char('}'));
    }

    void createWithoutDatesSendsNulls()
    {
        LocalMemoFixture fixture;
        // A null QString as content must arrive as an empty JSON string, and the dates left out as
        // explicit nulls, not as missing keys.
        awaitTask(
            fixture.source().createMemo({.authorId = kMe, .content = QString(), .createdAt = kAt, .spaceId = kSpace}));
        QCOMPARE(
            fixture.commandTexts(),
            QStringList{QString::fromUtf8(
                R"(create {"content":"","created_at":"2026-03-07T09:05:01.250Z","due_on":null,"remind_at":null,"attachments":[]})")});
    }

    void createPlacesAboveTheTopOpenMemo_data()
    {
        // The new order is the highest open order plus 1024: 3072 gives 4096, and -2048 gives
        // -1024, so the result is not lifted to zero. An empty space counts as 0 and gives 1024.
        QTest::addColumn<QList<double>>("openOrders");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty space") << QList<double>{} << 1024.0;
        QTest::newRow("two open memos") << QList<double>{1024.0, 3072.0} << 4096.0;
        QTest::newRow("negative top") << QList<double>{-2048.0} << -1024.0;
    }

    void createPlacesAboveTheTopOpenMemo()
    {
        QFETCH(QList<double>, openOrders);
        QFETCH(double, expected);
        LocalMemoFixture fixture;
        for (qsizetype i = 0; i < openOrders.size(); ++i)
            fixture.insertMemo(storedMemo(QStringLiteral("open-%1").arg(i), openOrders.at(i)));
        // The done, deleted and other-space memos all lie far above the open ones. Counting any of
        // them would show at once: the done memo, for example, would give 91024.
        LocalMemosCompanion done = storedMemo(QStringLiteral("done"), 90'000.0);
        done.doneAt = DateTime::fromDatabaseSeconds(1'770'000'100);
        fixture.insertMemo(done);
        LocalMemosCompanion deleted = storedMemo(QStringLiteral("deleted"), 80'000.0);
        deleted.deletedAt = DateTime::fromDatabaseSeconds(1'770'000'100);
        fixture.insertMemo(deleted);
        LocalMemosCompanion elsewhere = storedMemo(QStringLiteral("elsewhere"), 70'000.0);
        elsewhere.spaceId = kOtherSpace;
        fixture.insertMemo(elsewhere);

        awaitTask(fixture.source().createMemo(
            {.authorId = kMe, .content = QStringLiteral("새 메모"), .createdAt = kAt, .spaceId = kSpace}));
        // Rows inserted by the fixture queue no command, so the first command belongs to the new
        // memo and tells its id.
        const QString id = fixture.commands().front().memoId;
        QCOMPARE(fixture.memo(id).sortOrder, expected);
    }

    void updateKeepsDropsAndAddsPhotos()
    {
        LocalMemoFixture fixture;
        LocalMemosCompanion row = storedMemo(QStringLiteral("m"));
        // The first item is the memo's headline, recognisable by having the memo's own id. An edit
        // has to rewrite its content along with the memo's and leave its author, its creation time
        // and the other items as they were.
        row.itemsJson = QString::fromUtf8(
            R"([{"id":"m","content":"old","author_id":"user-partner","created_at":"2026-03-01T00:00:00.000Z","done_at":null,"done_by":null},)"
            R"({"id":"i1","content":"우유","author_id":"user-me","created_at":"2026-03-01T00:00:00.000Z","done_at":null,"done_by":null}])");
        // Photo a has a local copy and b has a download address. The edit below keeps a and leaves
        // b out, which is how a removal is expressed.
        row.attachmentsJson = QString::fromUtf8(
            R"([{"id":"a","file_name":"a.jpg","content_type":"image/jpeg","storage_path":"space-1/m/a.jpg","local_path":"/cache/a.jpg"},)"
            R"({"id":"b","file_name":"b.png","content_type":"image/png","storage_path":"space-1/m/b.png","download_url":"signed-address"}])");
        fixture.insertMemo(row);

        // The download address passed with the kept photo is expected in neither the row nor the
        // command.
        awaitTask(fixture.source().updateMemo(
            {.addedAttachments = {{QStringLiteral("/staged/c.webp"), QStringLiteral("c.WEBP"),
                                   QStringLiteral("image/webp")}},
             .content = QStringLiteral("새 글 ✏️"),
             .dueOn = std::nullopt,
             .memoId = QStringLiteral("m"),
             .remindAt = DateTime::utc(2026, 3, 8, 1),
             .retainedAttachments = {{QStringLiteral("a"), QStringLiteral("a.jpg"), QStringLiteral("image/jpeg"),
                                      QStringLiteral("space-1/m/a.jpg"), QStringLiteral("/cache/a.jpg"),
                                      QStringLiteral("signed-address-a")}},
             .spaceId = kSpace,
             .updatedAt = kAt}));

        const LocalMemo updated = fixture.memo(QStringLiteral("m"));
        const QString c = photoIdAt(updated, 1);
        // Kept photos come first and added ones follow, which is why the new photo's id was read
        // at index 1. Its extension is again lower-cased, from c.WEBP to .webp.
        QCOMPARE(updated.attachmentsJson,
                 QString::fromUtf8(
                     R"([{"id":"a","file_name":"a.jpg","content_type":"image/jpeg","storage_path":"space-1/m/a.jpg",)"
                     R"("local_path":"/cache/a.jpg"},{"id":"%1","file_name":"c.WEBP","content_type":"image/webp",)"
                     R"("storage_path":"space-1/m/%1.webp","local_path":"/staged/c.webp"}])")
                     .arg(c));
        QCOMPARE(
            updated.itemsJson,
            QString::fromUtf8(
                R"([{"id":"m","content":"새 글 ✏️","author_id":"user-partner","created_at":"2026-03-01T00:00:00.000Z","done_at":null,"done_by":null},)"
                R"({"id":"i1","content":"우유","author_id":"user-me","created_at":"2026-03-01T00:00:00.000Z","done_at":null,"done_by":null}])"));
        QCOMPARE(updated.content, QStringLiteral("새 글 ✏️"));
        QVERIFY(!updated.dueOn);
        QCOMPARE(updated.remindAt, OptionalDateTime(DateTime::local(2026, 3, 8, 10)));
        QCOMPARE(updated.activityAt, OptionalDateTime(DateTime::fromDatabaseSeconds(kAt.toDatabaseSeconds())));
        // The edit call carries no user id, so the activity goes to the memo's author, here the
        // partner.
        QCOMPARE(updated.activityBy, std::optional(kPartner));
        QCOMPARE(updated.activityId, std::optional(QStringLiteral("m")));
        QCOMPARE(updated.syncState, QStringLiteral("pending"));
        // Editing leaves the memo at its place in the list.
        QCOMPARE(updated.sortOrder, 1024.0);

        // The row and the command differ on purpose: kept photo a loses its local path in the
        // command, while the new photo c keeps one because its file still has to be uploaded.
        // Photo b, found in the old row but not among the kept ones, appears as a removed storage
        // path.
        QCOMPARE(fixture.commandTexts(),
                 QStringList{
                     QString::fromUtf8(
                         R"(update {"content":"새 글 ✏️","due_on":null,"remind_at":"2026-03-08T01:00:00.000Z",)"
                         R"("content_updated_at":"2026-03-07T09:05:01.250Z","attachments":[{"id":"a",)"
                         R"("file_name":"a.jpg","content_type":"image/jpeg","storage_path":"space-1/m/a.jpg"},)"
                         R"({"id":"%1","file_name":"c.WEBP","content_type":"image/webp","storage_path":)"
                         R"("space-1/m/%1.webp","local_path":"/staged/c.webp"}],"removed_attachment_paths":)"
                         R"(["space-1/m/b.png"]})")
                         .arg(c)});
    }

    void updateOfAMissingRowStillQueuesTheCommand()
    {
        // With no local row, the edit neither fails nor creates one, and the command still goes
        // out with the kept photo. The removed paths come from comparing with the old row, so here
        // that list is empty.
        LocalMemoFixture fixture;
        awaitTask(fixture.source().updateMemo(
            {.content = QStringLiteral("글"),
             .memoId = QStringLiteral("gone"),
             .retainedAttachments = {{QStringLiteral("a"), QStringLiteral("a.jpg"), QStringLiteral("image/jpeg"),
                                      QStringLiteral("space-1/gone/a.jpg"), std::nullopt, std::nullopt}},
             .spaceId = kSpace,
             .updatedAt = kAt}));
        QVERIFY(fixture.memos().empty());
        QCOMPARE(
            fixture.commandTexts(),
            QStringList{QStringLiteral(R"(update {"content":"글","due_on":null,"remind_at":null,"content_updated_at":)"
                                       R"("2026-03-07T09:05:01.250Z","attachments":[{"id":"a","file_name":"a.jpg",)"
                                       R"("content_type":"image/jpeg","storage_path":"space-1/gone/a.jpg"}],)"
                                       R"("removed_attachment_paths":[]})")});
    }

    // An edit started just before an item addition must not write back the items it would have
    // read before the addition committed.
    void editAndItemAdditionStartedTogetherBothSurvive()
    {
        LocalMemoFixture fixture;
        fixture.insertMemo(storedMemo(QStringLiteral("m")));
        // A QCoro task starts running when it is called, not when it is awaited, so both
        // operations are under way before the first wait. Awaiting the edit before calling the
        // addition would run them one after the other and test nothing.
        QCoro::Task<> edit = fixture.source().updateMemo(
            {.content = QStringLiteral("고친 글"), .memoId = QStringLiteral("m"), .spaceId = kSpace, .updatedAt = kAt});
        QCoro::Task<> addition = fixture.source().addMemoItem({.content = QStringLiteral("항목"),
                                                               .createdAt = kAt.addSeconds(1),
                                                               .memoId = QStringLiteral("m"),
                                                               .spaceId = kSpace,
                                                               .userId = kMe});
        awaitTask(std::move(edit));
        awaitTask(std::move(addition));
        const JsonObjects items = decodeJsonObjects(fixture.memo(QStringLiteral("m")).itemsJson);
        // Two entries have to be left: the headline with the edited text and the added item. If
        // the edit wrote back an old list, the item would be gone.
        QCOMPARE(items.size(), std::size_t{2});
        QCOMPARE(jsonString(items.front(), "content"), std::optional(QStringLiteral("고친 글")));
        QCOMPARE(jsonString(items.back(), "content"), std::optional(QStringLiteral("항목")));
    }

    void watchReEmitsAfterCommitOnly()
    {
        LocalMemoFixture fixture;
        std::vector<std::size_t> emissions;
        auto watch =
            fixture.source().watchMemos(kSpace, [&](const LocalMemoList& rows) { emissions.push_back(rows.size()); });
        // The first emission reports the empty space. It is awaited before the create, since
        // otherwise the first list could already hold the new memo and the sequence 0, 1 would not
        // be certain.
        QTRY_COMPARE(emissions.size(), std::size_t{1});
        awaitTask(fixture.source().createMemo(
            {.authorId = kMe, .content = QStringLiteral("a"), .createdAt = kAt, .spaceId = kSpace}));
        QTRY_COMPARE(emissions, (std::vector<std::size_t>{0, 1}));

        // The second create now fails while queuing its command. The whole call throws, and
        // watchers must not be shown a second memo that was not committed.
        fixture.failWrites(QStringLiteral("INSERT"), QStringLiteral("outbox_commands"));
        QVERIFY_THROWS_EXCEPTION(
            DatabaseError,
            awaitTask(fixture.source().createMemo(
                {.authorId = kMe, .content = QStringLiteral("b"), .createdAt = kAt, .spaceId = kSpace})));
        // Emissions arrive through the event loop, so a wrong one needs time to show up. Comparing
        // straight away could pass too early.
        QTest::qWait(50);
        QCOMPARE(emissions, (std::vector<std::size_t>{0, 1}));
    }
};

// A core application without a GUI is enough, as the tests need just an event loop. The generated
// moc file is included after it because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDriftMemoCrud)
#include "tst_drift_memo_crud.moc"
