/*
 * Checks the memo changes that move state rather than text: seen, done, reopen and delete. Each
 * slot stores at most one memo, calls one or two source methods with the fixed time kAt, and then
 * looks at the memo row, the reader's receipt or the queued command. The helpers above the class
 * build stored and expected items alike, since items are compared as text. A missing memo row is a
 * case of its own, and the methods differ there: seen, done and delete still queue a command,
 * reopen throws.
 */
#include "core/database/database_error.h"
#include "local_memo_fixture.h"

#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// The 250 ms show where precision is lost: commands carry 01.250, database columns hold whole
// seconds.
const DateTime kAt = DateTime::utc(2026, 3, 7, 9, 5, 1, 250);
const QString kMemo = QStringLiteral("m");

// A time as it reads back from the database: kAt, 09:05:01.250, becomes 09:05:01. Expected column
// values go through here, or the fraction would make them differ.
DateTime stored(const DateTime& time)
{
    return DateTime::fromDatabaseSeconds(time.toDatabaseSeconds());
}

// An empty doneAt gives an unticked item with null in both done fields. Other text goes in as it
// is, which lets a case store a time that cannot be parsed. The id doubles as the content.
QString doneItem(const QString& id, const QString& doneAt)
{
    return QStringLiteral(R"({"id":"%1","content":"%1","author_id":"user-me","created_at":"2026-03-01T00:00:00.000Z",)"
                          R"("done_at":%2,"done_by":%3})")
        .arg(id, doneAt.isEmpty() ? QStringLiteral("null") : '"' + doneAt + '"',
             doneAt.isEmpty() ? QStringLiteral("null") : QStringLiteral("\"user-me\""));
}

// Puts the memo's own entry, which shares the id m and is unticked, in front of the checklist.
QString itemsWith(const QStringList& checklist)
{
    return '[' +
           (QStringList{QStringLiteral(R"({"id":"m","content":"메모 m","author_id":"user-partner","created_at":)"
                                       R"("2026-02-02T02:40:00.000Z","done_at":null,"done_by":null})")} +
            checklist)
               .join(',') +
           ']';
}

LocalMemosCompanion doneMemo(const QStringList& checklist)
{
    LocalMemosCompanion row = storedMemo(kMemo);
    // An empty checklist gives an empty array here, without even the memo's own entry.
    row.itemsJson = checklist.isEmpty() ? QStringLiteral("[]") : itemsWith(checklist);
    row.doneAt = DateTime::utc(2026, 3, 6);
    row.doneBy = kMe;
    // The activity is older than the completion and belongs to the partner, so a reopen that
    // touched it would show.
    row.activityAt = DateTime::utc(2026, 3, 1);
    row.activityBy = kPartner;
    row.activityId = kMemo;
    return row;
}

}  // namespace

