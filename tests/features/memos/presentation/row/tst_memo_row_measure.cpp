/*
 * Checks how a memo row is measured and laid out without making a widget for it. measureMemoRow
 * prepares the texts and widths once, memoRowHeight and layoutMemoRow then apply them to any
 * width, and holdsFor tells until when such a measure may be used again. The quick height, summed
 * from single characters, is compared with the one from the fully shaped headline, which is the
 * reference. Times are seconds after the fixture's start, so the labels do not depend on the
 * clock.
 */
#include "features/memos/memo_fixtures.h"
#include "features/memos/presentation/row/memo_row_measure.h"

#include <QTest>

using namespace orsel;
using namespace orsel::test;

namespace {

// The id and the due date are the same for each memo made here, so two of them differ only in the
// arguments. The attachments have no path, since a row is measured by their presence and not by
// their pixels.
MemoPtr memoWith(const QString& content, int photos = 0, OptionalDateTime remindAt = {})
{
    MemoFields fields = openMemoFields(QStringLiteral("m"));
    fields.content = content;
    fields.remindAt = remindAt;
    fields.dueOn = DateTime::local(2026, 3, 9);
    for (int i = 0; i < photos; ++i)
        fields.attachments.append(
            MemoAttachment{QString::number(i), "p.jpg", "image/jpeg", "", std::nullopt, std::nullopt});
    return Memo::create(std::move(fields));
}

}  // namespace

class TestMemoRowMeasure : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void addedUpHeadlinesGiveTheShapedHeight_data();
    void addedUpHeadlinesGiveTheShapedHeight();
    void measureHoldsUntilItsTextsChange();
    void piecesFlowOntoFurtherLines();
};

void TestMemoRowMeasure::addedUpHeadlinesGiveTheShapedHeight_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("photos");
    QTest::newRow("korean") << QStringLiteral("장보기 목록 12 — 우유, 달걀, 두부 🛒") << 0;
    QTest::newRow("korean beside a photo")
        << QStringLiteral("장보기 목록 12 — 우유, 달걀, 두부 🛒") << 1;
    // Kerning draws pairs such as AV closer together, so here the sum of single widths and the
    // shaped width can differ.
    QTest::newRow("kerned latin") << QStringLiteral("AVAWAY To Ty LT VA Wa Yo AVAWAY To Ty LT VA Wa Yo") << 0;
    QTest::newRow("link") << QStringLiteral("확인 https://example.com/list?id=1 부탁해요") << 0;
    QTest::newRow("empty") << QString() << 0;
    // Each family is several code points joined into one visible character and each flag is a
    // pair; measuring or breaking inside one would give a wrong width.
    QTest::newRow("emoji family")
        << QStringLiteral(
               "👨‍👩‍👧‍👦👨‍👩‍👧‍👦👨‍👩‍👧‍👦 가족 🇰🇷🇰🇷")
        << 0;
    // An e followed by U+0301 is one character on screen, so the mark must not be counted with a
    // width of its own.
    QTest::newRow("jamo and combining marks") << QStringLiteral("한글 e\u0301e\u0301e\u0301 한글") << 0;
    QTest::newRow("two lines") << QStringLiteral(
                                      "두 줄이 넘어가는 아주 긴 메모 내용을 써서 두 번째 줄이 잘리는지 확인합니다")
                               << 0;
    QTest::newRow("line break") << QStringLiteral("첫 줄\n둘째 줄") << 2;
}

void TestMemoRowMeasure::addedUpHeadlinesGiveTheShapedHeight()
{
    QFETCH(QString, content);
    QFETCH(int, photos);
    const MemoPtr memo = memoWith(content, photos);
    const MemoRowShape shape{false, MemoRowEmphasis::newMemo, false, false, false};
    const MemoRowMeasurePtr measure = measureMemoRow(memo, shape, fixtureTime(600));
    const MemoRowMeasurePtr exact = exactMemoRowMeasure(measure);
    // The exact measure has a shaped headline unless the text contains line breaks, as the "line
    // break" row does.
    QVERIFY(exact->headlineExact || exact->headlineHasBreaks);
    // Every width from narrow to wide: the sum of the characters decides no differently from the
    // shaped headline, and the height follows the headline's own layout.
    for (int width = 120; width <= 640; ++width) {
        const MemoRowGeometry shaped = layoutMemoRow(*exact, width);
        QCOMPARE(memoRowHeight(*measure, width), shaped.height);
        // The headline is as high as the link text would be at the width it was given, so the text
        // painted there is not cut off.
        QCOMPARE(shaped.headline.height(),
                 MemoLinkText::heightFor(content, memoHeadlineLook(false), shaped.headline.width()));
    }
}

