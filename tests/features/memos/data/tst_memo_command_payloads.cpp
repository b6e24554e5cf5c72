/*
 * Fixes the exact JSON text of the memo command payloads and the way stored JSON columns are read
 * back. The table tests compute the actual text while the table is filled and then compare whole
 * strings, so key order, null keys and time digits all count. The reading tests feed damaged input
 * and expect defaults or dropped entries instead of errors. Expected UTC texts for local times fit
 * a zone nine hours ahead of UTC, so the tests have to run in such a zone.
 */
#include "features/memos/data/memo_command_payloads.h"
#include "features/memos/data/memo_json_columns.h"

#include "time_zone_scope.h"

#include <QTest>

using namespace orsel;

namespace {

// Takes the keys in the order of the literal. The delete row below uses this: its photo has
// shuffled keys, and the expected text shows them in a fixed order.
Json photo(const char* text)
{
    return Json::parse(text);
}

}  // namespace

class TestMemoCommandPayloads : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void payloadTexts_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");

        // The two moments differ by 7 microseconds. The first is written as "01.250Z", the second
        // as "01.250007Z": the three extra digits appear only when there are microseconds to show.
        const DateTime at = DateTime::utc(2026, 3, 7, 9, 5, 1, 250);
        const DateTime atMicros = DateTime::utc(2026, 3, 7, 9, 5, 1, 250, 7);
        const Json created = Json::array({photo(
            R"({"id":"p1","file_name":"사진.JPEG","content_type":"image/jpeg","local_path":"/s/a.jpeg","storage_path":"s/m/p1.jpeg"})")});

        // The reminder is converted to UTC and crosses midnight: 07:00 local time on the 7th
        // becomes 22:00 on the 6th. The due date is a plain date and stays on the 7th. A photo in
        // a create payload keeps its local path.
        QTest::newRow("create with date and reminder")
            << toJsonText(createPayload({.content = QStringLiteral("장보기 🛒"),
                                         .createdAt = at,
                                         .dueOn = DateTime::utc(2026, 3, 7),
                                         .remindAt = DateTime::local(2026, 3, 7, 7, 0),
                                         .attachments = created}))
            << QStringLiteral(
                   R"({"content":"장보기 🛒","created_at":"2026-03-07T09:05:01.250Z","due_on":"2026-03-07",)"
                   R"("remind_at":"2026-03-06T22:00:00.000Z","attachments":[{"id":"p1","file_name":"사진.JPEG",)"
                   R"("content_type":"image/jpeg","local_path":"/s/a.jpeg","storage_path":"s/m/p1.jpeg"}]})");
        // Values that were not given are written as null or as an empty array. The keys are never
        // left out of the text here, nor is the empty content.
        QTest::newRow("create without date, reminder or photo")
            << toJsonText(createPayload({.content = QString(), .createdAt = atMicros}))
            << QStringLiteral(
                   R"({"content":"","created_at":"2026-03-07T09:05:01.250007Z","due_on":null,"remind_at":null,"attachments":[]})");
        // The reminder is null although the key is there. Photos that stay and the paths of
        // removed ones travel in two separate arrays.
        QTest::newRow("update")
            << toJsonText(
                   updatePayload({.content = QStringLiteral("수정"),
                                  .dueOn = DateTime::utc(2026, 12, 9),
                                  .remindAt = std::nullopt,
                                  .contentUpdatedAt = at,
                                  .attachments = Json::array({photo(R"({"id":"a","storage_path":"s/m/a.png"})")}),
                                  .removedAttachmentPaths = Json::array({"s/m/b.jpg"})}))
            << QStringLiteral(R"({"content":"수정","due_on":"2026-12-09","remind_at":null,"content_updated_at":)"
                              R"("2026-03-07T09:05:01.250Z","attachments":[{"id":"a","storage_path":"s/m/a.png"}],)"
                              R"("removed_attachment_paths":["s/m/b.jpg"]})");
        QTest::newRow("add_item")
            << toJsonText(addItemPayload({QStringLiteral("i1"), QStringLiteral("우유 🥛"), at}))
            << QStringLiteral(R"({"item_id":"i1","content":"우유 🥛","created_at":"2026-03-07T09:05:01.250Z"})");
        QTest::newRow("update_item") << toJsonText(updateItemPayload({QStringLiteral("i1"), QString(), at}))
                                     << QStringLiteral(
                                            R"({"item_id":"i1","content":"","updated_at":"2026-03-07T09:05:01.250Z"})");
        // Both directions use the same shape: "changed_at" stands for the time of the tick as well
        // as of its removal, and only "done" differs.
        QTest::newRow("toggle_item") << toJsonText(toggleItemPayload(QStringLiteral("i1"), true, at))
                                     << QStringLiteral(
                                            R"({"item_id":"i1","done":true,"changed_at":"2026-03-07T09:05:01.250Z"})");
        QTest::newRow("toggle_item open")
            << toJsonText(toggleItemPayload(QStringLiteral("i1"), false, at))
            << QStringLiteral(R"({"item_id":"i1","done":false,"changed_at":"2026-03-07T09:05:01.250Z"})");
        QTest::newRow("delete_item") << toJsonText(deleteItemPayload(QStringLiteral("i1"), at))
                                     << QStringLiteral(R"({"item_id":"i1","deleted_at":"2026-03-07T09:05:01.250Z"})");
        QTest::newRow("seen") << toJsonText(seenPayload(at))
                              << QStringLiteral(R"({"seen_at":"2026-03-07T09:05:01.250Z"})");
        QTest::newRow("done") << toJsonText(donePayload(at))
                              << QStringLiteral(R"({"done_at":"2026-03-07T09:05:01.250Z"})");
        // Reopening carries no data, and its payload is still an object, not null or an empty
        // text.
        QTest::newRow("reopen") << toJsonText(reopenPayload()) << QStringLiteral("{}");
        // The local path and the download address are dropped and the four remaining keys put in
        // order. The element 7 is no object and disappears, while {"id":"b"} passes with the one
        // key it has; nulls are not filled in.
        QTest::newRow("delete keeps only backend photo fields")
            << toJsonText(deletePayload(
                   at,
                   Json::array({photo(R"({"local_path":"/home/u/x.jpg","id":"a","download_url":"signed-address",)"
                                      R"("file_name":"x.jpg","storage_path":"s/m/a.jpg","content_type":"image/png"})"),
                                photo(R"({"id":"b"})"), 7})))
            << QStringLiteral(
                   R"({"deleted_at":"2026-03-07T09:05:01.250Z","attachments":[{"id":"a","file_name":"x.jpg",)"
                   R"("content_type":"image/png","storage_path":"s/m/a.jpg"},{"id":"b"}]})");
        // No photos are known here, yet the array is still written, empty.
        QTest::newRow("delete of a missing row")
            << toJsonText(deletePayload(at, Json::array()))
            << QStringLiteral(R"({"deleted_at":"2026-03-07T09:05:01.250Z","attachments":[]})");
        // 18:00 local time becomes 09:00 UTC on the same day.
        QTest::newRow("reorder between")
            << toJsonText(
                   reorderPayload({QStringLiteral("above"), QStringLiteral("below"), DateTime::local(2026, 3, 7, 18)}))
            << QStringLiteral(
                   R"({"before_memo_id":"above","after_memo_id":"below","reordered_at":"2026-03-07T09:00:00.000Z"})");
        // A memo without neighbours sends both ids as null, so the keys are there in either case.
        QTest::newRow("reorder alone")
            << toJsonText(reorderPayload({std::nullopt, std::nullopt, at}))
            << QStringLiteral(
                   R"({"before_memo_id":null,"after_memo_id":null,"reordered_at":"2026-03-07T09:05:01.250Z"})");
    }

    void payloadTexts()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void timeTextKeepsTheValuesZone()
    {
        // The first function writes the clock time as it stands, without a zone mark. The second
        // converts: 09:05 local time turns into 00:05 with a "Z".
        QCOMPARE(memoTimeText(DateTime::local(2026, 3, 7, 9, 5)), QStringLiteral("2026-03-07T09:05:00.000"));
        QCOMPARE(memoUtcTimeText(DateTime::local(2026, 3, 7, 9, 5)), QStringLiteral("2026-03-07T00:05:00.000Z"));
    }

    void dateText_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("UTC midnight") << memoDateText(DateTime::utc(2026, 3, 7)) << QStringLiteral("2026-03-07");
        QTest::newRow("December") << memoDateText(DateTime::utc(2026, 12, 9)) << QStringLiteral("2026-12-09");
        QTest::newRow("local late evening")
            << memoDateText(DateTime::local(2026, 3, 7, 23, 59)) << QStringLiteral("2026-03-07");
        // Month and day are padded to two digits, the year is not: 987 stays "987" and does not
        // become "0987".
        QTest::newRow("short year") << memoDateText(DateTime::utc(987, 1, 5)) << QStringLiteral("987-01-05");
    }

    void dateText()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void dateTextReadsUtcPartsInAnyZone()
    {
        // Los Angeles lies behind UTC, so midnight UTC on the 7th is still the 6th there. A
        // function that went through local time would give "2026-03-06". The scope object must
        // live until the comparison is done.
        const test::TimeZoneScope zone("America/Los_Angeles");
        QCOMPARE(memoDateText(DateTime::utc(2026, 3, 7)), QStringLiteral("2026-03-07"));
    }

    void decodesOnlyArraysOfObjects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");
        // Text that is empty, broken or no array at the top reads as an empty list, so one damaged
        // column does not raise an error.
        QTest::newRow("empty text") << QString() << QStringLiteral("[]");
        QTest::newRow("not JSON") << QStringLiteral("메모") << QStringLiteral("[]");
        QTest::newRow("an object") << QStringLiteral(R"({"id":"a"})") << QStringLiteral("[]");
        QTest::newRow("null") << QStringLiteral("null") << QStringLiteral("[]");
        // Of the six elements only the two objects are kept, in their order. The empty object
        // counts as one; the empty array does not.
        QTest::newRow("mixed elements") << QStringLiteral(R"([1,{"id":"a","content":"🙂"},"x",null,[],{}])")
                                        << QStringLiteral(R"([{"id":"a","content":"🙂"},{}])");
        // "z" stays in front of "a". A container that sorted its keys would change the text on
        // each pass through the database.
        QTest::newRow("key order kept") << QStringLiteral(R"([{"z":1,"a":2}])") << QStringLiteral(R"([{"z":1,"a":2}])");
    }

    void decodesOnlyArraysOfObjects()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        // Decoding and encoding again makes the kept elements visible as one text to compare.
        QCOMPARE(encodeJsonObjects(decodeJsonObjects(text)), kept);
    }

    void itemObjectKeepsNullableKeys()
    {
        // An open item still writes "done_at" and "done_by", both as null.
        QCOMPARE(
            toJsonText(memoItemObject({QStringLiteral("i"), QStringLiteral("할 일"), QStringLiteral("u"),
                                       DateTime::utc(2026, 3, 7), std::nullopt, std::nullopt})),
            QStringLiteral(R"({"id":"i","content":"할 일","author_id":"u","created_at":"2026-03-07T00:00:00.000Z",)"
                           R"("done_at":null,"done_by":null})"));
        QCOMPARE(
            toJsonText(memoItemObject({QStringLiteral("i"), QString(), QStringLiteral("u"), DateTime::utc(2026, 3, 7),
                                       DateTime::utc(2026, 3, 8, 1), QStringLiteral("v")})),
            QStringLiteral(R"({"id":"i","content":"","author_id":"u","created_at":"2026-03-07T00:00:00.000Z",)"
                           R"("done_at":"2026-03-08T01:00:00.000Z","done_by":"v"})"));
    }

    void readsItemsWithTheirDefaults()
    {
        // Six entries go in and three come out. An entry without an id, without a creation time or
        // with an unreadable one is dropped as a whole, while an unreadable "done_at" costs only
        // that value.
        const QList<MemoItem> items = decodeMemoItems(QString::fromUtf8(
            R"([{"id":"m","content":"장보기 🛒","author_id":"u","created_at":"2026-03-07T00:00:00.000Z","done_at":null,"done_by":null},)"
            R"({"id":"a","content":"","author_id":null,"created_at":"2026-03-07T09:00:00","done_at":"2026-03-08T01:00:00.000Z","done_by":"v"},)"
            R"({"id":"no time","content":"x"},{"id":"bad time","content":"x","created_at":"어제"},{"content":"no id","created_at":"2026-03-07"},)"
            R"({"id":"b","content":"우유","created_at":"2026-03-07T00:00:00.000Z","done_at":"언젠가"}])"),
            QStringLiteral("m"));
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).content, QStringLiteral("장보기 🛒"));
        QCOMPARE(items.at(0).authorId, QStringLiteral("u"));
        QCOMPARE(items.at(0).createdAt, DateTime::utc(2026, 3, 7));
        QVERIFY(!items.at(0).doneAt && !items.at(0).doneBy);
        // A null author and a missing author both read as this marker, so the field is never empty
        // for such items.
        QCOMPARE(items.at(1).authorId, QStringLiteral("__deleted_user__"));
        QCOMPARE(items.at(1).content, QString());
        // The stored text had no zone mark, so it is read as local time and not as UTC.
        QCOMPARE(items.at(1).createdAt, DateTime::local(2026, 3, 7, 9));
        QCOMPARE(items.at(1).doneAt, OptionalDateTime(DateTime::utc(2026, 3, 8, 1)));
        QCOMPARE(items.at(1).doneBy, std::optional(QStringLiteral("v")));
        QCOMPARE(items.at(2).authorId, QStringLiteral("__deleted_user__"));
        // "언젠가" is no time, so the item counts as open instead of being dropped.
        QVERIFY(!items.at(2).doneAt);
    }

    void readsPhotosWithTheirDefaults()
    {
        // Four elements go in and two come out: the photo without an id and the bare text are left
        // out.
        const QList<MemoAttachment> photos = decodeMemoAttachments(QString::fromUtf8(
            R"([{"id":"a","file_name":"강아지.png","content_type":"image/png","storage_path":"s/m/a.png","local_path":"/c/a.png",)"
            R"("download_url":"signed-address"},{"id":"b","file_name":null,"content_type":null,"storage_path":null},)"
            R"({"file_name":"no id"},"x"])"),
            QStringLiteral("m"));
        QCOMPARE(photos.size(), 2);
        QCOMPARE(photos.at(0).fileName, QStringLiteral("강아지.png"));
        QCOMPARE(photos.at(0).contentType, QStringLiteral("image/png"));
        QCOMPARE(photos.at(0).storagePath, QStringLiteral("s/m/a.png"));
        QCOMPARE(photos.at(0).localPath, std::optional(QStringLiteral("/c/a.png")));
        QCOMPARE(photos.at(0).downloadUrl, std::optional(QStringLiteral("signed-address")));
        // A null name and a null type are replaced with a shown name and the JPEG type. The
        // storage path has no such default and becomes an empty text.
        QCOMPARE(photos.at(1).fileName, QStringLiteral("사진"));
        QCOMPARE(photos.at(1).contentType, QStringLiteral("image/jpeg"));
        QCOMPARE(photos.at(1).storagePath, QString());
        // Keys that are absent leave these values unset, which differs from an empty text.
        QVERIFY(!photos.at(1).localPath && !photos.at(1).downloadUrl);
        QVERIFY(decodeMemoAttachments(QStringLiteral("not json"), QStringLiteral("m")).isEmpty());
    }

    void storagePathExtension_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("path");
        // The first three values are joined with slashes, and only the extension is taken from the
        // file name, in lower case.
        QTest::newRow("upper case") << QStringLiteral("IMG_1.JPEG") << QStringLiteral("s/m/p.jpeg");
        // Without an extension, or without any name at all, the path ends in ".jpg".
        QTest::newRow("no dot") << QStringLiteral("사진") << QStringLiteral("s/m/p.jpg");
        QTest::newRow("empty") << QString() << QStringLiteral("s/m/p.jpg");
        // "여행.2026.WebP" has two points; the text after the last one decides, giving ".webp".
        QTest::newRow("last dot wins") << QStringLiteral("여행.2026.WebP") << QStringLiteral("s/m/p.webp");
        QTest::newRow("emoji name") << QStringLiteral("🐶.png") << QStringLiteral("s/m/p.png");
    }

    void storagePathExtension()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, path);
        QCOMPARE(memoAttachmentStoragePath({QStringLiteral("s"), QStringLiteral("m"), QStringLiteral("p"), fileName}),
                 path);
    }
};

// Nothing here shows a window, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestMemoCommandPayloads)
#include "tst_memo_command_payloads.moc"
