/*
 * Runs the checklist operations of the local data source, adding, editing, ticking and deleting
 * items, and checks what they do to the memo around the items: its done state, reminder, last
 * activity, receipt and queued commands. The helpers at the top build the same JSON text for the
 * starting row and for the expected result, so a comparison covers key order and untouched items
 * too. A non-empty list starts with a headline entry that stands for the memo itself and has its
 * id. Refused operations are checked by comparing database snapshots from before and after.
 */
#include "core/database/database_error.h"
#include "local_memo_fixture.h"

#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// Item times inside the JSON keep the 250 milliseconds, while the time columns of the row and the
// receipt are cut to whole seconds.
const DateTime kAt = DateTime::utc(2026, 3, 7, 9, 5, 1, 250);
const QString kMemo = QStringLiteral("m");

// The headline entry as derived from the stored memo: the memo's id, text, author and creation
// time. The fixture's default of 1'770'000'000 seconds is 2026-02-02T02:40:00Z, so changing that
// default breaks these expectations.
QString headline(const QString& content = QStringLiteral("메모 m"))
{
    return QStringLiteral(
               R"({"id":"m","content":"%1","author_id":"user-partner","created_at":"2026-02-02T02:40:00.000Z",)"
               R"("done_at":null,"done_by":null})")
        .arg(content);
}

QString item(const QString& id, const QString& author, const QString& doneAt = {}, const QString& doneBy = {})
{
    // JSON null has no quotes and a text does, so the quotes are added here and not in the
    // template below.
    const auto nullable = [](const QString& text) {
        return text.isEmpty() ? QStringLiteral("null") : '"' + text + '"';
    };
    return QStringLiteral(R"({"id":"%1","content":"할 일 %1","author_id":"%2","created_at":"2026-03-01T00:00:00.000Z",)"
                          R"("done_at":%3,"done_by":%4})")
        .arg(id, author, nullable(doneAt), nullable(doneBy));
}

// Joined without spaces, since the result is compared as text with the stored column.
QString list(const QStringList& objects)
{
    return '[' + objects.join(',') + ']';
}

// An empty checklist is stored as a bare [] without a headline; with items, the headline is put in
// front. The reminder is set in both cases so that a test can tell whether an operation kept or
// cleared it.
LocalMemosCompanion memoWithItems(const QStringList& checklist, bool done = false)
{
    LocalMemosCompanion row = storedMemo(kMemo);
    row.itemsJson = checklist.isEmpty() ? QStringLiteral("[]") : list(QStringList{headline()} + checklist);
    row.remindAt = DateTime::utc(2026, 3, 8);
    if (done) {
        row.doneAt = DateTime::utc(2026, 3, 6);
        row.doneBy = kPartner;
    }
    return row;
}

}  // namespace

