/*
 * Tests how stored memo rows become the list of immutable memo records, and how pending local
 * changes are laid over that list. The rebuild tests start from a plain stored row, alter the
 * fields under test and pass it through rebuildMemos with fixed user details. Table-driven tests
 * take their cases from a matching _data slot. The reflection and projection tests skip stored
 * rows and build records straight from fields. Where reuse matters, records are compared by
 * pointer, so an equal copy does not count as the same memo.
 */
#include "features/memos/data/memo_projection.h"
#include "features/memos/data/memo_rebuild.h"
#include "features/memos/memo_fixtures.h"

#include <QRegularExpression>
#include <QTest>

#include <functional>

using namespace orsel;
using orsel::test::checklistItem;
using orsel::test::fixtureTime;
using orsel::test::memoWithItems;
using orsel::test::openMemoFields;

using MemoChange = std::function<void(MemoFields&)>;
using AuthorNames = QMap<QString, QString>;
Q_DECLARE_METATYPE(MemoChange)

namespace {

// The user every rebuild here runs as. The default name map has no entry for this id, so memos by
// this author get their name from kMyName.
const QString kMe = QStringLiteral("me");
const QString kMyName = QStringLiteral("나");

// Baseline row that decodes without complaint: open, not deleted, with no activity of its own.
// Tests copy it and set just the fields they are about.
LocalMemo row(const QString& id, const QString& authorId = QStringLiteral("partner"))
{
    LocalMemo memo;
    memo.id = id;
    memo.spaceId = QStringLiteral("space");
    memo.authorId = authorId;
    memo.content = QStringLiteral("장보기 🛒");
    memo.createdAt = DateTime::fromDatabaseSeconds(1'780'000'000);
    // Both columns need a real empty list. Empty text is not a list to the decoder, which would
    // log a debug line for it, as the "empty text" case below shows.
    memo.itemsJson = QStringLiteral("[]");
    memo.attachmentsJson = QStringLiteral("[]");
    memo.sortOrder = 3.0;
    memo.syncState = QStringLiteral("synced");
    return memo;
}

// A receipt that belongs to kMe, so tests using it vary just the memo and the time.
LocalMemoReceipt receipt(const QString& memoId, std::int64_t seenSeconds)
{
    return LocalMemoReceipt{.memoId = memoId,
                            .spaceId = QStringLiteral("space"),
                            .userId = kMe,
                            .seenAt = DateTime::fromDatabaseSeconds(seenSeconds),
                            .remoteUpdatedAt = std::nullopt};
}

// Rebuilds without a previous list, so there are no earlier records to reuse. The default names
// cover "partner" alone; pass a map of your own to test other authors.
QList<MemoPtr> rebuild(const LocalMemoList& rows, const LocalMemoReceiptList& receipts = {},
                       const QMap<QString, QString>& names = {{QStringLiteral("partner"), QStringLiteral("지수")}})
{
    return rebuildMemos(MemoRebuildInput{
        .rows = rows, .receipts = receipts, .authorNames = names, .currentUserId = kMe, .currentUserName = kMyName});
}

// Gives null unless exactly one memo comes back, so a dropped row shows up as a null pointer.
// Callers that expect trouble check it with QVERIFY before dereferencing.
MemoPtr rebuildOne(const LocalMemo& memo)
{
    const QList<MemoPtr> memos = rebuild({memo});
    return memos.size() == 1 ? memos.first() : nullptr;
}

// Builds a record directly from the open fixture's fields, without a stored row. Two calls with
// the same change give separate records with equal values, which lets tests tell equality from
// identity.
MemoPtr withFields(const MemoChange& change, const QString& id = QStringLiteral("m1"))
{
    MemoFields fields = openMemoFields(id);
    change(fields);
    return Memo::create(std::move(fields));
}

// Reduces a list to its ids, so that order, omissions and extras are checked in one comparison.
QStringList ids(const QList<MemoPtr>& memos)
{
    QStringList result;
    for (const MemoPtr& memo : memos)
        result.append(memo->id());
    return result;
}

}  // namespace

// Qt Test runs the private slots as tests and pairs name_data() with name() by spelling. Renaming
// one half of a pair leaves the other without its table, and QFETCH then fails.
class TestMemoRebuild : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void authorName_data();
    void authorName();
    void keepsRowOrderAndLeavesOutDeletedRows();
    void seenTimesComeFromTheLatestReceipt();
    void activityFallsBackToCreation();
    void copiesRowValues();
    void decodesItems_data();
    void decodesItems();
    void decodesPhotos_data();
    void decodesPhotos();
    void unreadableEntriesNeverStopTheList();
    void unchangedMemosKeepTheirRecords();