class TestDriftMemoState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void seenMovesTheReceiptAndKeepsTheMergedTime()
    {
        LocalMemoFixture fixture;
        fixture.insertMemo(storedMemo(kMemo));
        // Goes straight into the table, to stand for a receipt that an earlier merge left with its
        // backend time.
        awaitTask(fixture.database().localMemoReceipts().insert(
            fixture.database(), LocalMemoReceiptsCompanion{.memoId = kMemo,
                                                           .spaceId = kSpace,
                                                           .userId = kMe,
                                                           .seenAt = DateTime::utc(2026, 3, 1),
                                                           .remoteUpdatedAt = DateTime::utc(2026, 3, 2)}));
        awaitTask(fixture.source().markSeen({.memoId = kMemo, .seenAt = kAt, .spaceId = kSpace, .userId = kMe}));

        const std::vector<LocalMemoReceipt> receipts = fixture.receipts();
        // Still one: the mark updates the receipt of this memo and user instead of adding a
        // second.
        QCOMPARE(receipts.size(), std::size_t{1});
        QCOMPARE(receipts.front().seenAt, stored(kAt));
        // Midnight UTC is written as 09:00 local, so this holds in a zone nine hours ahead of UTC.
        // The backend's time must survive the mark because later receipt merges compare against
        // it.
        QCOMPARE(receipts.front().remoteUpdatedAt, OptionalDateTime(DateTime::local(2026, 3, 2, 9)));
        LocalMemo seen = fixture.memo(kMemo);
        QCOMPARE(seen.syncState, QStringLiteral("pending"));
        QCOMPARE(seen.content, QStringLiteral("메모 m"));
        // Seeing a memo neither counts as activity nor completes it.
        QVERIFY(!seen.activityAt && !seen.doneAt);
        QCOMPARE(fixture.commandTexts(), QStringList{QStringLiteral(R"(seen {"seen_at":"2026-03-07T09:05:01.250Z"})")});
    }

    void theReceiptWatchHearsOfASeenMark()
    {
        LocalMemoFixture fixture;
        fixture.insertMemo(storedMemo(kMemo));
        // Declared before the watch handle, so it is still alive when the handle is destroyed.
        std::vector<std::size_t> emissions;
        auto watch = fixture.source().watchReceipts(
            {kSpace, kMe}, [&](const LocalMemoReceiptList& receipts) { emissions.push_back(receipts.size()); });
        // The empty first list has to arrive before the mark, or the first emission could already
        // hold the receipt. QTRY_COMPARE keeps the event loop running while it waits.
        QTRY_COMPARE(emissions.size(), std::size_t{1});
        awaitTask(fixture.source().markSeen({.memoId = kMemo, .seenAt = kAt, .spaceId = kSpace, .userId = kMe}));
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QTRY_COMPARE(emissions, (std::vector<std::size_t>{0, 1}));
    }

    void doneCompletesClearsTheReminderAndSeesTheMemo()
    {
        LocalMemoFixture fixture;
        LocalMemosCompanion row = storedMemo(kMemo);
        row.remindAt = DateTime::utc(2026, 3, 8);
        fixture.insertMemo(row);
        awaitTask(fixture.source().markDone({.doneAt = kAt, .memoId = kMemo, .spaceId = kSpace, .userId = kMe}));
        const LocalMemo done = fixture.memo(kMemo);
        QCOMPARE(done.doneAt, OptionalDateTime(stored(kAt)));
        QCOMPARE(done.doneBy, std::optional(kMe));
        QVERIFY(!done.remindAt);
        QVERIFY(!done.activityAt);
        QCOMPARE(done.syncState, QStringLiteral("pending"));
        // markDone writes the receipt as well, so finishing a memo counts as having seen it.
        QCOMPARE(fixture.receipts().front().seenAt, stored(kAt));
        // One command is queued: the seen mark made along the way does not get its own.
        QCOMPARE(fixture.commandTexts(), QStringList{QStringLiteral(R"(done {"done_at":"2026-03-07T09:05:01.250Z"})")});
    }

    void seenAndDoneOfAMissingRowStillQueue()
    {
        LocalMemoFixture fixture;
        awaitTask(fixture.source().markSeen({.memoId = kMemo, .seenAt = kAt, .spaceId = kSpace, .userId = kMe}));
        awaitTask(fixture.source().markDone({.doneAt = kAt, .memoId = kMemo, .spaceId = kSpace, .userId = kMe}));
        QVERIFY(fixture.memos().empty());
        // Both calls write the receipt of the same memo and user, hence one receipt for two
        // commands. No memo row is made up for the missing one.
        QCOMPARE(fixture.receipts().size(), std::size_t{1});
        QCOMPARE(fixture.commands().size(), std::size_t{2});
    }

    void reopenPicksTheLatestTickedItem_data()
    {
        QTest::addColumn<QStringList>("checklist");
        QTest::addColumn<QString>("reopenedItems");
        QTest::addColumn<QString>("command");
        const QString early = QStringLiteral("2026-03-02T00:00:00.000Z");
        const QString late = QStringLiteral("2026-03-04T00:00:00.000Z");
        // a, ticked on 4 March, beats b from 2 March. a loses both done fields, b keeps its own,
        // and the command unticks the item instead of reopening the memo.
        QTest::newRow("later of two")
            << QStringList{doneItem(QStringLiteral("a"), late), doneItem(QStringLiteral("b"), early)}
            << itemsWith({doneItem(QStringLiteral("a"), {}), doneItem(QStringLiteral("b"), early)})
            << QStringLiteral(R"(toggle_item {"item_id":"a","done":false,"changed_at":"2026-03-07T09:05:01.250Z"})");
        // On a tie the item that stands first in the array wins.
        QTest::newRow("equal times pick the first")
            << QStringList{doneItem(QStringLiteral("a"), early), doneItem(QStringLiteral("b"), early)}
            << itemsWith({doneItem(QStringLiteral("a"), {}), doneItem(QStringLiteral("b"), early)})
            << QStringLiteral(R"(toggle_item {"item_id":"a","done":false,"changed_at":"2026-03-07T09:05:01.250Z"})");
        // The unreadable time is passed over and stays in the row as it was; b is the one item
        // with a usable time.
        QTest::newRow("unparsable time is skipped")
            << QStringList{doneItem(QStringLiteral("a"), QStringLiteral("언젠가")),
                           doneItem(QStringLiteral("b"), early)}
            << itemsWith({doneItem(QStringLiteral("a"), QStringLiteral("언젠가")), doneItem(QStringLiteral("b"), {})})
            << QStringLiteral(R"(toggle_item {"item_id":"b","done":false,"changed_at":"2026-03-07T09:05:01.250Z"})");
        // With no item to untick, a plain reopen command is queued and the items stay the same.
        QTest::newRow("nothing ticked") << QStringList{doneItem(QStringLiteral("a"), {})}
                                        << itemsWith({doneItem(QStringLiteral("a"), {})})
                                        << QStringLiteral("reopen {}");
        QTest::newRow("no items") << QStringList{} << QStringLiteral("[]") << QStringLiteral("reopen {}");
    }

    void reopenPicksTheLatestTickedItem()
    {
        QFETCH(QStringList, checklist);
        QFETCH(QString, reopenedItems);
        QFETCH(QString, command);
        LocalMemoFixture fixture;
        fixture.insertMemo(doneMemo(checklist));
        awaitTask(fixture.source().reopenMemo({.memoId = kMemo, .reopenedAt = kAt, .spaceId = kSpace}));
        const LocalMemo row = fixture.memo(kMemo);
        // Compared as text, so the item that is not picked must keep its keys, their order and its
        // values.
        QCOMPARE(row.itemsJson, reopenedItems);
        // The memo itself is open again whichever of the two commands was queued.
        QVERIFY(!row.doneAt && !row.doneBy && !row.remindAt);
        // Still 1 March: reopening at kAt does not count as activity.
        QCOMPARE(row.activityAt, OptionalDateTime(DateTime::utc(2026, 3, 1).toLocal()));
        QCOMPARE(row.activityBy, std::optional(kPartner));
        QCOMPARE(row.syncState, QStringLiteral("pending"));
        QCOMPARE(fixture.commandTexts(), QStringList{command});
    }

    void reopenKeepsTheReminder()
    {
        LocalMemoFixture fixture;
        LocalMemosCompanion row = doneMemo({});
        row.remindAt = DateTime::utc(2026, 3, 8);
        fixture.insertMemo(row);
        awaitTask(fixture.source().reopenMemo({.memoId = kMemo, .reopenedAt = kAt, .spaceId = kSpace}));
        // markDone clears a reminder, but reopening leaves one that is present.
        QCOMPARE(fixture.memo(kMemo).remindAt, OptionalDateTime(DateTime::utc(2026, 3, 8).toLocal()));
    }

    void reopenOfAMissingRowFails()
    {
        LocalMemoFixture fixture;
        // Which command to queue depends on the stored items. Without a row there is nothing to
        // decide on, so the call throws and the queue stays empty.
        QVERIFY_THROWS_EXCEPTION(
            DatabaseNoSingleRowError,
            awaitTask(fixture.source().reopenMemo({.memoId = kMemo, .reopenedAt = kAt, .spaceId = kSpace})));
        QVERIFY(fixture.commands().empty());
    }

    void deleteKeepsTheRowAndSendsThePhotos()
    {
        LocalMemoFixture fixture;
        LocalMemosCompanion row = storedMemo(kMemo);
        // a carries a local path and b a download address. Both must be left out of the command,
        // while the row keeps them.
        row.attachmentsJson = QString::fromUtf8(
            R"([{"id":"a","file_name":"강아지.jpg","content_type":"image/jpeg","storage_path":"space-1/m/a.jpg",)"
            R"("local_path":"/home/me/staging/a.jpg"},{"id":"b","file_name":"b.png","content_type":"image/png",)"
            R"("storage_path":"space-1/m/b.png","download_url":"signed-address"}])");
        fixture.insertMemo(row);
        awaitTask(fixture.source().deleteMemo({.deletedAt = kAt, .memoId = kMemo, .spaceId = kSpace}));
        const LocalMemo deleted = fixture.memo(kMemo);
        QCOMPARE(deleted.deletedAt, OptionalDateTime(stored(kAt)));
        QCOMPARE(deleted.syncState, QStringLiteral("pending"));
        QCOMPARE(deleted.attachmentsJson, row.attachmentsJson.value());
        // Four fields per photo go out: id, file name, content type and storage path.
        QCOMPARE(
            fixture.commandTexts(),
            QStringList{QString::fromUtf8(
                R"(delete {"deleted_at":"2026-03-07T09:05:01.250Z","attachments":[{"id":"a","file_name":"강아지.jpg",)"
                R"("content_type":"image/jpeg","storage_path":"space-1/m/a.jpg"},{"id":"b","file_name":"b.png",)"
                R"("content_type":"image/png","storage_path":"space-1/m/b.png"}]})")});
    }

    void deleteOfAMissingRowSendsNoPhotos()
    {
        LocalMemoFixture fixture;
        // Unlike a reopen, a delete needs nothing from the row but its photos, so it is queued
        // with an empty list.
        awaitTask(fixture.source().deleteMemo({.deletedAt = kAt, .memoId = kMemo, .spaceId = kSpace}));
        QCOMPARE(fixture.commandTexts(),
                 QStringList{QStringLiteral(R"(delete {"deleted_at":"2026-03-07T09:05:01.250Z","attachments":[]})")});
    }
};

QTEST_GUILESS_MAIN(TestDriftMemoState)
#include "tst_drift_memo_state.moc"