class TestDriftMemoItems : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstItemBringsTheHeadlineAndReopens()
    {
        LocalMemoFixture fixture;
        // The memo starts done and with an empty list, so this one addition has to create the
        // headline, append the item and reopen the memo.
        fixture.insertMemo(memoWithItems({}, true));
        awaitTask(fixture.source().addMemoItem({.content = QStringLiteral("우유 🥛"),
                                                .createdAt = kAt,
                                                .memoId = kMemo,
                                                .spaceId = kSpace,
                                                .userId = kMe}));

        const LocalMemo row = fixture.memo(kMemo);
        // The payload begins with {"item_id":" which is 12 characters long, and a UUID in its
        // usual hyphenated form takes the next 36.
        const QString itemId = fixture.commands().front().payloadJson.mid(12, 36);
        QCOMPARE(
            row.itemsJson,
            list({headline(), QStringLiteral(R"({"id":"%1","content":"우유 🥛","author_id":"user-me","created_at":)"
                                             R"("2026-03-07T09:05:01.250Z","done_at":null,"done_by":null})")
                                  .arg(itemId)}));
        // Reopening clears both the time and the user of completion and keeps the reminder.
        QVERIFY(!row.doneAt && !row.doneBy);
        QCOMPARE(row.remindAt, OptionalDateTime(DateTime::utc(2026, 3, 8).toLocal()));
        QCOMPARE(row.activityAt, OptionalDateTime(DateTime::fromDatabaseSeconds(kAt.toDatabaseSeconds())));
        QCOMPARE(row.activityBy, std::optional(kMe));
        // The activity points at the new item, not at the memo, and names the user who added it.
        QCOMPARE(row.activityId, std::optional(itemId));
        QCOMPARE(row.syncState, QStringLiteral("pending"));

        // Adding an item also writes a receipt for the acting user with the same time, so the
        // user's own change counts as seen.
        const std::vector<LocalMemoReceipt> receipts = fixture.receipts();
        QCOMPARE(receipts.size(), std::size_t{1});
        QCOMPARE(receipts.front().userId, kMe);
        QCOMPARE(receipts.front().spaceId, kSpace);
        QCOMPARE(receipts.front().seenAt, DateTime::fromDatabaseSeconds(kAt.toDatabaseSeconds()));
        // The add command stands alone: reopening the memo queues no command of its own.
        QCOMPARE(fixture.commandTexts(),
                 QStringList{
                     QStringLiteral(
                         R"(add_item {"item_id":"%1","content":"우유 🥛","created_at":"2026-03-07T09:05:01.250Z"})")
                         .arg(itemId)});
    }

    void editTrimsTheOwnItem()
    {
        LocalMemoFixture fixture;
        fixture.insertMemo(memoWithItems({item(QStringLiteral("a"), kMe)}));
        // Whitespace is cut at both ends and kept inside, so "  두부 2모 \n" becomes "두부 2모" in the
        // row as well as in the command.
        awaitTask(fixture.source().updateMemoItem({.content = QStringLiteral("  두부 2모 \n"),
                                                   .itemId = QStringLiteral("a"),
                                                   .memoId = kMemo,
                                                   .spaceId = kSpace,
                                                   .updatedAt = kAt,
                                                   .userId = kMe}));
        const LocalMemo row = fixture.memo(kMemo);
        // Just the text changes. Author, creation time and the open state of the item stay the
        // same.
        QCOMPARE(row.itemsJson,
                 list({headline(),
                       item(QStringLiteral("a"), kMe).replace(QStringLiteral("할 일 a"), QStringLiteral("두부 2모"))}));
        QCOMPARE(row.activityId, std::optional(QStringLiteral("a")));
        QCOMPARE(row.activityBy, std::optional(kMe));
        QCOMPARE(fixture.receipts().size(), std::size_t{1});
        QCOMPARE(fixture.commandTexts(),
                 QStringList{QStringLiteral(
                     R"(update_item {"item_id":"a","content":"두부 2모","updated_at":"2026-03-07T09:05:01.250Z"})")});
    }

    void refusedEditsAndDeletionsWriteNothing_data()
    {
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("itemId");
        QTest::addColumn<QString>("content");
        // The item ids refer to the list built in the test: a belongs to the acting user, b to the
        // partner, m is the headline and zz does not exist. Item a is used where the reason for
        // refusal lies elsewhere, in the done memo or in the blank text.
        QTest::newRow("done memo") << true << QStringLiteral("a") << QStringLiteral("x");
        QTest::newRow("headline item") << false << kMemo << QStringLiteral("x");
        QTest::newRow("another member's item") << false << QStringLiteral("b") << QStringLiteral("x");
        QTest::newRow("missing item") << false << QStringLiteral("zz") << QStringLiteral("x");
        QTest::newRow("blank text") << false << QStringLiteral("a") << QStringLiteral(" \t ");
    }

    void refusedEditsAndDeletionsWriteNothing()
    {
        QFETCH(bool, done);
        QFETCH(QString, itemId);
        QFETCH(QString, content);
        LocalMemoFixture fixture;
        fixture.insertMemo(memoWithItems({item(QStringLiteral("a"), kMe), item(QStringLiteral("b"), kPartner)}, done));
        const QString before = fixture.snapshot();
        // A refusal is silent: the call finishes without an error, so the snapshot is what proves
        // that nothing happened.
        awaitTask(fixture.source().updateMemoItem({.content = content,
                                                   .itemId = itemId,
                                                   .memoId = kMemo,
                                                   .spaceId = kSpace,
                                                   .updatedAt = kAt,
                                                   .userId = kMe}));
        // Deletion takes no text, so in the blank-text case it would be a valid deletion of the
        // user's own item a and would change the snapshot.
        if (!content.trimmed().isEmpty())
            awaitTask(fixture.source().deleteMemoItem(
                {.deletedAt = kAt, .itemId = itemId, .memoId = kMemo, .spaceId = kSpace, .userId = kMe}));
        QCOMPARE(fixture.snapshot(), before);
        QVERIFY(fixture.commands().empty());
    }

    void tickingTheLastOpenItemCompletesTheMemo()
    {
        LocalMemoFixture fixture;
        // Item a is already ticked and b is the last open one. It belongs to the partner, yet the
        // other member may tick it, unlike editing or deleting it.
        fixture.insertMemo(
            memoWithItems({item(QStringLiteral("a"), kMe, QStringLiteral("2026-03-02T00:00:00.000Z"), kMe),
                           item(QStringLiteral("b"), kPartner)}));
        awaitTask(fixture.source().toggleMemoItem(
            {.changedAt = kAt, .itemId = QStringLiteral("b"), .memoId = kMemo, .spaceId = kSpace, .userId = kMe}));

        const LocalMemo row = fixture.memo(kMemo);
        // The headline keeps its nulls even though the memo is now done, so it must not be counted
        // as an open item. Item a keeps its earlier completion time.
        QCOMPARE(row.itemsJson,
                 list({headline(), item(QStringLiteral("a"), kMe, QStringLiteral("2026-03-02T00:00:00.000Z"), kMe),
                       item(QStringLiteral("b"), kPartner, QStringLiteral("2026-03-07T09:05:01.250Z"), kMe)}));
        QCOMPARE(row.doneAt, OptionalDateTime(DateTime::fromDatabaseSeconds(kAt.toDatabaseSeconds())));
        QCOMPARE(row.doneBy, std::optional(kMe));
        // Completing the memo drops its reminder. Ticking is not recorded as activity and writes
        // no receipt, in contrast to adding, editing and deleting.
        QVERIFY(!row.remindAt);
        QVERIFY(!row.activityAt);
        QVERIFY(fixture.receipts().empty());

        const std::vector<OutboxCommand> commands = fixture.commands();
        QCOMPARE(fixture.commandTexts(),
                 (QStringList{QStringLiteral(
                                  R"(toggle_item {"item_id":"b","done":true,"changed_at":"2026-03-07T09:05:01.250Z"})"),
                              QStringLiteral(R"(done {"done_at":"2026-03-07T09:05:01.250Z"})")}));
        // One tick queues two commands with the same creation time, so the sequence number is what
        // keeps the toggle ahead of the completion. Their ids differ, which lets them be told
        // apart.
        QCOMPARE(commands.at(1).sequence, commands.at(0).sequence + 1);
        QCOMPARE(commands.at(1).createdAt, commands.at(0).createdAt);
        QVERIFY(commands.at(0).id != commands.at(1).id);
    }

    void untickingAnItemReopensADoneMemo()
    {
        LocalMemoFixture fixture;
        // The sole item is ticked and the memo done; the partner then unticks an item that the
        // other member wrote and ticked.
        fixture.insertMemo(
            memoWithItems({item(QStringLiteral("a"), kMe, QStringLiteral("2026-03-02T00:00:00.000Z"), kMe)}, true));
        awaitTask(fixture.source().toggleMemoItem(
            {.changedAt = kAt, .itemId = QStringLiteral("a"), .memoId = kMemo, .spaceId = kSpace, .userId = kPartner}));
        const LocalMemo row = fixture.memo(kMemo);
        // Unticking removes both the completion time and the user from the item.
        QCOMPARE(row.itemsJson, list({headline(), item(QStringLiteral("a"), kMe)}));
        QVERIFY(!row.doneAt && !row.doneBy);
        QVERIFY(row.remindAt);
        // Unlike completion, reopening adds no second command; the toggle with done set to false
        // is all that is queued.
        QCOMPARE(fixture.commandTexts(),
                 QStringList{QStringLiteral(
                     R"(toggle_item {"item_id":"a","done":false,"changed_at":"2026-03-07T09:05:01.250Z"})")});
    }

    void togglingAnUnknownItemWritesNothing()
    {
        LocalMemoFixture fixture;
        fixture.insertMemo(memoWithItems({item(QStringLiteral("a"), kMe)}));
        const QString before = fixture.snapshot();
        // An unknown item in an existing memo is ignored without an error, whereas a missing memo
        // makes the same call throw, as the last test shows.
        awaitTask(fixture.source().toggleMemoItem(
            {.changedAt = kAt, .itemId = QStringLiteral("zz"), .memoId = kMemo, .spaceId = kSpace, .userId = kMe}));
        QCOMPARE(fixture.snapshot(), before);
    }

    void deletingTheOnlyItemEmptiesTheList()
    {
        LocalMemoFixture fixture;
        fixture.insertMemo(memoWithItems({item(QStringLiteral("a"), kMe)}));
        awaitTask(fixture.source().deleteMemoItem(
            {.deletedAt = kAt, .itemId = QStringLiteral("a"), .memoId = kMemo, .spaceId = kSpace, .userId = kMe}));
        const LocalMemo row = fixture.memo(kMemo);
        // Once the last real item is gone the headline goes too, so the list returns to the bare
        // [] it had before the first addition.
        QCOMPARE(row.itemsJson, QStringLiteral("[]"));
        QCOMPARE(row.activityId, std::optional(QStringLiteral("a")));
        QCOMPARE(fixture.receipts().size(), std::size_t{1});
        QCOMPARE(fixture.commandTexts(),
                 QStringList{QStringLiteral(R"(delete_item {"item_id":"a","deleted_at":"2026-03-07T09:05:01.250Z"})")});
    }

    void deletingOneOfTwoItemsKeepsTheHeadline()
    {
        LocalMemoFixture fixture;
        fixture.insertMemo(memoWithItems({item(QStringLiteral("a"), kMe), item(QStringLiteral("b"), kPartner)}));
        awaitTask(fixture.source().deleteMemoItem(
            {.deletedAt = kAt, .itemId = QStringLiteral("a"), .memoId = kMemo, .spaceId = kSpace, .userId = kMe}));
        // With b left, the headline stays in front, and the partner's item is carried over
        // unchanged.
        QCOMPARE(fixture.memo(kMemo).itemsJson, list({headline(), item(QStringLiteral("b"), kPartner)}));
    }

    void aMissingMemoFailsEveryItemOperation()
    {
        LocalMemoFixture fixture;
        auto& source = fixture.source();
        const QString gone = QStringLiteral("gone");
        // The fields are given by position, in the order of the named initialisers used above.
        // Several neighbours are all strings, so reordering a struct would swap values here
        // without a compile error.
        QVERIFY_THROWS_EXCEPTION(DatabaseNoSingleRowError,
                                 awaitTask(source.addMemoItem({QStringLiteral("x"), kAt, gone, kSpace, kMe})));
        QVERIFY_THROWS_EXCEPTION(
            DatabaseNoSingleRowError,
            awaitTask(source.updateMemoItem({QStringLiteral("x"), QStringLiteral("a"), gone, kSpace, kAt, kMe})));
        QVERIFY_THROWS_EXCEPTION(DatabaseNoSingleRowError,
                                 awaitTask(source.toggleMemoItem({kAt, QStringLiteral("a"), gone, kSpace, kMe})));
        QVERIFY_THROWS_EXCEPTION(DatabaseNoSingleRowError,
                                 awaitTask(source.deleteMemoItem({kAt, QStringLiteral("a"), gone, kSpace, kMe})));
        // The database started empty, so an empty snapshot shows that the failed calls left no
        // receipt or command behind either.
        QVERIFY(fixture.snapshot().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDriftMemoItems)
#include "tst_drift_memo_items.moc"