    void reflection_data();
    void reflection();
    void projectionsTakeTheirMemosPlace();
};

// String literals streamed into a row are stored as QString, decoded as UTF-8, so they fit the
// QString columns. The map has to be passed as exactly the column's type.
void TestMemoRebuild::authorName_data()
{
    QTest::addColumn<QString>("authorId");
    QTest::addColumn<AuthorNames>("names");
    QTest::addColumn<QString>("expected");

    const QMap<QString, QString> members{{QStringLiteral("partner"), QStringLiteral("지수 🌸")}};
    QTest::newRow("member") << "partner" << members << "지수 🌸";
    // Someone absent from the name map gets the label for a departed user, while the memo keeps
    // the real author id.
    QTest::newRow("former member") << "stranger" << members << "탈퇴한 사용자";
    // The current user's own name is a fallback for a missing entry. When the map does name them,
    // as in the next case, the map wins: "민준" rather than "나".
    QTest::newRow("own memo without member entry") << kMe << members << kMyName;
    QTest::newRow("own memo with member entry")
        << kMe << QMap<QString, QString>{{kMe, QStringLiteral("민준")}} << "민준";
    // The deleted-account id is recognised before the name map is consulted, so the entry "x" has
    // no effect.
    QTest::newRow("deleted account even when named")
        << "__deleted_user__" << QMap<QString, QString>{{QStringLiteral("__deleted_user__"), QStringLiteral("x")}}
        << "탈퇴한 사용자";
    // What counts is whether the key exists, not whether the name has text. A present but empty
    // name must not turn into the departed-user label. QString compares null and empty as equal,
    // so the expected "" matches.
    QTest::newRow("empty name kept") << "partner" << QMap<QString, QString>{{QStringLiteral("partner"), QString()}}
                                     << "";
    QTest::newRow("no names at all") << "partner" << QMap<QString, QString>{} << "탈퇴한 사용자";
}

void TestMemoRebuild::authorName()
{
    QFETCH(QString, authorId);
    QFETCH(AuthorNames, names);
    QFETCH(QString, expected);

    const QList<MemoPtr> memos = rebuild({row(QStringLiteral("m1"), authorId)}, {}, names);
    QCOMPARE(memos.size(), 1);
    QCOMPARE(memos.first()->authorName(), expected);
    QCOMPARE(memos.first()->authorId(), authorId);
}