void TestMemoRowMeasure::measureHoldsUntilItsTextsChange()
{
    const MemoPtr memo = memoWith(QStringLiteral("장보기"), 0, fixtureTime(3600));
    const MemoRowShape shape{false, MemoRowEmphasis::none, false, false, false};
    // Created at fixtureTime(): "10분 전" until the eleventh minute.
    const MemoRowMeasurePtr measure = measureMemoRow(memo, shape, fixtureTime(10 * 60 + 5));
    QCOMPARE(measure->pieces.first().text, QStringLiteral("아내 · 10분 전"));
    QVERIFY(measure->holdsFor(memo, shape, fixtureTime(11 * 60 - 1)));
    QVERIFY(!measure->holdsFor(memo, shape, fixtureTime(11 * 60)));
    // 600 has the same label but lies before the moment of measuring: a measure does not hold
    // backwards in time.
    QVERIFY(!measure->holdsFor(memo, shape, fixtureTime(10 * 60)));
    // The same text without its reminder is another row, because the reminder is one of the
    // pieces.
    QVERIFY(!measure->holdsFor(memoWith(QStringLiteral("장보기")), shape, fixtureTime(10 * 60 + 5)));
    MemoRowShape selected = shape;
    // A change of shape ends the measure even when no text has changed.
    selected.reorderable = true;
    QVERIFY(!measure->holdsFor(memo, selected, fixtureTime(10 * 60 + 5)));

    // Past an hour the label changes with the hour; a reminder that passes sooner ends it sooner.
    const MemoRowMeasurePtr later = measureMemoRow(memo, shape, fixtureTime(3700));
    QVERIFY(later->holdsFor(memo, shape, fixtureTime(7199)));
    QVERIFY(!later->holdsFor(memo, shape, fixtureTime(7200)));
    // Measured in the fiftieth minute, the label alone would last until 3060; the reminder at 3030
    // comes first.
    const MemoPtr soon = memoWith(QStringLiteral("장보기"), 0, fixtureTime(3030));
    const MemoRowMeasurePtr beforeReminder = measureMemoRow(soon, shape, fixtureTime(3000));
    QVERIFY(beforeReminder->holdsFor(soon, shape, fixtureTime(3029)));
    QVERIFY(!beforeReminder->holdsFor(soon, shape, fixtureTime(3030)));
}

void TestMemoRowMeasure::piecesFlowOntoFurtherLines()
{
    const MemoPtr memo = memoWith(QStringLiteral("장보기"), 0, fixtureTime(3600));
    const MemoRowMeasurePtr measure =
        measureMemoRow(memo, MemoRowShape{true, MemoRowEmphasis::none, false, false, false}, fixtureTime());
    QCOMPARE(measure->pieces.size(), 3);
    const MemoRowGeometry wide = layoutMemoRow(*measure, 420);
    const MemoRowGeometry narrow = layoutMemoRow(*measure, 170);
    // Piece positions count from the top of the metadata, so 0 means that the third piece still
    // fits on the first line.
    QCOMPARE(wide.pieces.at(2).top(), 0);
    QVERIFY(narrow.pieces.at(2).top() > 0);
    QVERIFY(narrow.height > wide.height);
    for (const MemoRowGeometry& geometry : {wide, narrow}) {
        // QRect::bottom() is the last row inside the rectangle, so the metadata may start one
        // below it at the earliest.
        QVERIFY(geometry.metadata.top() >= geometry.headline.bottom() + 1);
        QVERIFY(geometry.metadata.bottom() <= geometry.content.height() - 1);
        // A piece starts a new line when it would pass the end of this one.
        for (const QRect& piece : geometry.pieces)
            QVERIFY(piece.left() == 0 || piece.right() < geometry.metadata.width());
    }
}

QTEST_MAIN(TestMemoRowMeasure)
#include "tst_memo_row_measure.moc"
