/*
 * Checks how a memo row becomes the data of a toast and how a memo id becomes a numeric
 * notification id. Most tests start from one complete row that does raise a toast and change a
 * single part of it, so that part alone decides the outcome. The expected numeric ids are reckoned
 * separately in 64 bits and compared with the function's result.
 */
#include "core/notifications/windows_memo_notification_data.h"

#include <QTest>

#include <cstdint>

using namespace orsel;

namespace {

const QString kMe = QStringLiteral("me");

// A row by another author, not deleted and with every text filled in, so that it raises a toast
// unless a test changes it.
Json memoRow(const QString& content)
{
    return Json{{"id", "memo-1"},
                {"space_id", "space-1"},
                {"author_id", "other"},
                {"content", content.toStdString()},
                {"deleted_at", nullptr}};
}

// The unit counts below are UTF-16 units: "가" is one, "😀" is two.
QString repeated(const QString& unit, int times)
{
    return unit.repeated(times);
}

}  // namespace

class TestWindowsMemoNotificationData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bodyOfTheContent_data();
    void bodyOfTheContent();
    void rowsThatRaiseNoToast_data();
    void rowsThatRaiseNoToast();
    void idsAreTrimmed();
    void notificationId_data();
    void notificationId();
};

void TestWindowsMemoNotificationData::bodyOfTheContent_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("body");

    QTest::newRow("short") << QStringLiteral("장보기 🛒") << QStringLiteral("장보기 🛒");
    // The longest content that is kept whole.
    QTest::newRow("180 units whole") << repeated(QStringLiteral("가"), 180) << repeated(QStringLiteral("가"), 180);
    // One unit over the limit: 177 units and three dots make 180 again.
    QTest::newRow("181 units cut") << repeated(QStringLiteral("가"), 181)
                                   << repeated(QStringLiteral("가"), 177) + QStringLiteral("...");
    // Each run of white space shrinks to one space, even when it mixes kinds, as in " \r\n", and
    // the ends are trimmed.
    QTest::newRow("line breaks and tabs")
        << QStringLiteral("  첫 줄\n\n둘째\t\t줄 \r\n끝  ") << QStringLiteral("첫 줄 둘째 줄 끝");
    // A no-break space followed by a line separator counts as one run, and the ideographic space
    // is white space too.
    QTest::newRow("other white space") << QStringLiteral("a\u00a0\u2028b\u3000c") << QStringLiteral("a b c");
    // 176 plain units, then an emoji whose two halves lie on both sides of the cut.
    QTest::newRow("a pair across the cut is left out")
        << repeated(QStringLiteral("a"), 176) + repeated(QStringLiteral("😀"), 3)
        << repeated(QStringLiteral("a"), 176) + QStringLiteral("...");
    // 175 units and three emoji make 181, so the text is cut; the first emoji fills units 176 and
    // 177 and just fits.
    QTest::newRow("a pair before the cut stays")
        << repeated(QStringLiteral("a"), 175) + repeated(QStringLiteral("😀"), 3)
        << repeated(QStringLiteral("a"), 175) + QStringLiteral("😀...");
}

void TestWindowsMemoNotificationData::bodyOfTheContent()
{
    QFETCH(QString, content);
    QFETCH(QString, body);

    const std::optional<WindowsMemoNotificationData> data = windowsMemoNotificationFromRecord(memoRow(content), kMe);
    QVERIFY(data);
    QCOMPARE(*data, (WindowsMemoNotificationData{QStringLiteral("memo-1"), QStringLiteral("space-1"), body}));
}

void TestWindowsMemoNotificationData::rowsThatRaiseNoToast_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");  // "<absent>" removes the key, "<null>" sets null

    // The padded author id equals kMe only after trimming, so this also checks that the comparison
    // trims.
    QTest::newRow("own memo") << QStringLiteral("author_id") << QStringLiteral(" me ");
    QTest::newRow("deleted") << QStringLiteral("deleted_at") << QStringLiteral("2026-08-10T00:00:00Z");
    QTest::newRow("empty content") << QStringLiteral("content") << QStringLiteral(" \n\t ");
    QTest::newRow("no content") << QStringLiteral("content") << QStringLiteral("<absent>");
    QTest::newRow("null content") << QStringLiteral("content") << QStringLiteral("<null>");
    QTest::newRow("no id") << QStringLiteral("id") << QStringLiteral("<absent>");
    QTest::newRow("blank id") << QStringLiteral("id") << QStringLiteral("  ");
    QTest::newRow("no space") << QStringLiteral("space_id") << QStringLiteral("<null>");
    // Without an author it cannot be told whether the memo is the user's own, and the row is
    // refused.
    QTest::newRow("no author") << QStringLiteral("author_id") << QString();
}

void TestWindowsMemoNotificationData::rowsThatRaiseNoToast()
{
    QFETCH(QString, key);
    QFETCH(QString, value);

    // The content is valid here, so a refusal can come only from the key changed below.
    Json row = memoRow(QStringLiteral("새 메모"));
    const std::string name = key.toStdString();
    if (value == QLatin1String("<absent>"))
        row.erase(name);
    else if (value == QLatin1String("<null>"))
        row[name] = nullptr;
    else
        row[name] = value.toStdString();
    QVERIFY(!windowsMemoNotificationFromRecord(row, kMe));
}

// Padding around both ids is removed, and a row without the deleted_at key counts as not deleted,
// just like one holding null.
void TestWindowsMemoNotificationData::idsAreTrimmed()
{
    Json row = memoRow(QStringLiteral("메모"));
    row["id"] = " memo-2 ";
    row["space_id"] = "\tspace-2\n";
    row.erase("deleted_at");
    const std::optional<WindowsMemoNotificationData> data = windowsMemoNotificationFromRecord(row, kMe);
    QVERIFY(data);
    QCOMPARE(data->memoId, QStringLiteral("memo-2"));
    QCOMPARE(data->spaceId, QStringLiteral("space-2"));
}

void TestWindowsMemoNotificationData::notificationId_data()
{
    QTest::addColumn<QString>("memoId");
    QTest::addColumn<int>("id");

    // With no units to add, the starting value 17 comes out unchanged.
    QTest::newRow("empty") << QString() << 17;
    // One step of the reckoning: 17 * 37 + 97 = 726, where 97 is the code of "a".
    QTest::newRow("a") << QStringLiteral("a") << 726;
    // Long ids pass 2^32 many times over; the wide reckoning below keeps every bit.
    for (const QString& memoId : {QStringLiteral("0b9e6f5a-3c2d-4e1f-8a7b-6c5d4e3f2a1b"), QStringLiteral("메모😀")}) {
        // Taking the remainder after each step keeps the value below 2^32, so the next product
        // cannot overflow 64 bits. The loop runs over UTF-16 units, so the emoji takes two steps.
        std::uint64_t wide = 17;
        for (const QChar unit : memoId)
            wide = (wide * 37 + unit.unicode()) % (std::uint64_t(1) << 32);
        // The mask drops the top bit of the 32, so the number fits a non-negative int.
        QTest::newRow(qPrintable(memoId)) << memoId << static_cast<int>(wide & 0x7fffffff);
    }
}

void TestWindowsMemoNotificationData::notificationId()
{
    QFETCH(QString, memoId);
    QFETCH(int, id);

    QCOMPARE(windowsNotificationId(memoId), id);
    QVERIFY(windowsNotificationId(memoId) >= 0);
}

QTEST_GUILESS_MAIN(TestWindowsMemoNotificationData)
#include "tst_windows_memo_notification_data.moc"