// Passing the previous list lets rebuildMemos hand back the same pointer for a memo whose inputs
// did not change. These checks fix which changes must yield a new record and which must not.
void TestMemoRebuild::unchangedMemosKeepTheirRecords()
{
    // Has to equal the default names used by rebuild(). Otherwise the second pass would see
    // renamed authors and the partner's records would not be reused.
    const QMap<QString, QString> names{{QStringLiteral("partner"), QStringLiteral("지수")}};
    // The previous list is passed by address, so it must outlive the call; `first` lives until the
    // end of the test.
    const auto again = [&](const LocalMemoList& rows, const LocalMemoReceiptList& receipts,
                           const QList<MemoPtr>& previous, const QMap<QString, QString>& authorNames) {
        return rebuildMemos(MemoRebuildInput{.rows = rows,
                                             .receipts = receipts,
                                             .authorNames = authorNames,
                                             .currentUserId = kMe,
                                             .currentUserName = kMyName,
                                             .previous = &previous});
    };
    const LocalMemoList rows{row(QStringLiteral("a")), row(QStringLiteral("b")), row(QStringLiteral("c"), kMe)};
    const QList<MemoPtr> first = rebuild(rows);

    const QList<MemoPtr> same = again(rows, {}, first, names);
    // Compares pointers, so a freshly built list with identical contents would fail here.
    QCOMPARE(same, first);

    // b edited, a seen, c moved to the top, d new; only c is still the record it was.
    LocalMemo edited = rows.at(1);
    edited.content = QStringLiteral("장보기 🛒 우유");
    const QList<MemoPtr> changed =
        again({rows.at(2), rows.at(0), edited, row(QStringLiteral("d"))}, {receipt(QStringLiteral("a"), 1'780'000'050)},
              first, names);
    QCOMPARE(ids(changed), QStringList({"c", "a", "b", "d"}));
    // c sat at index 2 and now sits at index 0, yet keeps its record. Reuse therefore has to look
    // up by id, not by position, and a move alone is not a change.
    QCOMPARE(changed.at(0), first.at(2));
    // Starts at 1 to pass over c. The rest are a with its new receipt, b with new content and d,
    // which had no earlier record.
    for (qsizetype i = 1; i < changed.size(); ++i)
        QVERIFY(!first.contains(changed.at(i)));
    QCOMPARE(changed.at(2)->content(), QStringLiteral("장보기 🛒 우유"));

    // A member's new name is a change of every memo of theirs.
    const QList<MemoPtr> renamed = again(rows, {}, first, {{QStringLiteral("partner"), QStringLiteral("지수 🌸")}});
    // The rows are untouched here; the author name is part of the record, so a and b must be
    // rebuilt. c belongs to kMe and its name comes from kMyName, so it stays.
    QVERIFY(renamed.at(0) != first.at(0) && renamed.at(1) != first.at(1));
    QCOMPARE(renamed.at(2), first.at(2));
    QCOMPARE(renamed.at(0)->authorName(), QStringLiteral("지수 🌸"));
}

// The expected c, a is input order and not alphabetical, so a rebuild that sorted by id would
// fail. A set deletedAt is enough to drop the row.
void TestMemoRebuild::keepsRowOrderAndLeavesOutDeletedRows()
{
    LocalMemo deleted = row(QStringLiteral("b"));
    deleted.deletedAt = DateTime::fromDatabaseSeconds(1'780'000'100);
    const QList<MemoPtr> memos = rebuild({row(QStringLiteral("c")), deleted, row(QStringLiteral("a"))});
    QCOMPARE(ids(memos), QStringList({"c", "a"}));
    QVERIFY(rebuild({}).isEmpty());
}

void TestMemoRebuild::seenTimesComeFromTheLatestReceipt()
{
    // Two receipts for m1 must collapse into one entry holding the later time, ending in 020
    // rather than 010. The receipt for "other" matches no row and must not leak into m2.
    const QList<MemoPtr> memos =
        rebuild({row(QStringLiteral("m1")), row(QStringLiteral("m2"))},
                {receipt("m1", 1'780'000'010), receipt("other", 5), receipt("m1", 1'780'000'020)});
    QCOMPARE(memos.at(0)->seenAt(), (QMap<QString, DateTime>{{kMe, DateTime::fromDatabaseSeconds(1'780'000'020)}}));
    QVERIFY(memos.at(1)->seenAt().isEmpty());
    // Without a receipt from kMe, a memo written by the partner counts as new.
    QCOMPARE(memos.at(1)->stateFor(kMe), MemoViewState::newMemo);
}

// A row without activity values takes them from its creation: the time from createdAt, the person
// from authorId and the id from the memo itself. Stored values replace all three.
void TestMemoRebuild::activityFallsBackToCreation()
{
    const MemoPtr fallback = rebuildOne(row(QStringLiteral("m1")));
    QCOMPARE(fallback->activityAt(), fallback->createdAt());
    QCOMPARE(fallback->activityBy(), QStringLiteral("partner"));
    QCOMPARE(fallback->activityId(), QStringLiteral("m1"));

    LocalMemo touched = row(QStringLiteral("m1"));
    touched.activityAt = DateTime::fromDatabaseSeconds(1'780'000'500);
    touched.activityBy = kMe;
    touched.activityId = QStringLiteral("item-1");
    const MemoPtr memo = rebuildOne(touched);
    QCOMPARE(memo->activityAt(), DateTime::fromDatabaseSeconds(1'780'000'500));
    QCOMPARE(memo->activityBy(), kMe);
    QCOMPARE(memo->activityId(), QStringLiteral("item-1"));
}

void TestMemoRebuild::copiesRowValues()
{
    LocalMemo stored = row(QStringLiteral("m1"));
    stored.content = QString();
    // Due dates are stored as UTC midnight of their day and shown as that day's local midnight.
    stored.dueOn = DateTime::fromDatabaseSeconds(DateTime::utc(2026, 5, 30).toDatabaseSeconds());
    stored.remindAt = DateTime::fromDatabaseSeconds(1'780'050'000);
    stored.doneAt = DateTime::fromDatabaseSeconds(1'780'060'000);
    stored.doneBy = kMe;
    stored.sortOrder = -2.5;
    const MemoPtr memo = rebuildOne(stored);
    QCOMPARE(memo->content(), QString());
    QCOMPARE(memo->createdAt(), stored.createdAt);
    // The calendar day is carried over, not the instant. At UTC-4, midnight UTC on 30 May is 20:00
    // on 29 May, so a plain conversion would show the wrong day.
    QCOMPARE(memo->dueOn(), OptionalDateTime(DateTime::local(2026, 5, 30)));
    QCOMPARE(memo->remindAt(), stored.remindAt);
    QCOMPARE(memo->doneAt(), stored.doneAt);
    QCOMPARE(memo->doneBy(), stored.doneBy);
    QCOMPARE(memo->sortOrder(), -2.5);
}

void TestMemoRebuild::decodesItems_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("expectedIds");
    QTest::addColumn<QString>("expectedAuthor");
    QTest::addColumn<bool>("firstDone");
    QTest::addColumn<QString>("debugLine");

    // Shared by the cases that expect items, because decodesItems() compares the first item's
    // creation time with 09:00 UTC on 1 May 2026. In the templates arg() fills every %1, including
    // both in the two-entry case.
    const QString created = QStringLiteral(R"("created_at":"2026-05-01T09:00:00.000Z")");
    QTest::newRow("full item")
        << QStringLiteral(
               R"([{"id":"i1","content":"우유 🥛",%1,"author_id":"me","done_at":"2026-05-01T10:00:00Z","done_by":"me"}])")
               .arg(created)
        << QStringList{"i1"} << "me" << true << "";
    // A missing author is stored as the deleted-account id, which the name lookup above turns into
    // the departed-user label. A null done_at leaves the item open.
    QTest::newRow("no author is the deleted user")
        << QStringLiteral(R"([{"id":"i1","content":"",%1,"done_at":null}])").arg(created) << QStringList{"i1"}
        << "__deleted_user__" << false << "";
    QTest::newRow("non-objects skipped quietly")
        << QStringLiteral(R"([1,"x",null,{"id":"i2","content":"빵",%1}])").arg(created) << QStringList{"i2"}
        << "__deleted_user__" << false << "";
    QTest::newRow("empty list") << "[]" << QStringList{} << "" << false << "";
    // The number in the message is the entry's position in the stored array, counted from 0.
    // Dropping entry 0 must not affect i2 behind it.
    QTest::newRow("missing id left out")
        << QStringLiteral(R"([{"content":"a",%1},{"id":"i2","content":"b",%1}])").arg(created) << QStringList{"i2"}
        << "__deleted_user__" << false << "left out unreadable item entry 0";
    QTest::newRow("content of the wrong kind left out")
        << QStringLiteral(R"([{"id":"i1","content":5,%1}])").arg(created) << QStringList{} << "" << false
        << "left out unreadable item entry 0";
    QTest::newRow("unparsable creation time left out")
        << QStringLiteral(R"([{"id":"i1","content":"a","created_at":"어제"}])") << QStringList{} << "" << false
        << "left out unreadable item entry 0";
    // When the column as a whole is not a JSON array there is no entry to name, so the message
    // speaks of the column. The memo itself still appears, with no items.
    QTest::newRow("object instead of list")
        << QStringLiteral(R"({"id":"i1"})") << QStringList{} << "" << false << "item column is not a list";
    QTest::newRow("broken text") << QStringLiteral("[{") << QStringList{} << "" << false << "item column is not a list";
    QTest::newRow("empty text") << QString() << QStringList{} << "" << false << "item column is not a list";
}

void TestMemoRebuild::decodesItems()
{
    QFETCH(QString, json);
    QFETCH(QStringList, expectedIds);
    QFETCH(QString, expectedAuthor);
    QFETCH(bool, firstDone);
    QFETCH(QString, debugLine);

    // Must come before the rebuild that logs the line. ignoreMessage also makes the test fail if
    // the message does not arrive. The pattern matches part of a message, so the leading memo id
    // need not be given.
    if (!debugLine.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QRegularExpression::escape(debugLine)));
    LocalMemo stored = row(QStringLiteral("m1"));
    stored.itemsJson = json;
    const MemoPtr memo = rebuildOne(stored);
    QVERIFY(memo);
    QStringList itemIds;
    for (const MemoItem& item : memo->items())
        itemIds.append(item.id);
    QCOMPARE(itemIds, expectedIds);
    // first() requires a non-empty list. In rows without expected ids, the author and done columns
    // are fillers.
    if (!expectedIds.isEmpty()) {
        QCOMPARE(memo->items().first().authorId, expectedAuthor);
        QCOMPARE(memo->items().first().isDone(), firstDone);
        QCOMPARE(memo->items().first().createdAt, DateTime::utc(2026, 5, 1, 9));
    }
}

void TestMemoRebuild::decodesPhotos_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("storagePath");
    // Optional columns separate "no value" from empty text. Their cells must be spelled as
    // std::optional<QString>, since a bare literal would be stored as QString and not match the
    // column type.
    QTest::addColumn<std::optional<QString>>("localPath");
    QTest::addColumn<std::optional<QString>>("downloadUrl");
    QTest::addColumn<QString>("debugLine");

    // An id is all a photo needs. The name and content type have defaults, the storage path
    // becomes empty, and the two optional fields stay unset.
    QTest::newRow("defaults") << R"([{"id":"p1"}])" << 1 << "사진"
                              << "image/jpeg"
                              << "" << std::optional<QString>() << std::optional<QString>() << "";
    QTest::newRow("full photo")
        << R"([{"id":"p1","file_name":"가족 사진 👪.png","content_type":"image/png","storage_path":"s/m1/p1.png","local_path":"/tmp/p1.png","download_url":"http://127.0.0.1/p1"}])"
        << 1 << "가족 사진 👪.png"
        << "image/png"
        << "s/m1/p1.png" << std::optional<QString>("/tmp/p1.png") << std::optional<QString>("http://127.0.0.1/p1")
        << "";
    // The surviving photo is p2, so the expected values are its defaults and not the dropped
    // entry's "a.jpg".
    QTest::newRow("missing id left out") << R"([{"file_name":"a.jpg"},{"id":"p2"}])" << 1 << "사진"
                                         << "image/jpeg"
                                         << "" << std::optional<QString>() << std::optional<QString>()
                                         << "left out unreadable photo entry 0";
    QTest::newRow("not a list") << R"("p1")" << 0 << ""
                                << ""
                                << "" << std::optional<QString>() << std::optional<QString>()
                                << "photo column is not a list";
}

void TestMemoRebuild::decodesPhotos()
{
    QFETCH(QString, json);
    QFETCH(int, count);
    QFETCH(QString, debugLine);

    if (!debugLine.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QRegularExpression::escape(debugLine)));
    LocalMemo stored = row(QStringLiteral("m1"));
    stored.attachmentsJson = json;
    const MemoPtr memo = rebuildOne(stored);
    QVERIFY(memo);
    QCOMPARE(memo->attachments().size(), count);
    // With no photo to read, the remaining columns are fillers and first() would be called on an
    // empty list.
    if (count == 0)
        return;
    const MemoAttachment& photo = memo->attachments().first();
    // QTEST fetches the expected value from the named column itself, which is why these columns
    // have no QFETCH above.
    QTEST(photo.fileName, "fileName");
    QTEST(photo.contentType, "contentType");
    QTEST(photo.storagePath, "storagePath");
    QTEST(photo.localPath, "localPath");
    QTEST(photo.downloadUrl, "downloadUrl");
}

// One memo has a bad entry in both columns. It must keep its place between its neighbours and
// still show the item that can be read.
void TestMemoRebuild::unreadableEntriesNeverStopTheList()
{
    LocalMemo broken = row(QStringLiteral("broken"));
    // i1 lacks both content and a creation time and is dropped; i2 is complete and stays.
    broken.itemsJson =
        QStringLiteral(R"([{"id":"i1"},{"id":"i2","content":"ok","created_at":"2026-05-01T09:00:00Z"}])");
    broken.attachmentsJson = QStringLiteral(R"([{"file_name":3}])");
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Memo broken: left out unreadable item entry 0"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Memo broken: left out unreadable photo entry 0"));
    const QList<MemoPtr> memos = rebuild({row(QStringLiteral("first")), broken, row(QStringLiteral("last"))});
    QCOMPARE(ids(memos), QStringList({"first", "broken", "last"}));
    QCOMPARE(memos.at(1)->items().size(), 1);
    QCOMPARE(memos.at(1)->items().first().id, QStringLiteral("i2"));
    QVERIFY(memos.at(1)->attachments().isEmpty());
}

// Decides when a stored memo has caught up with a projected one, so that the projection can go.
// Equality would be too strict, since stored times and unrelated fields may differ from the local
// guess.
void TestMemoRebuild::reflection_data()
{
    QTest::addColumn<MemoPtr>("projected");
    QTest::addColumn<MemoPtr>("stored");
    QTest::addColumn<bool>("reflected");

    const DateTime done = fixtureTime(60);
    const MemoPtr open = withFields([](MemoFields&) {});
    const MemoPtr doneMemo = withFields([&](MemoFields& f) {
        f.doneAt = done;
        f.doneBy = kMe;
    });
    QTest::newRow("same") << open << withFields([](MemoFields&) {}) << true;
    QTest::newRow("done versus open") << doneMemo << open << false;
    QTest::newRow("open versus done") << open << doneMemo << false;
    // Done is compared as a yes or no. The projected time is fixtureTime(60) and the stored one
    // fixtureTime(999) with no doneBy, and that still counts as reflected.
    QTest::newRow("done time value ignored")
        << doneMemo << withFields([&](MemoFields& f) { f.doneAt = fixtureTime(999); }) << true;
    QTest::newRow("sort order differs") << open << withFields([](MemoFields& f) { f.sortOrder = 1.0; }) << false;
    QTest::newRow("content, seen and activity ignored") << open << withFields([&](MemoFields& f) {
        f.content = QStringLiteral("다른 글 ✨");
        f.seenAt.insert(kMe, done);
        f.activityAt = done;
        f.activityBy = kMe;
        f.activityId = QStringLiteral("x");
    }) << true;

    const MemoItem openItem = checklistItem(QStringLiteral("i1"), kMe);
    const MemoItem doneItem = checklistItem(QStringLiteral("i1"), kMe, done);
    const MemoItem extra = checklistItem(QStringLiteral("i2"), kMe);
    QTest::newRow("item done state matches")
        << memoWithItems(QStringLiteral("m1"), {doneItem})
        << memoWithItems(QStringLiteral("m1"), {checklistItem(QStringLiteral("i1"), kMe, fixtureTime(5))}) << true;
    QTest::newRow("item done state differs")
        << memoWithItems(QStringLiteral("m1"), {doneItem}) << memoWithItems(QStringLiteral("m1"), {openItem}) << false;
    // The item check runs one way: projected items must be found in the stored memo, so a missing
    // i2 fails. The reverse case below passes, because additional stored items do not contradict
    // the projection.
    QTest::newRow("item missing") << memoWithItems(QStringLiteral("m1"), {openItem, extra})
                                  << memoWithItems(QStringLiteral("m1"), {openItem}) << false;
    QTest::newRow("extra stored item") << memoWithItems(QStringLiteral("m1"), {openItem})
                                       << memoWithItems(QStringLiteral("m1"), {openItem, extra}) << true;
}

void TestMemoRebuild::reflection()
{
    QFETCH(MemoPtr, projected);
    QFETCH(MemoPtr, stored);
    QTEST(OptimisticMemoMutation{projected}.isReflectedBy(*stored), "reflected");
}

// Covers three fates of a pending change: still waiting (b), already stored (c) and without a
// stored memo (gone).
void TestMemoRebuild::projectionsTakeTheirMemosPlace()
{
    const MemoPtr a = withFields([](MemoFields&) {}, QStringLiteral("a"));
    const MemoPtr b = withFields([](MemoFields&) {}, QStringLiteral("b"));
    const MemoPtr c = withFields([](MemoFields&) {}, QStringLiteral("c"));
    const MemoPtr projectedB = b->markDone(kMe, fixtureTime(10));
    // The stored c already counts as having this sort order, so the change is reflected from the
    // start and the stored record must be shown, not this copy.
    const MemoPtr reflectedC = c->withSortOrder(0.0);
    const MemoPtr projectedGone = withFields([](MemoFields&) {}, QStringLiteral("gone"))->markDone(kMe, fixtureTime(1));

    OptimisticMemoMutations mutations{
        {QStringLiteral("b"), std::make_shared<const OptimisticMemoMutation>(OptimisticMemoMutation{projectedB})},
        {QStringLiteral("c"), std::make_shared<const OptimisticMemoMutation>(OptimisticMemoMutation{reflectedC})},
        {QStringLiteral("gone"), std::make_shared<const OptimisticMemoMutation>(OptimisticMemoMutation{projectedGone})},
    };
    // The map is changed by the call, not just read. b is swapped for its projection in place, c's
    // entry is erased, and "gone" adds nothing to the list but keeps its entry.
    const QList<MemoPtr> shown = applyOptimisticMutations({a, b, c}, mutations);
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown.at(0), a);
    QCOMPARE(shown.at(1), projectedB);
    QCOMPARE(shown.at(2), c);
    // The inner parentheses keep the comma in the braces from splitting the macro's arguments.
    QCOMPARE(QSet<QString>(mutations.keyBegin(), mutations.keyEnd()), (QSet<QString>{"b", "gone"}));

    // Once the row shows the done state, the projection lets go.
    const MemoPtr storedDoneB = b->markDone(kMe, fixtureTime(30));
    // Depends on b's entry surviving the first call. The stored done time, 30, differs from the
    // projected 10, yet the stored record is shown and the entry is erased.
    QCOMPARE(applyOptimisticMutations({a, storedDoneB}, mutations).at(1), storedDoneB);
    QVERIFY(!mutations.contains(QStringLiteral("b")));

    // replaceMemo matches by id and keeps the position. With no match the list comes back
    // unchanged; the memo is not appended.
    QCOMPARE(replaceMemo({a, b}, projectedB), (QList<MemoPtr>{a, projectedB}));
    QCOMPARE(replaceMemo({a}, projectedB), (QList<MemoPtr>{a}));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestMemoRebuild)
#include "tst_memo_rebuild.moc"
