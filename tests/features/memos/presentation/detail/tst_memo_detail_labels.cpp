/*
 * Checks the text helpers of the detail page: the D-day label, the due and reminder lines, the
 * author line and the checklist progress. The helpers are called directly with fixed times and
 * memos built from fixtures, so no window is needed. The D-day table is the core: it sets its own
 * time zone per row and shows that whole calendar days are counted, not spans of 24 hours.
 */
#include "features/memos/memo_fixtures.h"
#include "features/memos/presentation/detail/memo_detail_labels.h"
#include "time_zone_scope.h"

#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// Zone-less text is read as local time of the zone in effect; "Z" marks a UTC value.
DateTime at(const QString& text)
{
    // A row with unreadable text aborts the run, so a typing mistake in the table cannot pass for
    // a wrong label.
    const std::optional<DateTime> parsed = DateTime::parse(text);
    if (!parsed)
        qFatal("bad time text in a test row");
    return *parsed;
}

}  // namespace

class TestMemoDetailLabels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ddayCountsCalendarDays_data();
    void ddayCountsCalendarDays();
    void dueLineJoinsTheDdayAndTheDueLabel();
    void reminderLineReadsLocalTime();
    void authorLineNamesTheUserMe();
    void progressCountsOnlyChecklistItems();
};

void TestMemoDetailLabels::ddayCountsCalendarDays_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("dueOn");
    QTest::addColumn<QString>("expected");

    // Due dates arrive as UTC midnight of their day (the stored form) or as local midnight.
    QTest::newRow("a minute before midnight") << QByteArray("Asia/Seoul") << "2026-03-10T23:59:00"
                                              << "2026-03-11T00:00:00Z"
                                              << "D-1";
    // The due value is 09:00 in Seoul, nine hours ahead of now, yet both fall on 11 March and the
    // label is already D-Day.
    QTest::newRow("midnight itself") << QByteArray("Asia/Seoul") << "2026-03-11T00:00:00"
                                     << "2026-03-11T00:00:00Z"
                                     << "D-Day";
    // The due value is local midnight here, almost 24 hours back; the date is still the same.
    QTest::newRow("late evening of the day") << QByteArray("Asia/Seoul") << "2026-03-11T23:59:59"
                                             << "2026-03-11T00:00:00"
                                             << "D-Day";
    // In UTC this moment is 15:01 on 11 March, still the due day. D+1 comes out only when now is
    // read as a local date.
    QTest::newRow("a minute after the day") << QByteArray("Asia/Seoul") << "2026-03-12T00:01:00"
                                            << "2026-03-11T00:00:00Z"
                                            << "D+1";
    QTest::newRow("a week past") << QByteArray("Asia/Seoul") << "2026-03-18T08:00:00"
                                 << "2026-03-11T00:00:00Z"
                                 << "D+7";
    // The day the clocks go forward has 23 hours: midnight to midnight is less than a day long.
    QTest::newRow("over the short day") << QByteArray("America/New_York") << "2026-03-08T10:00:00"
                                        << "2026-03-09T00:00:00"
                                        << "D-1";
    // UTC midnight of 9 March is 20:00 on 8 March in New York. Turning the due value into local
    // time would give D-1, so its day has to be taken from the UTC date: 9 - 7 = 2.
    QTest::newRow("two days over the short day") << QByteArray("America/New_York") << "2026-03-07T00:30:00"
                                                 << "2026-03-09T00:00:00Z"
                                                 << "D-2";
    // The day the clocks go back has 25 hours.
    QTest::newRow("late on the long day") << QByteArray("America/New_York") << "2026-11-01T23:30:00"
                                          << "2026-11-01T00:00:00"
                                          << "D-Day";
    // The same trap on the other side: the due value is 20:00 on 31 October in local time, which
    // would count as D+2.
    QTest::newRow("after the long day") << QByteArray("America/New_York") << "2026-11-02T00:10:00"
                                        << "2026-11-01T00:00:00Z"
                                        << "D+1";
}

void TestMemoDetailLabels::ddayCountsCalendarDays()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, now);
    QFETCH(QString, dueOn);
    QFETCH(QString, expected);
    // Has to be in force before at() runs, because zone-less text is read in the current zone, and
    // has to last until the label is made.
    TimeZoneScope scope(zone.constData());
    QCOMPARE(detailDdayLabel(at(dueOn), at(now)), expected);
}

void TestMemoDetailLabels::dueLineJoinsTheDdayAndTheDueLabel()
{
    const DateTime now = at(QStringLiteral("2026-03-10T22:00:00"));
    // The second half changes with the distance: one day ahead reads as tomorrow, the same day as
    // today, and ten days ahead (20 - 10) as a date.
    QCOMPARE(detailDueLine(at(QStringLiteral("2026-03-11T00:00:00Z")), now), QStringLiteral("D-1 · 내일까지"));
    QCOMPARE(detailDueLine(at(QStringLiteral("2026-03-10T00:00:00Z")), now), QStringLiteral("D-Day · 오늘까지"));
    QCOMPARE(detailDueLine(at(QStringLiteral("2026-03-20T00:00:00Z")), now), QStringLiteral("D-10 · 3월 20일까지"));
}

void TestMemoDetailLabels::reminderLineReadsLocalTime()
{
    // 22:30 UTC is 07:30 of the next day in Seoul.
    QCOMPARE(detailReminderLine(at(QStringLiteral("2026-03-10T22:30:00Z"))),
             QStringLiteral("2026년 3월 11일 수요일 오전 7:30 알림"));
}

void TestMemoDetailLabels::authorLineNamesTheUserMe()
{
    MemoFields fields = openMemoFields(QStringLiteral("m1"));
    const MemoPtr partners = Memo::create(fields);
    fields.authorId = QStringLiteral("me");
    // A name that must not show up: for the user's own memo the line says "나" whatever the stored
    // name is.
    fields.authorName = QStringLiteral("다른 이름");
    const MemoPtr mine = Memo::create(fields);
    QCOMPARE(detailAuthorLine(*mine, QStringLiteral("me"), fixtureTime(30)), QStringLiteral("나 · 방금"));
    // The fixture times count seconds: 30 still reads as just now, 25 * 60 = 1500 as 25 minutes.
    QCOMPARE(detailAuthorLine(*partners, QStringLiteral("me"), fixtureTime(25 * 60)), QStringLiteral("아내 · 25분 전"));
}

void TestMemoDetailLabels::progressCountsOnlyChecklistItems()
{
    // Only "a" has a completion time, so one of three is done. The item of the other author counts
    // in the total as well.
    const MemoPtr memo = memoWithItems(QStringLiteral("m1"), {checklistItem("a", "me", fixtureTime(5)),
                                                              checklistItem("b", "me"), checklistItem("c", "partner")});
    QCOMPARE(detailItemProgress(*memo), QStringLiteral("1/3"));
}

QTEST_GUILESS_MAIN(TestMemoDetailLabels)
#include "tst_memo_detail_labels.moc"
